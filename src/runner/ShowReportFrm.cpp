/*
 * Runs one stored report in a window: a tool bar, a condition panel, an optional category tree,
 * the grid with its chart pane, a template preview, a selection bar and a test SQL pane, shown as
 * the report's type calls for. The first show calls OpenReport, which reads the drop-down lists in
 * a BackgroundQuery when there are any; finishOpening then builds the panel, LoadReport reads the
 * definition and columns, and a first run may start. RunQuery runs the report on a second
 * BackgroundQuery while FetchingRows shows its first rows, and runEnded installs the result. While
 * a run or a ReportOutputs job goes on, setRunning and setWriting disable conflicting controls,
 * and done turns Esc or close into a cancel.
 */
#include "ShowReportFrm.h"

#include "CategoryTreePanel.h"
#include "FetchingRows.h"
#include "ParameterPicker.h"
#include "QueryPanel.h"
#include "ReportChartPane.h"
#include "ReportOutputs.h"
#include "TemplatePreview.h"
#include "services/BackgroundQuery.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/SqlMacros.h"
#include "services/Tdm.h"
#include "services/UiPlatform.h"
#include "services/db/DbError.h"
#include "services/db/Transaction.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "services/report/ReportRun.h"
#include "services/report/ReportStore.h"
#include "ui/ButtonEdit.h"
#include "ui/RecordEditorSeam.h"
#include "ui/ReportGridView.h"
#include "ui/ToolBar.h"
#include "ui/ToolIcons.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace tavi {

namespace {

// The width and height of a selection list's window, and the smallest size any report window can
// be made.
constexpr int kSelectionSize = 480;
// A run shorter than this shows no progress strip, so quick runs do not flicker.
constexpr qint64 kProgressDelayMs = 300;

// Adds a 25 px high button to the parent's layout, which must exist already; autoDefault is off,
// so Enter in the grid does not press it as the dialog's default.
QPushButton *barButton(const QString &name, const QString &caption, int width, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFixedSize(width, 25);
    parent->layout()->addWidget(b);
    return b;
}

}  // namespace

TfrmReportShow::TfrmReportShow(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmReportShow"));
    setWindowTitle(QStringLiteral("报表"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(731, 500);
    // The minimum size is set so a selection list can always be shown at its full size.
    setMinimumSize(kSelectionSize, kSelectionSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The tool bar is built first, because the shortcuts and the fetching handler below refer to
    // its buttons.
    buildToolBar();
    layout->addWidget(m_toolBar);

    // The upper part holds the report; the lower part is the test pane with the composed SQL,
    // shown only in test mode.
    m_testSplitter = new QSplitter(Qt::Vertical, this);
    m_testSplitter->setChildrenCollapsible(false);
    layout->addWidget(m_testSplitter, 1);

    auto *upper = new QWidget(m_testSplitter);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);

    m_leftSplitter = new QSplitter(Qt::Horizontal, upper);
    m_leftSplitter->setChildrenCollapsible(false);
    upperLayout->addWidget(m_leftSplitter, 1);

    m_pnlLeft = new QFrame(m_leftSplitter);
    m_pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(m_pnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_trvLB = new QTreeWidget(m_pnlLeft);
    m_trvLB->setObjectName(QStringLiteral("trvLB"));
    m_trvLB->setHeaderHidden(true);
    leftLayout->addWidget(m_trvLB);
    // The category tree stays hidden until LoadCategoryTree finds a source for it.
    m_pnlLeft->hide();
    m_categories = new CategoryTreePanel(m_trvLB, this);
    // While opening, finishOpening starts the first run itself, so a node chosen while the tree
    // loads does not start a second run.
    connect(m_categories, &CategoryTreePanel::nodeChosen, this, [this] {
        if (!m_loading)
            RunQuery();
    });

    m_pnlMain = new QWidget(m_leftSplitter);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(m_pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    m_leftSplitter->setStretchFactor(1, 1);
    // Only the main panel stretches, so the tree keeps its 185 px while the window is resized.
    m_leftSplitter->setSizes({185, 546});

    m_pnlQuery = new QueryPanel(m_pnlMain);
    m_pnlQuery->setFrameShape(QFrame::StyledPanel);
    mainLayout->addWidget(m_pnlQuery);
    connect(m_pnlQuery->searchButton(), &QPushButton::clicked, this, [this] { RunQuery(); });
    m_pnlQuery->searchButton()->setAutoDefault(false);
    connect(m_pnlQuery, &QueryPanel::buttonEditClicked, this,
            [this](int paramId, ButtonEdit *edit) {
                // The picker fills the edit for the parameter that was clicked, with the window's
                // screen size.
                ParameterPicker(this, m_reportId, m_screenSize).pick(paramId, edit, QString());
            });
    connect(m_pnlQuery, &QueryPanel::runRequested, this, [this] { RunQuery(); });
    // Rebuilt conditions need a new tab chain and a focus, so orderFocus runs each time the panel
    // is rebuilt.
    connect(m_pnlQuery, &QueryPanel::controlsRebuilt, this, &TfrmReportShow::orderFocus);

    // Summary strip: shown by runEnded only when the run gives some non-blank summary text.
    m_pnlTJ = new QFrame(m_pnlMain);
    m_pnlTJ->setObjectName(QStringLiteral("pnlTJ"));
    m_pnlTJ->setFixedHeight(22);
    auto *tjLayout = new QHBoxLayout(m_pnlTJ);
    tjLayout->setContentsMargins(8, 0, 8, 0);
    m_lblTJ = new QLabel(m_pnlTJ);
    m_lblTJ->setObjectName(QStringLiteral("lblTJ"));
    QPalette blue = m_lblTJ->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_lblTJ->setPalette(blue);
    tjLayout->addWidget(m_lblTJ, 1);
    m_pnlTJ->hide();
    mainLayout->addWidget(m_pnlTJ);

    // While a run goes on the previous rows stay in the grid; this strip says that a run is in
    // progress, for how long, and offers to stop it.
    m_pnlRun = new QFrame(m_pnlMain);
    m_pnlRun->setObjectName(QStringLiteral("pnlRun"));
    m_pnlRun->setFixedHeight(30);
    auto *runLayout = new QHBoxLayout(m_pnlRun);
    runLayout->setContentsMargins(8, 2, 8, 2);
    m_lblRun = new QLabel(m_pnlRun);
    m_lblRun->setObjectName(QStringLiteral("lblRun"));
    runLayout->addWidget(m_lblRun, 1);
    m_btnStopRun = new QPushButton(QStringLiteral("取消查询(Esc)"), m_pnlRun);
    m_btnStopRun->setObjectName(QStringLiteral("btnStopRun"));
    m_btnStopRun->setAutoDefault(false);
    runLayout->addWidget(m_btnStopRun);
    connect(m_btnStopRun, &QPushButton::clicked, this, &TfrmReportShow::cancelRun);
    // Every 100 ms runProgress checks whether the strip's text needs to change.
    m_runTicker.setInterval(100);
    connect(&m_runTicker, &QTimer::timeout, this, &TfrmReportShow::runProgress);
    m_pnlRun->hide();
    mainLayout->addWidget(m_pnlRun);

    m_grid = new ReportGridView(m_pnlMain);
    m_grid->setObjectName(QStringLiteral("dbGrid"));
    // Without a data module the recordset has no connection, and every query path is skipped
    // because session().dm is null.
    m_result = new db::Recordset(session().dm ? &session().dm->adoConn : nullptr);
    m_model = new ReportGridModel(m_result, m_grid);
    // The model becomes the recordset's parent, so the rows go with the model.
    m_result->setParent(m_model);
    m_grid->setModel(m_model);
    connect(m_model, &ReportGridModel::lookupFailed, this, [this](const QString &error) {
        MsgWarning(
            this,
            QStringLiteral("报表“%1”的查找列没有读出，空着的格子不是数据：\n").arg(m_def.title) +
                error);
    });
    // The chart pane beside the grid, hidden until F10.
    m_gridSplitter = new QSplitter(Qt::Horizontal, m_pnlMain);
    m_gridSplitter->addWidget(m_grid);
    // The pane draws from the same model as the grid.
    m_chartPane = new ReportChartPane(*m_model, m_gridSplitter);
    m_gridSplitter->addWidget(m_chartPane);
    m_gridSplitter->setStretchFactor(0, 3);
    m_gridSplitter->setStretchFactor(1, 2);
    // m_outputs is created further down; the lambda reads it only when the pane asks for an
    // export, which is after construction.
    connect(m_chartPane, &ReportChartPane::exportRequested, this,
            [this](const QString &suffix) { m_outputs->exportChart(suffix); });
    mainLayout->addWidget(m_gridSplitter, 1);
    connect(m_grid, &ReportGridView::rowDoubleClicked, this, [this] { gridDoubleClick(); });
    // The filter is on the table itself, so Enter is seen before the table handles it (see
    // eventFilter).
    m_grid->table()->installEventFilter(this);
    // Ticking a row changes the model's data, and the ticked count in the selection bar follows
    // it.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        if (isMultiSelection())
            showTickedCount();
    });
    m_fetching = new FetchingRows(m_grid, m_model, this);
    connect(m_fetching, &FetchingRows::firstRowsShown, this, [this] {
        // The outputs would print the rows before this run while the grid shows its own.
        for (QWidget *w : {static_cast<QWidget *>(m_btnPrint), static_cast<QWidget *>(m_btnPreview),
                           static_cast<QWidget *>(m_btnExcel), static_cast<QWidget *>(m_btnPdf)})
            w->setEnabled(false);
    });
    // The row number is used to position the recordset only while the grid shows m_model.
    connect(m_grid, &ReportGridView::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_result->isOpen() && m_grid->model() == m_model)
            m_result->setPosition(row);
    });

    m_rmPrv = new TemplatePreview(m_pnlMain);
    m_rmPrv->hide();
    mainLayout->addWidget(m_rmPrv, 1);
    connect(m_rmPrv, &TemplatePreview::paperChosen, this, [this](const QPageLayout &paper) {
        // A new paper lays out again the page already shown; an opened page is laid out on the
        // paper the preview has now.
        m_outputs->layOutTemplate(m_rmPrv->html(), paper);
    });
    connect(m_rmPrv, &TemplatePreview::pageOpened, this, [this](const QString &html) {
        m_outputs->layOutTemplate(html, m_rmPrv->printerLayout());
    });
    connect(m_rmPrv, &TemplatePreview::printRequested, this,
            [this] { m_outputs->printTemplate(); });
    connect(m_rmPrv, &TemplatePreview::pdfRequested, this,
            [this] { m_outputs->saveTemplatePdf(); });
    connect(m_rmPrv, &TemplatePreview::excelRequested, this, [this] { ExportToExcel(); });

    buildSelectionBar();
    upperLayout->addWidget(m_pnlSel);

    m_pnlTest = new QFrame(m_testSplitter);
    m_pnlTest->setObjectName(QStringLiteral("pnlTest"));
    auto *testLayout = new QVBoxLayout(m_pnlTest);
    testLayout->setContentsMargins(0, 0, 0, 0);
    m_mmoTest = new QPlainTextEdit(m_pnlTest);
    m_mmoTest->setObjectName(QStringLiteral("mmoTest"));
    m_mmoTest->setReadOnly(true);
    testLayout->addWidget(m_mmoTest);
    m_testSplitter->setStretchFactor(0, 1);
    m_testSplitter->setSizes({437, 63});
    m_pnlTest->hide();

    // A disabled button ignores click, so F5 to F10 do nothing while their buttons are disabled,
    // or hidden on types that do not use them.
    const auto bind = [this](int key, QAbstractButton *button) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, button,
                &QAbstractButton::click);
    };
    bind(Qt::Key_F5, m_btnQuery);
    bind(Qt::Key_F6, m_btnRefresh);
    bind(Qt::Key_F7, m_btnSettings);
    bind(Qt::Key_F8, m_btnPrint);
    bind(Qt::Key_F9, m_btnPreview);
    bind(Qt::Key_F10, m_btnChart);
    // A base-data list adds, changes and deletes from the keyboard too; Del only in the grid, where
    // it cannot be meant for typed text.
    const auto bindEdit = [this](int key, QAbstractButton *button, QWidget *scope) {
        // WidgetWithChildrenShortcut keeps Del to the grid; Insert and F2 cover the whole window.
        auto *shortcut = new QShortcut(QKeySequence(key), scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, button] {
            if (m_def.type() == ReportType::BaseData && button->isEnabled())
                button->click();
        });
    };
    bindEdit(Qt::Key_Insert, m_btnAdd, this);
    bindEdit(Qt::Key_F2, m_btnEdit, this);
    bindEdit(Qt::Key_Delete, m_btnDel, m_grid);

    // Created last: its connections go to slots that use the widgets built above.
    m_outputs = new ReportOutputs(*this);
    connect(m_outputs, &ReportOutputs::writingChanged, this, &TfrmReportShow::setWriting);
    connect(m_outputs, &ReportOutputs::progressed, this, &TfrmReportShow::writeProgress);
    // The cancel text stays in the strip without a stop button until the next run or write hides
    // it.
    connect(m_outputs, &ReportOutputs::cancelled, this, [this](const QString &text) {
        m_lblRun->setText(text);
        m_btnStopRun->hide();
        m_pnlRun->show();
    });
}

TfrmReportShow::~TfrmReportShow()
{
    // The worker reads the run and the values: it stops before they go.
    m_query.reset();
}

void TfrmReportShow::buildToolBar()
{
    // Buttons are placed in the order added; the ToolButtonN object names are kept as they stand.
    m_toolBar = new ToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));

    m_btnAdd =
        m_toolBar->addButton(QStringLiteral("btnAdd"), QStringLiteral("添加"), QStyle::SP_FileIcon);
    m_btnEdit = m_toolBar->addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"),
                                     QStyle::SP_FileDialogDetailedView);
    m_btnDel = m_toolBar->addButton(QStringLiteral("btnDel"), QStringLiteral("删除"),
                                    QStyle::SP_TrashIcon);
    m_editSeparator = m_toolBar->addSeparator();
    m_btnQuery = m_toolBar->addButton(QStringLiteral("ToolButton4"), QStringLiteral("查询F5"),
                                      QStyle::SP_FileDialogContentsView);
    m_toolBar->addSeparator();
    m_btnRefresh = m_toolBar->addButton(QStringLiteral("ToolButton1"), QStringLiteral("刷新F6"),
                                        QStyle::SP_BrowserReload);
    m_btnSettings = m_toolBar->addButton(QStringLiteral("ToolButton2"), QStringLiteral("设置F7"),
                                         QStyle::SP_FileDialogListView);
    m_btnPrint = m_toolBar->addButton(QStringLiteral("ToolButton3"), QStringLiteral("打印F8"),
                                      QStyle::SP_DialogSaveButton);
    m_toolBar->addSeparator();
    m_btnPreview = m_toolBar->addButton(QStringLiteral("ToolButton8"), QStringLiteral("预览F9"),
                                        QStyle::SP_FileDialogInfoView);
    m_btnExcel = m_toolBar->addButton(QStringLiteral("ToolButton10"), QStringLiteral("导出Excel"),
                                      QStyle::SP_DriveHDIcon);
    m_btnPdf = m_toolBar->addButton(QStringLiteral("ToolButton11"), QStringLiteral("导出PDF"),
                                    QStyle::SP_FileIcon);
    m_btnFind = m_toolBar->addButton(QStringLiteral("btnFind"), QStringLiteral("查找"),
                                     QStyle::SP_FileDialogInfoView);
    m_btnChart = m_toolBar->addButton(QStringLiteral("btnChart"), QStringLiteral("图表F10"),
                                      QStyle::SP_FileDialogContentsView);
    m_toolBar->addSeparator();
    m_btnSettings->setIcon(ToolIcons::design());
    m_btnPrint->setIcon(ToolIcons::print());
    m_btnPreview->setIcon(ToolIcons::preview());
    m_btnExcel->setIcon(ToolIcons::excel());
    m_btnPdf->setIcon(ToolIcons::pdf());
    m_btnClose = m_toolBar->addButton(QStringLiteral("ToolButton5"), QStringLiteral("关闭ESC"),
                                      QStyle::SP_DialogCloseButton);
    m_toolBar->finish();

    // Edit buttons and the template designer stay hidden until LoadReport shows them for a
    // base-data or template report.
    for (QWidget *w : {static_cast<QWidget *>(m_btnAdd), static_cast<QWidget *>(m_btnEdit),
                       static_cast<QWidget *>(m_btnDel), static_cast<QWidget *>(m_editSeparator),
                       static_cast<QWidget *>(m_btnSettings)})
        w->hide();
    m_btnSettings->setToolTip(QStringLiteral("打开报表模板设计 (F7)"));
    m_btnPrint->setToolTip(QStringLiteral("在默认打印机上打印表格 (F8)"));
    m_btnPreview->setToolTip(QStringLiteral("预览打印效果，可从预览中打印或保存为PDF (F9)"));
    m_btnExcel->setToolTip(QStringLiteral("把表格中的数据导出为Excel文件"));
    m_btnPdf->setToolTip(QStringLiteral("把打印的内容保存为PDF文件"));
    m_btnFind->setToolTip(QStringLiteral("在表格中查找文字 (Ctrl+F)"));
    m_btnChart->setToolTip(QStringLiteral("在表格旁显示或隐藏图表 (F10)"));

    connect(m_btnAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
    connect(m_btnEdit, &QToolButton::clicked, this, [this] { btnEditClick(); });
    connect(m_btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    connect(m_btnQuery, &QToolButton::clicked, this, [this] { RunQuery(); });
    connect(m_btnRefresh, &QToolButton::clicked, this, [this] { refresh(); });
    connect(m_btnSettings, &QToolButton::clicked, this, [this] { designTemplate(); });
    connect(m_btnPrint, &QToolButton::clicked, this, [this] { PrintGrid(false); });
    connect(m_btnPreview, &QToolButton::clicked, this, [this] { PrintGrid(true); });
    connect(m_btnExcel, &QToolButton::clicked, this, [this] { ExportToExcel(); });
    connect(m_btnPdf, &QToolButton::clicked, this, [this] { ExportToPdf(); });
    connect(m_btnFind, &QToolButton::clicked, this, [this] { m_grid->showFindDialog(); });
    connect(m_btnChart, &QToolButton::clicked, this, [this] {
        // Only grid reports have a chart; the button is also hidden for template reports.
        if (m_def.type() == ReportType::Ordinary || m_def.type() == ReportType::BaseData)
            m_chartPane->toggle();
    });
    // Closing goes through reject and then done, which cancels a run or a write first.
    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::reject);
}

// These wrappers keep the window's own entry points and hand the work to ReportOutputs.
void TfrmReportShow::PrintGrid(bool preview)
{
    m_outputs->printGrid(preview);
}

bool TfrmReportShow::LoadTemplate()
{
    return m_outputs->loadTemplate();
}

void TfrmReportShow::designTemplate()
{
    m_outputs->designTemplate();
}

void TfrmReportShow::ExportToPdf()
{
    m_outputs->exportToPdf();
}

void TfrmReportShow::ExportToExcel()
{
    m_outputs->exportToExcel();
}

QString TfrmReportShow::conditionText() const
{
    // Empty before LoadReport has made a run object, for example when the report was not found.
    return m_run ? m_run->conditionText() : QString();
}

bool TfrmReportShow::isWriting() const
{
    return m_outputs->isWriting();
}

// The grid stays as it is while a file is written from it; the strip tells how far it is.
void TfrmReportShow::setWriting(bool writing)
{
    // A write also disables the query controls, because a new run would replace the rows being
    // written.
    setRunning(writing);
    for (QWidget *w : {static_cast<QWidget *>(m_grid), static_cast<QWidget *>(m_btnPrint),
                       static_cast<QWidget *>(m_btnPreview), static_cast<QWidget *>(m_btnExcel),
                       static_cast<QWidget *>(m_btnPdf), static_cast<QWidget *>(m_rmPrv)})
        w->setEnabled(!writing);
    // The stop button names the job: printing, making a page, or else an export. After the job it
    // goes back to the query wording.
    m_btnStopRun->setText(!writing                    ? QStringLiteral("取消查询(Esc)")
                          : m_outputs->isPrinting()   ? QStringLiteral("取消打印(Esc)")
                          : m_outputs->isMakingPage() ? QStringLiteral("取消生成(Esc)")
                                                      : QStringLiteral("取消导出(Esc)"));
    // pageEnded and paperEnded emit the end before a cancel message, so the strip is hidden here
    // and then shown again with that message.
    if (!writing)
        m_pnlRun->hide();
}

void TfrmReportShow::writeProgress(const QString &text)
{
    // Jobs shorter than kProgressDelayMs (300 ms) never show the strip.
    if (m_outputs->elapsed() < kProgressDelayMs)
        return;
    m_lblRun->setText(text);
    m_btnStopRun->show();
    m_pnlRun->show();
}

void TfrmReportShow::buildSelectionBar()
{
    m_pnlSel = new QFrame(this);
    m_pnlSel->setObjectName(QStringLiteral("pnlSel"));
    m_pnlSel->setFixedHeight(41);
    QPalette p = m_pnlSel->palette();
    // A light blue background sets the selection bar apart from the grid.
    p.setColor(QPalette::Window, QColor(236, 246, 255));
    m_pnlSel->setPalette(p);
    m_pnlSel->setAutoFillBackground(true);

    auto *bar = new QHBoxLayout(m_pnlSel);
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(5);
    m_btnSel = barButton(QStringLiteral("btnSel"), QStringLiteral("选中"), 64, m_pnlSel);
    m_btnReflash = barButton(QStringLiteral("btnReflash"), QStringLiteral("刷新"), 64, m_pnlSel);
    m_btnSelAdd = barButton(QStringLiteral("btnSelAdd"), QStringLiteral("新增"), 64, m_pnlSel);
    // Hidden until LoadReport finds a base-data report to add through.
    m_btnSelAdd->hide();
    // Actions, not states: after 全选 a row can be unticked and 全选 pressed again.
    m_btnSelAll = barButton(QStringLiteral("btnSelAll"), QStringLiteral("全选"), 44, m_pnlSel);
    m_btnSelNone = barButton(QStringLiteral("btnSelNone"), QStringLiteral("全否"), 44, m_pnlSel);
    m_lblSelCount = new QLabel(m_pnlSel);
    m_lblSelCount->setObjectName(QStringLiteral("lblSelCount"));
    bar->addWidget(m_lblSelCount);
    // The stretch pushes the cancel button to the right end of the bar.
    bar->addStretch(1);
    m_btnCancel = barButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), 64, m_pnlSel);
    m_pnlSel->hide();

    connect(m_btnSel, &QPushButton::clicked, this, [this] { btnSelClick(); });
    connect(m_btnReflash, &QPushButton::clicked, this, [this] { refresh(); });
    connect(m_btnSelAdd, &QPushButton::clicked, this, [this] { btnSelAddClick(); });
    connect(m_btnSelAll, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(m_btnSelNone, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReportShow::orderFocus()
{
    // Tab goes through the conditions, the grid and only then the tool bar; the first condition
    // takes the focus, or the grid when there is none.
    QList<QWidget *> chain = m_pnlQuery->isHidden() ? QList<QWidget *>() : m_pnlQuery->focusChain();
    chain << m_grid->table();
    for (QToolButton *b : m_toolBar->findChildren<QToolButton *>())
        chain << b;
    // Each widget is linked to the next: a chain [a, b, c] gives a→b and then b→c.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    QWidget *first = m_pnlQuery->isHidden() ? nullptr : m_pnlQuery->firstInput();
    (first ? first : m_grid->table())->setFocus();
}

void TfrmReportShow::showTickedCount()
{
    // The count comes from the selection's ticks on the current recordset.
    m_lblSelCount->setText(QStringLiteral("已选%1条").arg(m_selection.tickedCount(*m_result)));
}

QString TfrmReportShow::nameField() const
{
    // Takes the first column that is not a check column, has a field, and is not "id" (compared
    // case-insensitively): columns [check, ID, Name] give "Name". Empty when no column qualifies.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const ReportColumn &column = m_model->column(c);
        if (!column.checkColumn && !column.field.isEmpty() &&
            column.field.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
            return column.field;
    }
    return QString();
}

bool TfrmReportShow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a row of a selection list picks it, as a double click does.
    if (watched == m_grid->table() && event->type() == QEvent::KeyPress &&
        m_def.type() == ReportType::InformationSelection) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter on a group line falls through to the table's own handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_grid->onGroupLine()) {
            btnSelClick();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

QSize TfrmReportShow::screenSize() const
{
    // An explicit size wins; otherwise the primary screen is used, or 1024×768 when there is none.
    if (m_screenSize.isValid())
        return m_screenSize;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

bool TfrmReportShow::isMultiSelection() const
{
    // Every selection list is multi-select unless the mode argument is exactly "NONULTI".
    return m_def.type() == ReportType::InformationSelection &&
           m_modeArg != QLatin1String("NONULTI");
}

void TfrmReportShow::showEvent(QShowEvent *event)
{
    // Called on every show; m_opened makes OpenReport do its work only once.
    OpenReport();
    TfrmBase::showEvent(event);
}

void TfrmReportShow::OpenReport()
{
    if (m_opened)
        return;
    m_opened = true;
    m_loading = true;
    // The test pane is shown only in test mode.
    m_pnlTest->setVisible(m_testMode);
    m_pnlQuery->setScreenWidth(screenSize().width());
    QList<ReportParam> lists;
    if (session().dm) {
        // Only drop-down parameters whose list statement is not empty need reading before the
        // panel is built.
        for (const ReportParam &p :
             ReportStore(session()).params(m_reportId, ReportStore::ParamSet::Panel)) {
            if (p.cslx == QStringLiteral("下拉框") && !ExtractListSql(p.csList).isEmpty())
                lists << p;
        }
    }
    if (lists.isEmpty()) {
        // With nothing to read, the panel is built at once and the first run may start.
        finishOpening({}, true);
        return;
    }
    // The statements that fill drop-down lists are the report's own and may take long: they
    // run beside the window, which shows at once and can be closed meanwhile.
    struct Read
    {
        QHash<int, QStringList> items;
        QString failed;
    };
    // Shared between the worker lambda and the finished handler, so the items outlive whichever of
    // the two ends last.
    auto read = std::make_shared<Read>();
    m_lists = std::make_unique<BackgroundQuery>(session().dm->adoConn);
    connect(
        m_lists.get(), &BackgroundQuery::finished, this,
        [this, read] {
            m_runTicker.stop();
            setRunning(false);
            m_pnlRun->hide();
            // A cancelled read still builds the panel, with whatever lists were read, but starts
            // no run; the cancel text is shown after finishOpening.
            const bool cancelled = m_lists->wasCancelled();
            if (!cancelled && !read->failed.isEmpty())
                MsgWarning(this, QStringLiteral("下拉框Sql语句") + read->failed +
                                     QStringLiteral("出错，请检查"));
            finishOpening(read->items, !cancelled);
            if (cancelled) {
                m_lblRun->setText(QStringLiteral("查询已取消"));
                m_btnStopRun->hide();
                m_pnlRun->show();
            }
        },
        Qt::SingleShotConnection);
    // -1 matches no elapsed second, so the first tick past the delay always shows the strip.
    m_shownSeconds = -1;
    setRunning(true);
    m_lists->start([read, lists] {
        db::Connection &connection = session().dm->adoConn;
        for (const ReportParam &p : lists) {
            QString failed;
            read->items.insert(p.id, ListItemsOf(p.csList, connection, &failed));
            // Every list is read, but only the first failing statement is named in the warning.
            if (read->failed.isEmpty())
                read->failed = failed;
        }
    });
    m_runTicker.start();
}

void TfrmReportShow::finishOpening(const QHash<int, QStringList> &lists, bool run)
{
    if (session().dm) {
        // The panel, the definition and its columns are read as one state of the database, so
        // a save on another workstation meanwhile shows either the old report or the new one.
        std::optional<db::Transaction> snapshot;
        try {
            // When the read transaction cannot start, optional stays empty and the reads run
            // without it.
            snapshot.emplace(session().dm->adoConn, db::TransactionKind::Read);
        } catch (const db::DbError &) {
            // Reading without one is what every other query does.
        }
        m_pnlQuery->BuildQueryPanel(
            ReportStore(session()).params(m_reportId, ReportStore::ParamSet::Panel), lists);
        LoadReport();
        if (!m_searchText.isEmpty())
            m_pnlQuery->setSearchText(m_searchText);
        try {
            // A commit error is ignored: the transaction only read data.
            if (snapshot)
                snapshot->commit();
        } catch (const db::DbError &) {
        }
    }
    if (m_run && !m_run->error().isEmpty())
        MsgInfo(this, m_run->error());
    orderFocus();
    // A report that needs a text condition runs at once only when a search text came with it.
    if (run && (!m_def.textConditionRequired() || !m_searchText.isEmpty()))
        RunQuery();
    // Building columns while opening is not a user change, so FormClose does not offer to save the
    // layout for it.
    m_model->setLayoutChanged(false);
    m_loading = false;
    if (!session().SysInfo.SalesWord.isEmpty()) {
        QString caption = windowTitle();
        const qsizetype at = caption.indexOf(QStringLiteral("销售"));
        if (at >= 0) {
            // Replaces the first two-character word in the title: a title containing that word at
            // position 2 gets SalesWord from position 2 on.
            caption.replace(at, 2, session().SysInfo.SalesWord);
            setWindowTitle(caption);
        }
    }
}

void TfrmReportShow::LoadReport()
{
    // Columns and rows are cleared first, so a report that is not found leaves an empty grid and
    // no run object.
    m_model->setColumns({}, false);
    m_result->close();
    m_run.reset();
    if (!session().dm)
        return;

    m_def = ReportStore(session()).load(m_reportId);
    if (!m_def.found)
        return;
    // Before the columns are built: a remembered period shapes date-list columns. A selection
    // list is a picker: its filter finds one guest or room, and brought back it would hide the
    // others at the next pick.
    if (m_loading && m_def.type() != ReportType::InformationSelection)
        m_pnlQuery->restoreValues(
            ParameterMemory(session()).load(m_reportId, session().SysInfo.UserName));
    // The run reads the panel's values, so it is made after the remembered values are restored.
    m_run = std::make_unique<ReportRun>(session(), m_def, *m_pnlQuery, m_modeArg, m_preFilter);
    setWindowTitle(m_def.title);
    // The category tree is loaded only on the first load, not on a reload for new columns.
    if (m_loading && m_def.hasCategoryTree())
        LoadCategoryTree();
    // The window's size and state are set when it opens; a reload for new date-list columns
    // leaves what the user made of them.
    const bool place = m_loading;
    switch (m_def.type()) {
    case ReportType::Ordinary:
        if (place)
            setWindowState(windowState() | Qt::WindowMaximized);
        break;
    case ReportType::BaseData:
        for (QWidget *w :
             {static_cast<QWidget *>(m_btnAdd), static_cast<QWidget *>(m_btnEdit),
              static_cast<QWidget *>(m_btnDel), static_cast<QWidget *>(m_editSeparator)})
            w->show();
        if (place)
            setWindowState(windowState() | Qt::WindowMaximized);
        break;
    case ReportType::InformationSelection: {
        m_toolBar->hide();
        m_pnlSel->show();
        if (place) {
            // The window is unmaximized and centred on the screen: on a 1920×1080 screen, a 480 px
            // window goes to (720, 300).
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
            resize(kSelectionSize, kSelectionSize);
            const QSize screen = screenSize();
            move((screen.width() - kSelectionSize) / 2, (screen.height() - kSelectionSize) / 2);
        }
        const bool multi = isMultiSelection();
        m_btnSelAll->setVisible(multi);
        m_btnSelNone->setVisible(multi);
        m_lblSelCount->setVisible(multi);
        // "新增" adds a record through the base-data report the list names, when it names one.
        m_addReport = ReportDefinition();
        // A blank name or the word 无 means there is no add report.
        if (!m_def.addReportName.isEmpty() && m_def.addReportName != QStringLiteral("无")) {
            const ReportDefinition add = ReportStore(session()).findByTitle(m_def.addReportName);
            if (add.found && add.type() == ReportType::BaseData)
                m_addReport = add;
        }
        m_btnSelAdd->setVisible(m_addReport.found);
        break;
    }
    case ReportType::Template:
        if (place)
            setWindowState(windowState() | Qt::WindowMaximized);
        // A template report shows its page in the preview instead of the grid and chart; the model
        // is told, through setTemplateReport, that it is a template report.
        m_gridSplitter->hide();
        m_btnChart->hide();
        m_rmPrv->show();
        m_btnSettings->show();
        m_model->setTemplateReport(true);
        break;
    default:
        break;
    }

    // The chart's remembered choice comes back once, when a grid report first opens.
    if (m_loading && (m_def.type() == ReportType::Ordinary || m_def.type() == ReportType::BaseData))
        m_chartPane->openReport(m_reportId);
    // Columns are built last, after the type's widgets are set up and the run is made.
    m_model->setColumns(m_run->buildColumns(), m_def.twoLevelTitles());
    m_grid->grouping()->setGroupField(m_def.groupField);
}

void TfrmReportShow::LoadCategoryTree()
{
    const QList<ReportParam> sources =
        ReportStore(session()).params(m_reportId, ReportStore::ParamSet::CategorySources);
    if (sources.isEmpty())
        return;
    // Only the first category source is used.
    m_categories->load(sources.first(), session().dm->adoConn);
    m_pnlLeft->show();
}

bool TfrmReportShow::isRunning() const
{
    // A run and a list read both use the connection, so either one counts as running.
    return (m_query && m_query->isRunning()) || (m_lists && m_lists->isRunning());
}

void TfrmReportShow::RunQuery()
{
    // One run at a time; a report with no run object, no statement or no connection does nothing.
    if (isRunning() || !m_run || m_def.sql.isEmpty() || !session().dm)
        return;
    // A typed condition that the picker cannot match stops the run before anything changes.
    if (!ParameterPicker(this, m_reportId, m_screenSize).lookUpTyped(*m_pnlQuery))
        return;
    bool rebuilt = false;
    // prepare may rebuild the columns, for example for a new date-list period; rebuilt says
    // whether it did.
    if (!m_run->prepare(&rebuilt)) {
        m_pnlRun->hide();
        MsgInfo(this, m_run->error());
        return;
    }
    m_rebuilt = rebuilt;
    // The category tree is not built yet: its root, which filters nothing, stands selected.
    if (m_def.hasCategoryTree())
        m_run->setCategory(m_categories->category());
    // The worker reads this snapshot, not the panel, so typing during a run does not change it;
    // runEnded frees it.
    m_runValues = m_run->snapshotValues();
    // The query object is made and connected once and then reused for every run.
    if (!m_query) {
        m_query = std::make_unique<BackgroundQuery>(session().dm->adoConn);
        connect(m_query.get(), &BackgroundQuery::finished, this, &TfrmReportShow::runEnded);
    }
    m_shownSeconds = -1;
    m_pnlRun->hide();
    setRunning(true);
    ReportRun *run = m_run.get();
    const ParameterValues *values = m_runValues.get();
    ReportRun::RowsSoFar soFar;
    // Only grid reports show rows as they arrive: a rebuilt run shows the new columns, and any
    // other run shows the grid's current ones.
    if (m_def.type() == ReportType::Ordinary || m_def.type() == ReportType::BaseData) {
        QList<ReportColumn> shown;
        if (rebuilt)
            shown = m_run->columns();
        else
            for (int c = 0; c < m_model->columnCount(); ++c)
                shown << m_model->column(c);
        soFar = m_fetching->start(shown, m_def.twoLevelTitles());
    }
    // The outcome is stored as an int and cast back in runEnded; run and values stay alive until
    // runEnded, which runs after the worker has finished.
    m_query->start([this, run, values, soFar] { m_fetched = int(run->fetch(*values, soFar)); });
    m_runTicker.start();
}

void TfrmReportShow::refresh()
{
    if (isRunning())
        return;
    // The same rows again: the order the user gave them stays.
    const int column = m_model->sortColumn();
    // The sort is saved by field name, because a rebuilt run may put the columns in other
    // positions; -1 means no sort.
    m_sortAfterRun = column >= 0 ? m_model->column(column).field : QString();
    m_sortOrderAfterRun = m_model->sortOrder();
    RunQuery();
}

// Controls that would use the connection wait for the run; the rows shown stay readable.
void TfrmReportShow::setRunning(bool running)
{
    // Disabling the panel moves the focus out of it; the condition being typed gets it back.
    if (running) {
        // Only a focus inside the query panel is remembered; any other focus is not touched.
        QWidget *focused = focusWidget();
        m_focusBeforeRun = m_pnlQuery->isAncestorOf(focused) ? focused : nullptr;
    }
    for (QWidget *w : {static_cast<QWidget *>(m_pnlQuery), static_cast<QWidget *>(m_btnAdd),
                       static_cast<QWidget *>(m_btnEdit), static_cast<QWidget *>(m_btnDel),
                       static_cast<QWidget *>(m_btnQuery), static_cast<QWidget *>(m_btnRefresh),
                       static_cast<QWidget *>(m_btnSettings), static_cast<QWidget *>(m_trvLB),
                       static_cast<QWidget *>(m_btnReflash), static_cast<QWidget *>(m_btnSelAdd)})
        w->setEnabled(!running);
    // The focus goes back only when it is not already in the panel.
    if (!running && m_focusBeforeRun && !m_pnlQuery->isAncestorOf(focusWidget()))
        m_focusBeforeRun->setFocus();
    if (running)
        m_grid->setCursor(Qt::BusyCursor);
    else
        m_grid->unsetCursor();
}

void TfrmReportShow::runProgress()
{
    const bool lists = m_lists && m_lists->isRunning();
    const BackgroundQuery *work = lists ? m_lists.get() : m_query.get();
    const qint64 elapsed = work ? work->elapsed() : 0;
    // Nothing is shown before the delay, after the work has ended, or once a cancel has been asked
    // for.
    if (elapsed < kProgressDelayMs || !isRunning() || work->wasCancelled())
        return;
    const qint64 seconds = elapsed / 1000;
    const int fetched = m_fetching->fetched();
    // The label changes only when the whole seconds or the rows read change: 2 s with 500 rows,
    // then 2 s with 800 rows, updates it.
    if (seconds == m_shownSeconds && fetched == m_shownFetched)
        return;
    m_shownSeconds = seconds;
    m_shownFetched = fetched;
    m_lblRun->setText(
        lists ? QStringLiteral("正在读取查询条件…已用时 %1 秒").arg(seconds)
        : fetched > 0
            ? QStringLiteral("正在查询…已读取%1行，已用时 %2 秒").arg(fetched).arg(seconds)
            : QStringLiteral("正在查询…已用时 %1 秒").arg(seconds));
    m_btnStopRun->show();
    m_pnlRun->show();
}

void TfrmReportShow::cancelRun()
{
    // One thing is cancelled, in this order: the list read, then the run, then an output job.
    if (m_lists && m_lists->isRunning())
        m_lists->cancel();
    else if (isRunning())
        m_query->cancel();
    else if (isWriting())
        m_outputs->cancel();
}

void TfrmReportShow::runEnded()
{
    m_runTicker.stop();
    setRunning(false);
    m_runValues.reset();
    // Taken out so that a sort is applied only after the refresh that asked for it.
    const QString sortField = std::exchange(m_sortAfterRun, QString());
    const auto fetched = ReportRun::Outcome(m_fetched);
    if (!m_query->error().isEmpty())
        MsgError(this, QStringLiteral("报表没有查询完成，请与管理员联系"), m_query->error());
    // The ticks of the rows about to go are kept for the rows that come.
    if (isMultiSelection() && fetched == ReportRun::Outcome::Ran && m_query->error().isEmpty())
        m_selection.carryOver(*m_result, nameField());
    const ReportRun::Outcome outcome = m_run->install(
        *m_result, m_query->error().isEmpty() ? fetched : ReportRun::Outcome::Failed);
    const bool wasShowing = m_fetching->isShowing();
    // The whole result in the order its first rows came keeps the user's place in them.
    const bool placeKept =
        m_fetching->finish(outcome == ReportRun::Outcome::Ran && !m_rebuilt && sortField.isEmpty());
    // The output buttons are enabled again only if first rows had been shown, because that was
    // when they were disabled.
    if (wasShowing) {
        for (QWidget *w : {static_cast<QWidget *>(m_btnPrint), static_cast<QWidget *>(m_btnPreview),
                           static_cast<QWidget *>(m_btnExcel), static_cast<QWidget *>(m_btnPdf)})
            w->setEnabled(true);
    }
    if (outcome == ReportRun::Outcome::Cancelled) {
        // The rows, columns and summary of the last run stay: they still belong together.
        m_lblRun->setText(QStringLiteral("查询已取消"));
        m_btnStopRun->hide();
        m_pnlRun->show();
        Q_EMIT runFinished();
        return;
    }
    m_pnlRun->hide();
    // New date-list columns replace the old ones only with the rows they belong to.
    if (m_rebuilt && outcome == ReportRun::Outcome::Ran) {
        m_model->setColumns(m_run->columns(), m_def.twoLevelTitles());
        m_model->setLayoutChanged(false);
    }

    const QString summary = m_run->summaryBarText();
    m_lblTJ->setText(summary);
    m_pnlTJ->setVisible(!summary.trimmed().isEmpty());
    if (m_testMode && !m_run->composedSql().isEmpty())
        m_mmoTest->setPlainText(m_run->composedSql());
    // A statement the engine refused is an error for the administrator; any other failure with
    // text is a warning.
    if (outcome == ReportRun::Outcome::Failed && m_run->refusedByEngine())
        MsgError(this, QStringLiteral("报表语句有错误，请与管理员联系"), m_run->error());
    else if (outcome == ReportRun::Outcome::Failed && !m_run->error().isEmpty())
        MsgWarning(this, m_run->error());
    if (outcome == ReportRun::Outcome::Ran) {
        if (m_def.type() != ReportType::InformationSelection) {
            // Kept for FormClose, which saves them; selection lists do not remember their filter.
            m_lastValues = m_pnlQuery->rememberedValues();
            m_valuesRan = true;
        }
        if (isMultiSelection()) {
            m_selection.flags() = m_run->takeSelectionFlags();
            m_selection.attach(*m_result);
            m_selection.reapply(*m_result);
            showTickedCount();
        }
        // Applied only when the model is not sorted already; fields match case-insensitively, and
        // if no column has the field any more, nothing is sorted.
        if (!sortField.isEmpty() && m_model->sortColumn() < 0) {
            for (int c = 0; c < m_model->columnCount(); ++c) {
                if (m_model->column(c).field.compare(sortField, Qt::CaseInsensitive) == 0) {
                    m_model->sort(c, m_sortOrderAfterRun);
                    break;
                }
            }
        }
        if (!m_result->isEmpty() && !placeKept)
            m_grid->setCurrentRow(0);
        // A template report's page is made again from the new rows.
        if (m_def.type() == ReportType::Template)
            LoadTemplate();
    }
    Q_EMIT runFinished();
}

void TfrmReportShow::done(int result)
{
    // Esc, the close box and the buttons cancel a running statement or a file being written;
    // the window stays.
    if (isRunning() || isWriting()) {
        cancelRun();
        return;
    }
    // m_closing makes FormClose run only once, even if done is called again.
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    TfrmBase::done(result);
}

void TfrmReportShow::FormClose()
{
    // Values are saved only after a run has succeeded, and only for a stored report.
    if (m_valuesRan && m_reportId > 0 && session().dm) {
        QString error;
        if (!ParameterMemory(session()).save(m_reportId, session().SysInfo.UserName, m_lastValues,
                                             &error))
            MsgInfo(this, error);
    }
    m_pnlQuery->restoreBusinessDays();
    m_testMode = false;
    // The user is asked only when the layout changed, for a stored report with a connection.
    if (!m_model->LayoutChanged() || m_reportId <= 0 || !session().dm ||
        !MsgAsk(this, QStringLiteral("报表布局已经改变，是否保存布局？")))
        return;
    QString error;
    if (ReportStore(session()).saveLayout(m_reportId, m_model->layout(), &error))
        MsgInfo(this, QStringLiteral("报表布局保存成功"));
    else
        MsgInfo(this, error);
}

void TfrmReportShow::btnAddClick()
{
    const bool treeShown = !m_pnlLeft->isHidden();
    // A shown tree with no categories means no top-level item, or a single root without children;
    // adding needs a category.
    if (treeShown && m_trvLB->topLevelItemCount() <= 1 &&
        (m_trvLB->topLevelItemCount() == 0 || m_trvLB->topLevelItem(0)->childCount() == 0)) {
        MsgInfo(this, QStringLiteral("请先添加类别"));
        return;
    }
    openRecordEditor(true);
}

void TfrmReportShow::btnEditClick()
{
    // A group line is not a record, so edit does nothing there.
    if (!m_result->isOpen() || m_result->isEmpty() || m_grid->onGroupLine())
        return;
    if (!m_pnlLeft->isHidden() && !m_trvLB->currentItem()) {
        MsgInfo(this, QStringLiteral("请先选中类别"));
        return;
    }
    openRecordEditor(false);
}

void TfrmReportShow::openRecordEditor(bool addMode)
{
    const RecordEditorSeam::Editor &editor = RecordEditorSeam::editor();
    // An empty editor means no record editor is available, and the user is told so.
    if (!editor) {
        MsgInfo(this, QStringLiteral("此版本还不能添加或修改记录。"));
        return;
    }
    const int row = m_grid->currentRow();
    // Editing works on the record at the grid's current row; adding leaves the position alone.
    if (!addMode && row >= 0)
        m_result->setPosition(row);
    // The category tree comes with the category issue; until then no node is selected.
    editor({m_reportId, addMode, m_categories->selectedId(), m_def.baseTable, m_result, this});
}

void TfrmReportShow::btnDelClick()
{
    if (!m_result->isOpen() || m_result->isEmpty() || m_grid->onGroupLine())
        return;
    const int row = m_grid->currentRow();
    // The question names the record by what its first shown column says.
    QString shown;
    // The first column that is not a check column and holds text names the record; with none, the
    // question does not name one.
    for (int c = 0; c < m_model->columnCount() && shown.isEmpty() && row >= 0; ++c) {
        if (!m_model->column(c).checkColumn)
            shown = m_model->data(m_model->index(row, c)).toString().trimmed();
    }
    if (!MsgAsk(this, shown.isEmpty() ? QStringLiteral("您确定要删除该记录吗？")
                                      : QStringLiteral("您确定要删除记录“%1”吗？").arg(shown)))
        return;
    // The recordset is moved to the grid's row before deleting; a database error is shown, and the
    // row stays.
    if (row >= 0)
        m_result->setPosition(row);
    try {
        m_result->deleteRow();
    } catch (const db::DbError &e) {
        MsgInfo(this, e.message());
    }
}

void TfrmReportShow::btnSelClick()
{
    if (m_def.type() != ReportType::InformationSelection)
        return;
    const int current = m_grid->currentRow();
    m_resultText = m_selection.resultText(*m_result, isMultiSelection(), current);
    const QString name = nameField();
    int nameColumn = -1;
    // Looks for the column that shows the name field, skipping check columns.
    for (int c = 0; c < m_model->columnCount() && !name.isEmpty(); ++c) {
        if (m_model->column(c).field == name && !m_model->column(c).checkColumn)
            nameColumn = c;
    }
    if (nameColumn < 0) {
        // With no name column, the names are the result text itself.
        m_resultNames = m_resultText;
    } else {
        QStringList names;
        for (int row : m_selection.chosenRows(*m_result, isMultiSelection(), current))
            names << m_model->data(m_model->index(row, nameColumn)).toString();
        if (isMultiSelection())
            names << m_selection.hiddenNames(*m_result);
        m_resultNames = names.join(QLatin1Char(','));
    }
    accept();
}

void TfrmReportShow::btnSelAddClick()
{
    const RecordEditorSeam::Editor &editor = RecordEditorSeam::editor();
    if (!m_addReport.found || !session().dm)
        return;
    if (!editor) {
        MsgInfo(this, QStringLiteral("此版本还不能添加或修改记录。"));
        return;
    }
    // The new record goes to the add report's own table; the list then shows it after a refresh.
    db::Recordset target(&session().dm->adoConn);
    try {
        // "where 1=0" opens the table's columns with no rows, so the editor only appends the new
        // record.
        target.setSql(QStringLiteral("select * from ") + m_addReport.baseTable +
                      QStringLiteral(" where 1=0"));
        target.open();
    } catch (const db::DbError &e) {
        MsgInfo(this, e.message());
        return;
    }
    if (editor({m_addReport.id, true, 0, m_addReport.baseTable, &target, this}) ==
        QDialog::Accepted)
        RunQuery();
}

void TfrmReportShow::selectAll(bool ticked)
{
    if (!isMultiSelection())
        return;
    // Every row is ticked or unticked; the model is then told that the checks changed, and the
    // count is shown again.
    m_selection.setAll(ticked);
    m_model->checksChanged();
    showTickedCount();
}

void TfrmReportShow::gridDoubleClick()
{
    // A double click during a run does nothing; otherwise base data edits and any other type
    // picks.
    if (isRunning())
        return;
    if (m_def.type() == ReportType::BaseData)
        btnEditClick();
    else
        btnSelClick();
}

}  // namespace tavi

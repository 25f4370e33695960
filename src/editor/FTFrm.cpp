/*
 * Shows the rooms' states over the kDays days after a picked date in a grid, with two frozen
 * header rows and two summary rows, and prints, previews and exports that plan as PDF or Excel.
 * The query and refresh toolbar buttons, their function keys and the panel's query button all lead
 * to buildGrid. buildGrid loads m_plan for the days after the start date and rebuilds every cell
 * and the legend. Printing and both exports read that same m_plan, so their output follows the
 * last query rather than the date now in the picker. On first show the date defaults to today
 * unless setStartDate ran first, and the window is maximised when the whole grid would not fit the
 * screen.
 */
#include "FTFrm.h"

#include "RoomStatePrintLayout.h"
#include "services/Clock.h"
#include "services/Messages.h"
#include "services/RoomStateExcelExport.h"
#include "services/Session.h"
#include "services/UiPlatform.h"
#include "services/report/ExportFileName.h"
#include "ui/FrozenRowsTable.h"
#include "ui/ToolBar.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavi {

namespace {

// Unpacks a colour stored with red in the low byte and blue in the third byte. For example,
// 0x0000FF gives red 255 and 0xFF0000 gives blue 255; any bits above the third byte are ignored.
QColor fromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Background of every cell placed through the fixed helper in buildGrid: both header rows and both
// summary rows, their first column included.
const QColor kFixedColor = fromBgr(16774625);

}  // namespace

// Stacks the toolbar, the date panel, the grid and the legend from top to bottom; only the grid
// has a stretch factor, so resizing the window resizes the grid alone.
TfrmFT::TfrmFT(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmFT"));
    setWindowTitle(QStringLiteral("未来房态"));
    resize(761, 518);
    setSizeGripEnabled(true);

    m_toolBar = new ToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    // The object names given to the toolbar buttons are what keyPressEvent looks up to turn keys
    // into clicks, so renaming a button drops its key.
    auto *query = m_toolBar->addButton(QStringLiteral("btnQuery"), QStringLiteral("查询F5"),
                                       QStyle::SP_FileDialogContentsView);
    m_toolBar->addSeparator();
    auto *refresh = m_toolBar->addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新F6"),
                                         QStyle::SP_BrowserReload);
    // The settings button is created and then hidden, so it keeps its name among the children but
    // cannot be clicked, and keyPressEvent maps no key to it.
    m_toolBar
        ->addButton(QStringLiteral("btnSet"), QStringLiteral("设置F7"),
                    QStyle::SP_FileDialogDetailedView)
        ->hide();
    auto *print = m_toolBar->addButton(QStringLiteral("btnPrint"), QStringLiteral("打印F8"),
                                       QStyle::SP_DialogSaveButton);
    m_toolBar->addSeparator();
    auto *preview = m_toolBar->addButton(QStringLiteral("btnPreview"), QStringLiteral("预览F9"),
                                         QStyle::SP_FileDialogInfoView);
    auto *excel = m_toolBar->addButton(QStringLiteral("btnExcel"), QStringLiteral("导出Excel"),
                                       QStyle::SP_DriveFDIcon);
    auto *pdf = m_toolBar->addButton(QStringLiteral("btnPdf"), QStringLiteral("导出PDF"),
                                     QStyle::SP_FileIcon);
    m_toolBar->addSeparator();
    auto *close = m_toolBar->addButton(QStringLiteral("btnClose"), QStringLiteral("关闭ESC"),
                                       QStyle::SP_DialogCloseButton);
    m_toolBar->finish();

    auto *panel = new QWidget(this);
    panel->setFixedHeight(38);
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(8, 0, 8, 0);
    panelRow->addWidget(new QLabel(QStringLiteral("起始日期："), panel));
    m_date = new QDateEdit(panel);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    panelRow->addWidget(m_date);
    auto *go = new QPushButton(QStringLiteral("查询(&Q)"), panel);
    go->setObjectName(QStringLiteral("btnQ"));
    // Without autoDefault the dialog does not click this button on Enter; keyPressEvent sends
    // Enter to the toolbar's query button instead.
    go->setAutoDefault(false);
    panelRow->addWidget(go);
    panelRow->addStretch(1);

    m_grid = new FrozenRowsTable(this);
    m_grid->setObjectName(QStringLiteral("grdFT"));
    // Both headers are hidden because rows 0 and 1 and column 0 carry the dates and room numbers
    // themselves as ordinary cells.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(30);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("lblLegend"));
    m_legend->setContentsMargins(8, 2, 8, 2);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(m_toolBar);
    main->addWidget(panel);
    main->addWidget(m_grid, 1);
    main->addWidget(m_legend);

    // Query and refresh do the same thing: they reload the plan for the date now in the picker.
    for (auto *b : {query, refresh})
        connect(b, &QToolButton::clicked, this, &TfrmFT::buildGrid);
    connect(go, &QPushButton::clicked, this, &TfrmFT::buildGrid);
    connect(print, &QToolButton::clicked, this, [this] { printView(false); });
    connect(preview, &QToolButton::clicked, this, [this] { printView(true); });
    connect(excel, &QToolButton::clicked, this, &TfrmFT::exportExcel);
    connect(pdf, &QToolButton::clicked, this, &TfrmFT::exportPdf);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
}

// The first load runs only on the first show, so hiding and showing the window again keeps the
// grid as it was.
void TfrmFT::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        // m_dateSet keeps a date given through setStartDate before the first show from being
        // replaced by today.
        if (!m_dateSet)
            m_date->setDate(Clock::today());
        // The grid is built before it is measured, because wholeSize sums the column widths and
        // row heights that buildGrid sets.
        buildGrid();
        // A grid larger than the screen gets the whole screen rather than a window of scrolling.
        if (const QScreen *screen = this->screen();
            screen && needsMaximising(wholeSize(), screen->availableSize()))
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    TfrmBase::showEvent(event);
}

// A key acts only through its toolbar button, so a disabled button makes its key do nothing; F7,
// Esc and every other key fall through to the base class.
void TfrmFT::keyPressEvent(QKeyEvent *event)
{
    // The captions name the keys, so the keys do what they say.
    const char *button = nullptr;
    switch (event->key()) {
    case Qt::Key_F5:
        button = "btnQuery";
        break;
    case Qt::Key_F6:
        button = "btnRefresh";
        break;
    case Qt::Key_F8:
        button = "btnPrint";
        break;
    case Qt::Key_F9:
        button = "btnPreview";
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The one input is the date: Enter after typing it queries.
        button = "btnQuery";
        break;
    default:
        TfrmBase::keyPressEvent(event);
        return;
    }
    // findChild searches all descendants, so it finds the buttons inside the toolbar; click()
    // emits clicked just as the mouse would.
    if (auto *b = findChild<QToolButton *>(QLatin1String(button)); b && b->isEnabled())
        b->click();
}

QDate TfrmFT::startDate() const
{
    return m_date->date();
}

void TfrmFT::setStartDate(const QDate &date)
{
    // The flag is set before the date so that showEvent will not overwrite the date with today.
    m_dateSet = true;
    m_date->setDate(date);
}

QColor TfrmFT::stateColor(const QString &state, int order)
{
    // QColor built from a QRgb drops the alpha bits, so every state colour is opaque whatever the
    // plan returns.
    return QColor(QRgb(RoomStatePlan::stateColor(state, order)));
}

bool TfrmFT::needsMaximising(const QSize &whole, const QSize &screen)
{
    // One dimension overflowing is enough: a need of 1200×500 on a 1024×768 screen maximises,
    // although the height fits.
    return whole.width() > screen.width() || whole.height() > screen.height();
}

QSize TfrmFT::wholeSize() const
{
    // Sums every column width and row height plus twice the grid's frame, then adds what the
    // window spends around the viewport and the window manager's frame. Example: a 1-pixel frame
    // and columns summing 1000 give 1002; an 800-wide window with a 700-wide viewport and an
    // 8-pixel side frame then gives 1002 + 100 + 8 = 1110.
    int width = 2 * m_grid->frameWidth();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        width += m_grid->columnWidth(c);
    int height = 2 * m_grid->frameWidth();
    for (int r = 0; r < m_grid->rowCount(); ++r)
        height += m_grid->rowHeight(r);
    // The grid's own frame and scroll bars aside, the rest of the window keeps its size; the
    // window manager's frame is known only once shown, so a title bar is allowed for until then.
    const QSize frame = frameGeometry().size() - size();
    // QSize::isNull needs both differences to be zero, so a frame that is known in one direction
    // only is used as it is.
    const QSize decoration = frame.isNull() ? QSize(8, 32) : frame;
    return {width + this->width() - m_grid->viewport()->width() + decoration.width(),
            height + this->height() - m_grid->viewport()->height() + decoration.height()};
}

// Rows are the two header rows, one row per room and, when there are rooms, two summary rows;
// columns are the room column plus kDays days. With 12 rooms that is 16 rows by 31 columns; with
// no rooms it is just the 2 header rows.
void TfrmFT::buildGrid()
{
    // Days after the picked one: the picked day itself is today's business, not the future.
    const QDate first = startDate().addDays(1);
    m_plan.load(first, kDays);
    const QStringList &rooms = m_plan.rooms();
    // The old items are dropped first, so a cell that has a state under the previous date cannot
    // survive where the new plan has none.
    m_grid->clearContents();
    m_grid->setRowCount(int(rooms.size()) + (rooms.isEmpty() ? 2 : 4));
    m_grid->setColumnCount(kDays + 1);
    m_grid->setColumnWidth(0, 60);
    const auto fixed = [this](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        item->setBackground(kFixedColor);
        m_grid->setItem(row, column, item);
    };
    fixed(0, 0, QStringLiteral("日期/房号"));
    // The empty corner under the caption still gets the header tint, so the whole second row looks
    // like a header.
    fixed(1, 0, QString());
    const QFontMetrics metrics(m_grid->font());
    for (int c = 1; c <= kDays; ++c) {
        const QDate d = first.addDays(c - 1);
        const QString day = RoomStatePlan::dayText(d, c == 1);
        // A day column is the width of its label plus 8 pixels of padding, and never less than 30:
        // a label 40 pixels wide makes a column 48 wide.
        m_grid->setColumnWidth(c, std::max(30, metrics.horizontalAdvance(day) + 8));
        fixed(0, c, day);
        fixed(1, c, RoomStatePlan::weekdayText(d));
    }
    for (int r = 0; r < rooms.size(); ++r) {
        auto *room = new QTableWidgetItem(rooms[r]);
        room->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r + 2, 0, room);
        for (int c = 1; c <= kDays; ++c) {
            const QString state = m_plan.state(r, c - 1);
            // A day without a state gets no item, so the cell shows the grid's plain background
            // and no tooltip.
            if (state.isEmpty())
                continue;
            // Only the first character fits in a cell; the tooltip carries the room, the date, the
            // full state and any guest.
            auto *cell = new QTableWidgetItem(state.left(1));
            cell->setTextAlignment(Qt::AlignCenter);
            // The order passed is the state's index in states(), the same index showLegend passes,
            // so a cell and its legend entry get the same colour.
            cell->setBackground(stateColor(state, int(m_plan.states().indexOf(state))));
            QString tip = rooms[r] + QStringLiteral("  ") +
                          first.addDays(c - 1).toString(QStringLiteral("yyyy-MM-dd")) +
                          QStringLiteral("  ") + state;
            if (const QString guest = m_plan.guest(r, c - 1); !guest.isEmpty())
                tip += QStringLiteral("  客人：") + guest;
            cell->setToolTip(tip);
            m_grid->setItem(r + 2, c, cell);
        }
    }
    // Under the rooms: how many are free each day and the share taken.
    const int summary = rooms.isEmpty() ? 0 : 2;
    if (summary > 0) {
        const int freeRow = int(rooms.size()) + 2;
        fixed(freeRow, 0, QStringLiteral("空房"));
        fixed(freeRow + 1, 0, QStringLiteral("占用率%"));
        for (int c = 1; c <= kDays; ++c) {
            fixed(freeRow, c, QString::number(m_plan.freeRooms(c - 1)));
            fixed(freeRow + 1, c, m_plan.occupancyText(c - 1));
        }
    }
    // This runs after every rebuild, because the summary count switches between 0 and 2 as the
    // room list empties or fills.
    m_grid->setFrozenRows(2, summary);
    showLegend();
}

void TfrmFT::showLegend()
{
    // Exactly one message is shown, in this order of priority: a load error, then a missing
    // statement (only the rooms are listed), then a swatch for each state or a note that these
    // days have none.
    if (!m_plan.error().isEmpty()) {
        m_legend->setText(m_plan.error());
        return;
    }
    if (!m_plan.hasStatement()) {
        m_legend->setText(QStringLiteral("系统参数[") + RoomStatePlan::statementParam() +
                          QStringLiteral("]没有设置房态语句，只列出房间。"));
        return;
    }
    QString html;
    for (int i = 0; i < m_plan.states().size(); ++i) {
        const QString &state = m_plan.states()[i];
        // The state text is HTML-escaped, so characters such as < or & in a state name show as
        // typed instead of breaking the legend's markup.
        html += QStringLiteral(
                    "<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>"
                    "&nbsp;%2&nbsp;&nbsp;&nbsp;")
                    .arg(stateColor(state, i).name(), state.toHtmlEscaped());
    }
    m_legend->setText(html.isEmpty() ? QStringLiteral("这些日子没有房态。") : html);
}

QString TfrmFT::printTitle() const
{
    return session().SysInfo.OfficeName + windowTitle();
}

void TfrmFT::printView(bool preview)
{
    // Qt lays out the preview's pages itself, so only the printer needs one installed.
    if (!preview && UiPlatform::instance().printerNames().isEmpty()) {
        MsgInfo(this, QStringLiteral("请先安装打印机！"));
        return;
    }
    // The layout is held by a shared pointer that the job's paint callback captures, so it lives
    // as long as the platform keeps the job, however late the preview paints.
    auto layout = std::make_shared<RoomStatePrintLayout>(
        m_plan,
        RoomStatePrintLayout::Texts{printTitle(), session().SysInfo.UserName, Clock::now()});
    const UiPlatform::PrintJob job{windowTitle(), layout->landscape(), false,
                                   [layout](QPrinter &printer) { layout->paint(printer); }};
    if (preview)
        UiPlatform::instance().preview(this, job);
    else
        UiPlatform::instance().print(this, job);
}

QString TfrmFT::askExportFile(const QString &caption, const QString &suffix, const QString &filter,
                              const QString &oldSuffix)
{
    // An empty result means the user cancelled the dialog or declined to overwrite; both callers
    // stop on it.
    const QString typed = UiPlatform::instance().saveFileName(
        this, caption, ExportFileName::proposal(windowTitle(), suffix), filter);
    if (typed.isEmpty())
        return QString();
    // withSuffix settles the final name from what was typed, the wanted suffix and oldSuffix. The
    // existence check below then tests the file that will really be written.
    QString fileName = ExportFileName::withSuffix(typed, suffix, oldSuffix);
    if (QFileInfo::exists(fileName) &&
        !MsgAsk(this, QStringLiteral("文件已存在，您需要覆盖该文件吗？")))
        return QString();
    return fileName;
}

void TfrmFT::exportPdf()
{
    const QString fileName = askExportFile(QStringLiteral("导出PDF"), QStringLiteral("pdf"),
                                           QStringLiteral("PDF文件(*.pdf)"));
    if (fileName.isEmpty())
        return;
    const RoomStatePrintLayout layout(
        m_plan,
        RoomStatePrintLayout::Texts{printTitle(), session().SysInfo.UserName, Clock::now()});
    // Written beside the target first, so a failure leaves an older file as it was.
    const QString part = fileName + QStringLiteral(".part");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part);
    printer.setDocName(windowTitle());
    printer.setPageOrientation(layout.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    const int pages = layout.paint(printer);
    // The steps must pass in order: at least one page painted, no printer error, the .part file on
    // disk, any old target removed, then the rename. Because the expression stops at the first
    // failure, the old file is removed only after the new one is complete.
    const bool written =
        pages > 0 && printer.printerState() != QPrinter::Error && QFileInfo::exists(part) &&
        (!QFileInfo::exists(fileName) || QFile::remove(fileName)) && QFile::rename(part, fileName);
    if (!written) {
        // The partial file is removed on any failure, so no .part file is left behind beside the
        // target.
        QFile::remove(part);
        MsgInfo(this, QStringLiteral("信息导出失败!"));
        return;
    }
    ExportFileName::remember(fileName);
    MsgInfo(this, QStringLiteral("数据已输出至") + fileName);
}

void TfrmFT::exportExcel()
{
    const QString fileName =
        askExportFile(QStringLiteral("导出Excel"), QStringLiteral("xlsx"),
                      QStringLiteral("Excel文件(*.xlsx)"), QStringLiteral("xls"));
    if (fileName.isEmpty())
        return;
    // The wait cursor covers only the write and is restored before either message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = RoomStateExcelExport(m_plan, printTitle()).write(fileName);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        MsgInfo(this, QStringLiteral("信息导出失败!\n") + error);
        return;
    }
    ExportFileName::remember(fileName);
    MsgInfo(this, QStringLiteral("数据已输出至") + fileName);
}

}  // namespace tavi

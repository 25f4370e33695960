/*
 * Runs the report centre window: a tab bar of fixed and category tabs over a grid of reports, with
 * a search box and a column of action buttons. Each tab carries a tag in its data: 0 for all
 * reports, -1 for favourites, otherwise a category id. fillList reads that tab's reports into
 * m_tabReports, and showMatching filters them by the search text into m_reports, which the grid
 * rows mirror index for index. Export, import and adding an imported package run on a
 * BackgroundQuery through runBeside, which disables the window's children until the follow-up
 * runs. The active tab and window size are kept in OperatorMemory on close and applied on the
 * first show.
 */
#include "ReportFrm.h"

#include "LBFrm.h"
#include "services/BackgroundQuery.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/UiPlatform.h"
#include "services/report/OperatorMemory.h"
#include "services/report/ReportPackage.h"
#include "services/report/ReportPackageSummary.h"
#include "services/report/ReportStore.h"
#include "ui/WindowRegistry.h"
#include "ui/WindowSize.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace tavi {

namespace {

const QString kCaption = QStringLiteral("报表中心");
// This warning is shown when adding or importing is attempted while no category tab is active.
const QString kChooseCategory = QStringLiteral("请选选择类别");
const QString kPackageFilter = QStringLiteral("报表文件(*.QVP)");
// This key and kSizeMemory name the values kept in OperatorMemory for each operator.
const QString kTabMemory = QStringLiteral("tab");
const QString kSizeMemory = QStringLiteral("centreSize");

}  // namespace

TfrmReport::TfrmReport(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("自定义报表"));
    // Opens at its designed size; the operator may resize or maximise it, and finds it so again.
    resize(668, 445);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *left = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("查找："), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("报表名称或编号"));
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    left->addLayout(searchRow);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("rzPage"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setFixedHeight(25);
    left->addWidget(m_tabs);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("报表编号"), QStringLiteral("报表名称")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 100);
    m_grid->setColumnWidth(1, 375);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(m_grid, 1);

    auto *buttons = new QVBoxLayout;
    // run makes one slot per mode, so preview and test share runReport and differ only in
    // testMode.
    const auto run = [this](bool test) { return [this, test] { runReport(test); }; };
    connect(addButton(QStringLiteral("btnView"), QStringLiteral("预览(&V)")), &QPushButton::clicked,
            this, run(false));
    m_btnSetFav = addButton(QStringLiteral("btnSetFav"), QStringLiteral("设为常用报表"));
    connect(m_btnSetFav, &QPushButton::clicked, this, &TfrmReport::btnSetFavClick);
    connect(addButton(QStringLiteral("btnTest"), QStringLiteral("测试报表")), &QPushButton::clicked,
            this, run(true));
    connect(addButton(QStringLiteral("btnAdd"), QStringLiteral("添加报表(&A)")),
            &QPushButton::clicked, this, &TfrmReport::btnAddClick);
    connect(addButton(QStringLiteral("btnEdit"), QStringLiteral("修改报表(&E)")),
            &QPushButton::clicked, this, &TfrmReport::btnEditClick);
    connect(addButton(QStringLiteral("btnDel"), QStringLiteral("删除报表(&D)")),
            &QPushButton::clicked, this, &TfrmReport::btnDelClick);
    connect(addButton(QStringLiteral("btnLB"), QStringLiteral("分类管理(&S)")),
            &QPushButton::clicked, this, &TfrmReport::btnLBClick);
    connect(addButton(QStringLiteral("btnExport"), QStringLiteral("导出报表(&E)")),
            &QPushButton::clicked, this, &TfrmReport::btnExportClick);
    connect(addButton(QStringLiteral("btnImport"), QStringLiteral("导入报表(&I)")),
            &QPushButton::clicked, this, &TfrmReport::btnImportClick);
    connect(addButton(QStringLiteral("btnExit"), QStringLiteral("退出(&X)")), &QPushButton::clicked,
            this, &QDialog::reject);
    // Every push button made above goes into the right-hand column.
    for (QPushButton *b : findChildren<QPushButton *>())
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addLayout(left, 1);
    main->addLayout(buttons);

    // Enter runs the current report wherever the focus is.
    findChild<QPushButton *>(QStringLiteral("btnView"))->setDefault(true);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { runReport(false); });
    // A tab change rereads that tab's reports; tabChanged ignores the changes buildTabs itself
    // causes.
    connect(m_tabs, &QTabBar::currentChanged, this, &TfrmReport::tabChanged);
    // A keystroke filters what the list holds; the tables are read when the tab changes.
    connect(m_search, &QLineEdit::textChanged, this, [this] { showMatching(); });
}

QPushButton *TfrmReport::addButton(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    // With auto-default off, btnView stays the only button Enter triggers.
    b->setAutoDefault(false);
    b->setFixedSize(110, 30);
    return b;
}

void TfrmReport::showEvent(QShowEvent *event)
{
    // Only the first show sets up the view; later shows keep the tab, search and cursor as they
    // were.
    if (!m_shown) {
        m_shown = true;
        // Without a data module there is no operator memory to read, and the designed size stays.
        if (session().dm)
            WindowSize::apply(this, OperatorMemory(session()).value(kSizeMemory));
        setWindowTitle(kCaption);
        session().MsgTitle = kCaption;
        buildTabs();
        // A remembered tag whose tab no longer exists, such as a deleted category, finds no tab;
        // the list is then filled for the current tab.
        if (!selectTag(rememberedTag()))
            fillList();
    }
    TfrmBase::showEvent(event);
}

int TfrmReport::activeTag() const
{
    const int i = m_tabs->currentIndex();
    // Before any tab exists the index is -1, which counts as tag 0, the all-reports tab.
    return i < 0 ? 0 : m_tabs->tabData(i).toInt();
}

bool TfrmReport::selectTag(int tag)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toInt() == tag) {
            // Setting the index that is already current emits no currentChanged, so the list is
            // refilled here directly.
            if (m_tabs->currentIndex() == i)
                fillList();
            else
                m_tabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void TfrmReport::buildTabs()
{
    const int active = activeTag();
    // Removing and adding tabs emits currentChanged; m_building makes tabChanged ignore each of
    // those.
    m_building = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    m_tabs->setTabData(m_tabs->addTab(QStringLiteral("全部报表")), 0);
    m_tabs->setTabData(m_tabs->addTab(QStringLiteral("常用报表")), -1);
    for (const ReportCategory &c : ReportStore(session()).categories())
        m_tabs->setTabData(m_tabs->addTab(c.name), c.id);
    m_tabs->setCurrentIndex(0);
    m_building = false;
    // The tab active before the rebuild is reselected by tag. If its category was deleted, the
    // all-reports tab stays current and is filled here.
    if (!selectTag(active))
        fillList();
}

void TfrmReport::tabChanged()
{
    if (m_building)
        return;
    fillList();
}

TfrmReport::~TfrmReport() = default;

void TfrmReport::done(int result)
{
    // Closing while work runs only asks the work to stop; the window stays open and the work's
    // follow-up still runs.
    if (isBusy()) {
        m_work->cancel();
        return;
    }
    if (m_shown)
        rememberView();
    TfrmBase::done(result);
}

// A convenience: under another program's lock it is skipped rather than waited for.
void TfrmReport::rememberView()
{
    OperatorMemory(session()).setValues(
        {{kTabMemory, QString::number(activeTag())}, {kSizeMemory, WindowSize::text(this)}});
}

int TfrmReport::rememberedTag() const
{
    return OperatorMemory(session()).value(kTabMemory).toInt();
}

void TfrmReport::fillList(int keepReportId)
{
    const int tag = activeTag();
    // Tag -1 is the favourites tab, where the button removes a favourite instead of adding one.
    m_favTag = tag == -1 ? 1 : 0;
    m_btnSetFav->setText(m_favTag == 1 ? QStringLiteral("取消常用报表")
                                       : QStringLiteral("设为常用报表"));
    m_tabReports = ReportStore(session()).reports(tag, nullptr);
    showMatching(keepReportId);
}

void TfrmReport::showMatching(int keepReportId)
{
    const int row = m_grid->currentRow();
    // Id 0 means "keep whatever report is current", so a keystroke in the search box keeps the
    // cursor on the same report where it still matches.
    if (keepReportId == 0) {
        if (const ReportDefinition *r = currentReport())
            keepReportId = r->id;
    }
    m_reports = ReportStore::matching(m_tabReports, m_search->text());

    // Dropping to zero rows first discards every old item before the grid is resized for the new
    // list.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_reports.size()));
    int current = -1;
    for (int i = 0; i < m_reports.size(); ++i) {
        const ReportDefinition &r = m_reports[i];
        for (int c = 0; c < 2; ++c) {
            auto *item = new QTableWidgetItem(c == 0 ? r.bh : r.title);
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(i, c, item);
        }
        if (r.id == keepReportId)
            current = i;
    }
    if (m_reports.isEmpty())
        return;
    // A report that left the list hands the cursor to its neighbour.
    if (current < 0)
        current = std::clamp(row, 0, int(m_reports.size()) - 1);
    m_grid->setCurrentCell(current, 0);
}

const ReportDefinition *TfrmReport::currentReport() const
{
    const int row = m_grid->currentRow();
    // A row outside m_reports, including -1 for none, gives no report.
    return row >= 0 && row < m_reports.size() ? &m_reports[row] : nullptr;
}

void TfrmReport::runReport(bool testMode)
{
    const ReportDefinition *report = currentReport();
    if (!report)
        return;
    // The report window is registered from outside this file and may be absent.
    if (!WindowRegistry::runner()) {
        MsgInfo(this, QStringLiteral("此版本没有报表窗口。"));
        return;
    }
    WindowRegistry::runner()({report->id, QString(), QString(), testMode});
}

void TfrmReport::btnSetFavClick()
{
    const ReportDefinition *report = currentReport();
    if (!report)
        return;
    const int id = report->id;
    QString error;
    // m_favTag 0 means this tab offers "set favourite"; 1 means it offers "remove favourite".
    if (m_favTag == 0) {
        if (!MsgAsk(this, QStringLiteral("您确定要将[") + report->title +
                              QStringLiteral("]设为常用报表吗？")))
            return;
        if (!ReportStore(session()).setFavourite(id, true, &error)) {
            MsgError(this, QStringLiteral("常用报表没有设置。"), error);
            return;
        }
        // Only the in-window copy of this row is marked; the list is not reread.
        m_reports[m_grid->currentRow()].favourite = true;
        MsgInfo(this, QStringLiteral("设为常用报表成功"));
        return;
    }
    if (!MsgAsk(this,
                QStringLiteral("您确定要取消常用报表[") + report->title + QStringLiteral("]吗？")))
        return;
    if (!ReportStore(session()).setFavourite(id, false, &error))
        MsgError(this, QStringLiteral("常用报表没有取消。"), error);
    // The favourites tab is reread, also after a failure, so a removed report leaves the list.
    fillList();
}

void TfrmReport::btnAddClick()
{
    // Tags 0 and -1 belong to the fixed tabs, which are not categories.
    if (activeTag() <= 0) {
        MsgWarning(this, kChooseCategory);
        return;
    }
    if (!WindowRegistry::wizard()) {
        MsgInfo(this, QStringLiteral("此版本没有报表向导。"));
        return;
    }
    // Id 0 asks the wizard for a new report, and the current tab's caption names its category.
    showSaved(WindowRegistry::wizard()({0, m_tabs->tabText(m_tabs->currentIndex())}));
}

void TfrmReport::showSaved(const WizardOutcome &outcome)
{
    if (outcome.modalResult != QDialog::Accepted)
        return;
    // A report saved into another category is shown on that category's tab.
    const int tag = activeTag();
    // On a category tab, a saved report whose category differs moves the view to that category's
    // tab. Example: a report saved from tab 3 into category 5 selects tab 5, then gets the cursor
    // there.
    if (tag > 0 && outcome.reportId > 0) {
        const ReportDefinition saved = ReportStore(session()).load(outcome.reportId);
        if (saved.found && saved.category != tag)
            selectTag(saved.category);
    }
    // The saved report's id takes the cursor whether or not the tab changed.
    fillList(outcome.reportId);
}

void TfrmReport::btnEditClick()
{
    const ReportDefinition *report = currentReport();
    if (!report)
        return;
    if (!WindowRegistry::wizard()) {
        MsgInfo(this, QStringLiteral("此版本没有报表向导。"));
        return;
    }
    showSaved(WindowRegistry::wizard()({report->id, QString()}));
}

void TfrmReport::btnDelClick()
{
    const ReportDefinition *report = currentReport();
    if (!report || !MsgAsk(this, QStringLiteral("您确定要删除报表“%1”吗？").arg(report->title)))
        return;
    QString error;
    if (!ReportStore(session()).remove(report->id, &error)) {
        MsgError(this, QStringLiteral("删除报表时出错，报表没有删除。"), error);
        return;
    }
    // -1 stops showMatching from keeping the deleted report's id, so the old row index is clamped:
    // deleting the last of 5 rows at row 4 leaves the cursor on row 3.
    fillList(-1);
}

void TfrmReport::btnLBClick()
{
    TfrmLB categories(this);
    UiPlatform::instance().execModal(categories);
    // Tabs are rebuilt only when the category dialog reports a change; buildTabs keeps the active
    // tab if it still exists.
    if (categories.categoriesChanged())
        buildTabs();
}

void TfrmReport::btnExportClick()
{
    const ReportDefinition *report = currentReport();
    if (!report)
        return;
    const QString chosen = UiPlatform::instance().saveFileName(
        this, QStringLiteral("导出报表"), report->title + QStringLiteral(".QVP"), kPackageFilter);
    if (chosen.isEmpty())
        return;
    QString file = chosen;
    // A name without a suffix gets ".QVP": "daily" becomes "daily.QVP", while "daily.txt" is kept
    // as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".QVP");
    const bool replace = QFileInfo::exists(file);
    if (replace && !MsgAsk(this, QStringLiteral("文件[") + QDir::toNativeSeparators(file) +
                                     QStringLiteral("]已存在，您需要覆盖该文件吗？")))
        return;
    // A replaced file goes only when the new one is whole.
    const QString written =
        replace ? file + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid()) : file;
    QFile::remove(written);
    // The error text is shared by the work and the follow-up, which run at different times.
    auto error = std::make_shared<QString>();
    runBeside(
        [error, written, file, replace, id = report->id] {
            // A failed export leaves its reason in error, and the rename is never tried.
            if (!ReportPackage::exportReport(ReportStore(session()), id, written, error.get()))
                return;
            // rename replaces the target in one step. If it fails, the side file is removed and
            // the old file stays.
            if (replace && std::rename(QFile::encodeName(written).constData(),
                                       QFile::encodeName(file).constData()) != 0) {
                QFile::remove(written);
                *error = QStringLiteral("文件[") + QDir::toNativeSeparators(file) +
                         QStringLiteral("]无法覆盖。");
            }
        },
        [this, error, written] {
            // A work error or cancellation removes whatever was written and replaces the error
            // text.
            if (!m_work->error().isEmpty() || m_work->wasCancelled()) {
                QFile::remove(written);
                *error = m_work->wasCancelled() ? QStringLiteral("导出已取消。") : m_work->error();
            }
            if (!error->isEmpty())
                MsgError(this, QStringLiteral("报表没有导出。"), *error);
            else
                MsgInfo(this, QStringLiteral("导出报表数据成功"));
        });
}

void TfrmReport::btnImportClick()
{
    const int category = activeTag();
    if (category <= 0) {
        MsgWarning(this, kChooseCategory);
        return;
    }
    const QString file = UiPlatform::instance().openFileName(this, QStringLiteral("导入报表"),
                                                             QString(), kPackageFilter);
    if (file.isEmpty())
        return;
    // The file is read beside the window: a large or slow one is bounded, but not instant.
    struct Read
    {
        ReportDefinitionRows rows;
        QString error;
        bool ok = false;
    };
    auto read = std::make_shared<Read>();
    runBeside(
        [read, file, dbType = ReportStore(session()).dbType()] {
            read->ok = ReportPackage::read(file, dbType, &read->rows, &read->error);
        },
        [this, read, category] {
            // A failed read reports the reader's reason; a read that passed but whose work
            // reported an error shows the work's error.
            if (!read->ok || !m_work->error().isEmpty()) {
                MsgError(this, QStringLiteral("报表没有导入。"),
                         read->ok ? m_work->error() : read->error);
                return;
            }
            // The confirmation and the store happen back on the window's thread, with the category
            // captured when import began.
            addImported(std::move(read->rows), category);
        });
}

void TfrmReport::addImported(ReportDefinitionRows rows, int category)
{
    // The operator sees the package summary first; declining stops the import before anything is
    // stored.
    if (!MsgAsk(this, ReportPackageSummary::text(rows)))
        return;
    ReportStore store(session());
    // The host opens a report by its title: two of one title would leave one unreachable.
    int replaceId = 0;
    const ReportDefinition same = store.findByTitle(rows.report.title);
    if (same.found) {
        const QString other = store.unusedTitle(rows.report.title);
        // "Yes" imports under the unused title; "No" moves on to offering replacement; declining
        // that too cancels the import.
        if (MsgAsk(this, QStringLiteral("已有名为“%1”的报表，主程序按标题只能打开其中一个。\n"
                                        "导入为“%2”吗？\n（选“否”可以改为替换原有的报表）")
                             .arg(rows.report.title, other))) {
            rows.report.title = other;
        } else if (MsgAsk(this, QStringLiteral("用导入的报表替换原有的“%1”吗？\n"
                                               "原有报表的设置将被导入的设置代替。")
                                    .arg(rows.report.title))) {
            // A nonzero replaceId makes add overwrite that report instead of adding another.
            replaceId = same.id;
        } else {
            return;
        }
    }
    struct Added
    {
        QString error;
        int newId = 0;
        bool ok = false;
    };
    auto added = std::make_shared<Added>();
    runBeside(
        [added, rows = std::move(rows), category, replaceId]() mutable {
            ReportStore host(session());
            added->ok = ReportPackage::add(std::move(rows), host, category, &added->newId,
                                           &added->error, replaceId);
        },
        [this, added] {
            // A cancellation shows its own text; a work error shows the work's message; otherwise
            // add's own reason is shown.
            if (!added->ok || !m_work->error().isEmpty()) {
                MsgError(this, QStringLiteral("报表没有导入。"),
                         m_work->wasCancelled() ? QStringLiteral("导入已取消。")
                         : added->ok            ? m_work->error()
                                                : added->error);
                return;
            }
            // The imported report takes the cursor on the current tab.
            fillList(added->newId);
            MsgInfo(this, QStringLiteral("导入报表成功"));
        });
}

bool TfrmReport::isBusy() const
{
    return m_work && m_work->isRunning();
}

void TfrmReport::runBeside(std::function<void()> work, std::function<void()> then)
{
    // When work is running or there is no data module, nothing starts and the follow-up is dropped
    // without running.
    if (isBusy() || !session().dm)
        return;
    // The worker is made once and its finished handler is connected once; later runs reuse both.
    if (!m_work) {
        m_work = std::make_unique<BackgroundQuery>(session().dm->adoConn);
        connect(m_work.get(), &BackgroundQuery::finished, this, [this] {
            // QPointer skips widgets deleted meanwhile; exchange empties the list, so the next run
            // records afresh.
            for (const QPointer<QWidget> &w : std::exchange(m_disabledForWork, {})) {
                if (w)
                    w->setEnabled(true);
            }
            unsetCursor();
            // The follow-up is taken out before it runs, so it runs once, and a runBeside called
            // from inside it can store its own.
            if (auto next = std::exchange(m_afterWork, {}))
                next();
        });
    }
    // Nothing else may use the connection meanwhile.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Only widgets enabled now are recorded, so ones already disabled stay disabled after the
        // work.
        if (w->isEnabled()) {
            m_disabledForWork.emplace_back(w);
            w->setEnabled(false);
        }
    }
    setCursor(Qt::BusyCursor);
    // The follow-up is stored before the work starts, so finished always finds it.
    m_afterWork = std::move(then);
    m_work->start(std::move(work));
}

}  // namespace tavi

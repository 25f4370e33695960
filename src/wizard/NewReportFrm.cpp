/*
 * Runs the report wizard as five stacked pages: report identity, statement and parameters; shown
 * fields and grouping; the column grid; edit fields; and the edit-field grid. prepare() fills the
 * wizard from ReportStore for an existing report, or leaves it blank for a new one. Next and
 * Finish go through checkPage, then leavePage (which builds the following page from the last
 * statement test), then save. A single BackgroundQuery worker serves both the schema read and
 * statement tests, told apart by m_readingSchema; a test asked for during the read is queued until
 * schemaEnded. m_pageStates snapshots each page as it is built, so closing without acceptance can
 * ask about changes.
 */
#include "NewReportFrm.h"

#include "EditFieldFrm.h"
#include "GridCells.h"
#include "ParamList.h"
#include "ReportCSFrm.h"
#include "services/BackgroundQuery.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/UiPlatform.h"
#include "services/report/CommandLineValues.h"
#include "services/report/ListValues.h"
#include "services/report/OperatorMemory.h"
#include "services/report/QueryComposer.h"
#include "services/report/ReportStore.h"
#include "services/report/WizardRules.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tavi {

namespace {

const QString kNoGrouping = QStringLiteral("不使用分组");
const QString kNone = QStringLiteral("无");
const QString kDetail = QStringLiteral("[明细表]");
const QString kNextCaption = QStringLiteral("下一步(&N)");
const QString kDoneCaption = QStringLiteral("完成(&N)");
// Key under which the operator's window size is kept in OperatorMemory.
const QString kSizeMemory = QStringLiteral("wizardSize");
const QString kStatementFailed = QStringLiteral("Sql语句错误，数据库不能执行这条语句：");

// Texts come back in list order, which is the order the grids receive before sortGridRows.
QStringList tickedItems(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    }
    return out;
}

QListWidgetItem *addCheckItem(QListWidget *list, const QString &text, bool ticked)
{
    auto *item = new QListWidgetItem(text, list);
    // Items become checkable here; pageState, tickedItems and tickAll all read or set the check
    // state of every item.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

}  // namespace

TfrmNewReport::TfrmNewReport(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmNewReport"));
    setWindowTitle(QStringLiteral("新建报表"));
    // Opens at its designed size; the operator may resize or maximise it, and finds it so again.
    resize(576, 412);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // The page order must match the Page enum, since page() casts the stack index straight to
    // Page.
    m_nb = new QStackedWidget(this);
    m_nb->setObjectName(QStringLiteral("nb"));
    m_nb->addWidget(buildReportPage());
    m_nb->addWidget(buildFieldsPage());
    m_nb->addWidget(buildFieldGridPage());
    m_nb->addWidget(buildEditFieldsPage());
    m_nb->addWidget(buildEditFieldGridPage());

    m_prior = dialogButton(QStringLiteral("上一步(&P)"), "btnPrior");
    m_next = dialogButton(kNextCaption, "btnNext");
    m_finish = dialogButton(QStringLiteral("完成(&C)"), "btnFinish");
    auto *cancel = dialogButton(QStringLiteral("取消(&C)"), "btnCancel");
    // A statement test that takes long says so here and can be stopped.
    m_testState = new QLabel(this);
    m_testState->setObjectName(QStringLiteral("lblTestState"));
    m_stopTest = dialogButton(QStringLiteral("停止测试"), "btnStopTest");
    // The button stays hidden until showTestProgress finds that a test has run for 300 ms.
    m_stopTest->hide();
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_testState);
    bar->addWidget(m_stopTest);
    bar->addStretch(1);
    bar->addWidget(m_prior);
    bar->addWidget(m_next);
    bar->addWidget(m_finish);
    bar->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(m_nb, 1);
    main->addLayout(bar);

    connect(m_prior, &QPushButton::clicked, this, &TfrmNewReport::btnPriorClick);
    connect(m_next, &QPushButton::clicked, this, &TfrmNewReport::btnNextClick);
    connect(m_finish, &QPushButton::clicked, this, &TfrmNewReport::btnFinishClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_stopTest, &QPushButton::clicked, this, &TfrmNewReport::cancelTest);
    // A 100 ms tick lets showTestProgress update the elapsed seconds while a test runs.
    m_testTicker.setInterval(100);
    connect(&m_testTicker, &QTimer::timeout, this, &TfrmNewReport::showTestProgress);
}

TfrmNewReport::~TfrmNewReport()
{
    // The worker writes into this window: it stops first.
    m_testQuery.reset();
}

bool TfrmNewReport::prepare(const WizardRequest &request, QString *error)
{
    // Report id 0 marks a new definition; any other id is loaded from the store.
    m_isNew = request.reportId == 0;
    m_reportId = request.reportId;
    // A new definition has nothing to finish early: the bar reads 上一步, 下一步, 取消.
    m_finish->setVisible(!m_isNew);
    showPage(PageReport);

    ReportStore store(session());
    m_category->clear();
    for (const ReportCategory &c : store.categories())
        m_category->addItem(c.name);
    // An unknown category name leaves the box without a current entry.
    m_category->setCurrentIndex(m_category->findText(request.categoryName));
    // Fills the detail or added-report list for the checked type before anything reads it.
    typeChanged();
    if (m_isNew) {
        // A new report's first snapshot is taken of its blank page, so any typing counts as a
        // change.
        m_pageStates[PageReport] = pageState(PageReport);
        loadSchema();
        return true;
    }

    QString readError;
    m_stored = store.loadRows(m_reportId, &readError);
    // Both a read error and a missing report make prepare fail; the read error text is used when
    // there is one.
    if (!readError.isEmpty() || !m_stored.report.found) {
        *error = readError.isEmpty() ? QStringLiteral("找不到报表相关配置！") : readError;
        return false;
    }
    loadDefinition();
    loadSchema();
    return true;
}

void TfrmNewReport::loadDefinition()
{
    const ReportDefinition &d = m_stored.report;
    m_params->clear();
    for (const ReportParam &p : m_stored.params)
        ParamList::write(new QTreeWidgetItem(m_params), p, true);
    m_title->setText(d.title);
    m_bh->setText(d.bh);
    m_category->setCurrentIndex(
        m_category->findText(ReportStore(session()).categoryName(d.category)));
    m_sql->setPlainText(d.sql);
    m_storedGroupField = d.groupField;
    const QString flags = d.flags;
    // Option i is ticked when flags contains "," followed by i+1; for example ",1,3" ticks options
    // 0 and 2.
    for (int i = 0; i < 4; ++i)
        m_options[i]->setChecked(flags.contains(QStringLiteral(",%1").arg(i + 1)));
    // Type codes outside 1..3 fall back to type 0.
    const int type = d.typeCode >= 1 && d.typeCode <= 3 ? d.typeCode : 0;
    m_types[type]->setChecked(true);
    // Called again after the type radio is set, so the matching report list is filled before the
    // stored name is looked up in it.
    typeChanged();
    if (type == 2)
        m_addReport->setCurrentIndex(m_addReport->findText(d.addReportName));
    else if (type == 1)
        m_detailReport->setCurrentIndex(m_detailReport->findText(d.mxReportName));
    else if (type == 3)
        m_template->setText(d.mxReportName);
    // A silent test fills m_test, the preview and the column names that the later pages build
    // from.
    testStatement(false);
    m_storedShownFields.clear();
    for (const ReportColumnDef &c : m_stored.columns)
        m_storedShownFields << c.field;
    m_storedEditFields.clear();
    for (const ReportEditField &f : m_stored.editFields)
        m_storedEditFields << f.field;
    // The conditions and the move buttons are brought in line with the parameters just loaded.
    refreshConditions();
    paramSelectionChanged();
    // The report page snapshot is taken last, once every widget holds the stored values.
    m_pageStates[PageReport] = pageState(PageReport);
}

// Flattens the widgets a page owns into one string, so isModified can compare it with the snapshot
// taken when the page was built.
QString TfrmNewReport::pageState(Page page) const
{
    QStringList state;
    const auto ticks = [&state](const QListWidget *list) {
        for (int i = 0; i < list->count(); ++i)
            state << list->item(i)->text() + QString::number(list->item(i)->checkState());
    };
    const auto cells = [&state](const QTableWidget *grid) {
        for (const QStringList &row : GridCells::rows(grid))
            state << row;
    };
    switch (page) {
    case PageReport:
        state << QString::number(reportType()) << m_title->text() << m_bh->text()
              << m_category->currentText() << m_sql->toPlainText() << m_addReport->currentText()
              << m_template->text();
        for (QCheckBox *option : m_options)
            state << QString::number(option->isChecked());
        // Only these six parameter fields are compared, so a change to any other ReportParam
        // member does not mark the page changed.
        for (const ReportParam &p : params())
            state << p.csValue << p.csName << p.cslx << p.csDefault << p.csList << p.csSql;
        break;
    case PageFields:
        ticks(m_fields);
        state << m_groupField->currentText();
        break;
    case PageFieldGrid:
        cells(m_fieldGrid);
        break;
    case PageEditFields:
        ticks(m_editFields);
        state << m_detailReport->currentText();
        break;
    case PageEditFieldGrid:
        cells(m_editFieldGrid);
        break;
    }
    // Unit separators keep "ab"+"c" apart from "a"+"bc".
    return state.join(QChar(0x1F));
}

bool TfrmNewReport::isModified() const
{
    // Only pages that have been built have a snapshot, so a page never visited never counts as
    // changed.
    for (auto it = m_pageStates.begin(); it != m_pageStates.end(); ++it) {
        if (pageState(it.key()) != it.value())
            return true;
    }
    return false;
}

void TfrmNewReport::showEvent(QShowEvent *event)
{
    // The stored size is applied once, on the first show that has a data module; m_sized also
    // decides whether done() writes the size back.
    if (!m_sized && session().dm) {
        m_sized = true;
        WindowSize::apply(this, OperatorMemory(session()).value(kSizeMemory));
    }
    TfrmBase::showEvent(event);
}

TfrmNewReport::Page TfrmNewReport::page() const
{
    return Page(m_nb->currentIndex());
}

void TfrmNewReport::showPage(Page page)
{
    m_nb->setCurrentIndex(page);
    m_prior->setEnabled(page != PageReport);
}

int TfrmNewReport::reportType() const
{
    // Returns the index of the first checked type radio, or 0 when none is checked.
    for (int i = 0; i < 4; ++i) {
        if (m_types[i]->isChecked())
            return i;
    }
    return 0;
}

void TfrmNewReport::typeChanged()
{
    const int type = reportType();
    m_addReportLabel->setVisible(type == 2);
    m_addReport->setVisible(type == 2);
    m_templateLabel->setVisible(type == 3);
    m_template->setVisible(type == 3);
    // Only types 1 and 2 have a report list to refill; types 0 and 3 stop after setting
    // visibility.
    if (type != 1 && type != 2)
        return;
    QComboBox *list = type == 1 ? m_detailReport : m_addReport;
    list->clear();
    // kNone takes index 0, which is why other code treats only an index above 0 as a chosen detail
    // report.
    list->addItem(kNone);
    list->addItems(ReportStore(session()).reportTitles(1));
    // No entry is selected after a refill; loadDefinition then selects the stored name.
    list->setCurrentIndex(-1);
}

QList<ReportParam> TfrmNewReport::params() const
{
    return ParamList::params(m_params);
}

// Starts a statement test on the worker unless a test is already running or there is no data
// module. loud decides whether the verdict is shown in a message, and then runs after a test that
// finishes uncancelled.
void TfrmNewReport::testStatement(bool loud, std::function<void()> then)
{
    if (isTesting() || !session().dm)
        return;
    // While the schema is being read the worker is busy, so the request is kept for schemaEnded to
    // start; a later request overwrites an earlier queued one.
    if (m_readingSchema) {
        m_testQueued = true;
        m_queuedLoud = loud;
        m_afterTest = std::move(then);
        setTestButtonsEnabled(false);
        return;
    }
    QStringList unassigned;
    // Builds runnable text from the statement and the parameters' placeholders, and collects in
    // unassigned the names no parameter fills.
    const QString sql =
        WizardRules::testStatementText(m_sql->toPlainText(), ParamList::placeholders(m_params),
                                       session().dm->adoConn.dialect(), &unassigned);
    // These values are kept apart from m_unassigned and m_loudTest's verdict until the test ends,
    // so a cancelled test leaves the last verdict intact.
    m_pendingUnassigned = unassigned;
    m_loudTest = loud;
    m_afterTest = std::move(then);
    if (!m_testQuery) {
        m_testQuery = std::make_unique<BackgroundQuery>(session().dm->adoConn);
        connect(m_testQuery.get(), &BackgroundQuery::finished, this, &TfrmNewReport::testEnded);
    }
    setTestButtonsEnabled(false);
    m_testState->clear();
    Session *s = &session();
    // Cleared before the start so that isTesting reports this run as a test.
    m_readingSchema = false;
    m_testQuery->start([this, s, sql] { m_pendingTest = StatementTest::run(*s, sql); });
    m_testTicker.start();
}

// The walk and a second test wait for the running one.
void TfrmNewReport::setTestButtonsEnabled(bool enabled)
{
    // The first page has nothing before it, test or no test.
    m_prior->setEnabled(enabled && page() != PageReport);
    m_next->setEnabled(enabled);
    m_finish->setEnabled(enabled);
    // The test button is found by object name, so this works whichever page holds it, and does
    // nothing if there is none.
    if (auto *test = findChild<QPushButton *>(QStringLiteral("btnTest")))
        test->setEnabled(enabled);
}

bool TfrmNewReport::isTesting() const
{
    // A running worker counts as a test only when it is not reading the schema; a queued test
    // counts even before it starts.
    return m_testQueued || (m_testQuery && m_testQuery->isRunning() && !m_readingSchema);
}

void TfrmNewReport::cancelTest()
{
    // A queued test never reached the worker, so cancelling it only clears the queue and reports
    // the end at once.
    if (m_testQueued) {
        m_testQueued = false;
        m_afterTest = {};
        setTestButtonsEnabled(true);
        m_testState->setText(QStringLiteral("测试已取消"));
        // testFinished is emitted on every path that ends a test, whether cancelled or completed.
        Q_EMIT testFinished();
    } else if (isTesting()) {
        m_testQuery->cancel();
    }
}

void TfrmNewReport::loadSchema()
{
    if (!session().dm)
        return;
    // With the worker busy, the read is only flagged; testEnded starts it once the test is over.
    if (m_testQuery && m_testQuery->isRunning()) {
        m_schemaWanted = true;
        return;
    }
    m_schemaWanted = false;
    if (!m_testQuery) {
        m_testQuery = std::make_unique<BackgroundQuery>(session().dm->adoConn);
        connect(m_testQuery.get(), &BackgroundQuery::finished, this, &TfrmNewReport::testEnded);
    }
    m_readingSchema = true;
    // The connection and type are taken here on the GUI thread, so the worker's lambda does not
    // call session() itself.
    db::Connection *connection = &session().dm->adoConn;
    const int dbType = session().SysInfo.DbType;
    m_testQuery->start(
        [this, connection, dbType] { m_pendingSchema = HostSchema::read(*connection, dbType); });
}

void TfrmNewReport::schemaEnded()
{
    m_readingSchema = false;
    m_schema->clear();
    // A failed read still shows a single row, whose tooltip carries the error.
    if (!m_testQuery->error().isEmpty()) {
        // Writing the statement goes on without the list; the reason is shown in its place.
        auto *item = new QTreeWidgetItem(m_schema, {QStringLiteral("（没有读到表）")});
        item->setToolTip(0, m_testQuery->error());
    }
    // exchange empties m_pendingSchema as it is walked, so the next read starts from nothing.
    for (const SchemaTable &t : std::exchange(m_pendingSchema, {})) {
        auto *table = new QTreeWidgetItem(m_schema, {t.shownName()});
        // A table row carries the name to insert in UserRole; the error row carries none, which
        // insertSchemaName uses to skip it.
        table->setData(0, Qt::UserRole, t.statementName());
        for (const QString &c : t.columns)
            new QTreeWidgetItem(table, {c});
    }
    // A test asked for during the read starts now, with its loudness and follow-up kept.
    if (m_testQueued) {
        m_testQueued = false;
        // The buttons are re-enabled only for a moment; testStatement disables them again as it
        // starts.
        setTestButtonsEnabled(true);
        testStatement(m_queuedLoud, std::exchange(m_afterTest, {}));
    }
}

void TfrmNewReport::insertSchemaName(QTreeWidgetItem *item)
{
    // The line telling that no table was read inserts nothing.
    if (!item || (!item->parent() && item->data(0, Qt::UserRole).isNull()))
        return;
    // A column row inserts its text quoted by HostSchema; a table row inserts the statement name
    // stored in UserRole.
    m_sql->insertPlainText(item->parent() ? HostSchema::quotedName(item->text(0))
                                          : item->data(0, Qt::UserRole).toString());
    m_sql->setFocus();
}

void TfrmNewReport::showTestProgress()
{
    // A quick test shows nothing, so typing on does not flicker.
    const qint64 elapsed = m_testQuery ? m_testQuery->elapsed() : 0;
    if (!isTesting() || elapsed < 300 || m_testQuery->wasCancelled())
        return;
    // Whole seconds are shown; for example 2500 ms reads 2.
    m_testState->setText(QStringLiteral("正在测试语句…已用时 %1 秒").arg(elapsed / 1000));
    m_stopTest->show();
}

void TfrmNewReport::testEnded()
{
    // The one finished signal serves both jobs, so a schema read is handed to schemaEnded.
    if (m_readingSchema) {
        schemaEnded();
        return;
    }
    m_testTicker.stop();
    m_stopTest->hide();
    m_testState->clear();
    setTestButtonsEnabled(true);
    // The follow-up is taken out before anything else runs, so it fires at most once; a cancelled
    // test drops it.
    std::function<void()> then = std::exchange(m_afterTest, {});
    if (m_testQuery->wasCancelled()) {
        m_testState->setText(QStringLiteral("测试已取消"));
        // A schema read asked for during the test starts only after the test ends.
        if (m_schemaWanted)
            loadSchema();
        Q_EMIT testFinished();
        return;
    }
    // Only now do the pending results replace m_test and m_unassigned, which checkPage and the
    // later pages read.
    m_test = std::move(m_pendingTest);
    m_unassigned = m_pendingUnassigned;
    showPreview();
    if (m_loudTest) {
        const QString missing = missingParameters();
        if (!m_test.passed())
            MsgError(this,
                     missing.isEmpty() ? kStatementFailed : missing + u'\n' + kStatementFailed,
                     m_test.error());
        else if (!missing.isEmpty())
            MsgWarning(this, QStringLiteral("Sql语句可以执行。\n") + missing);
        else
            MsgInfo(this, QStringLiteral("Sql语句正确"));
    }
    // then may be btnNextClick or btnFinishClick re-entered with m_testFresh set.
    if (then)
        then();
    if (m_schemaWanted)
        loadSchema();
    Q_EMIT testFinished();
}

QString TfrmNewReport::missingParameters() const
{
    if (m_unassigned.isEmpty())
        return QString();
    // The names are joined with "、"; for example names a and b read "a、b".
    const QString list = m_unassigned.join(u'、');
    return QStringLiteral(
               "语句中的%1还没有对应的查询参数，测试时按不输入条件去掉了它；"
               "请添加查询参数%1，否则报表不能运行。\n")
        .arg(list);
}

void TfrmNewReport::done(int result)
{
    // Esc and 取消 stop a running test first; the wizard stays open.
    if (isTesting()) {
        cancelTest();
        return;
    }
    // Closing without acceptance asks for confirmation only when some built page differs from its
    // snapshot.
    if (result != Accepted && isModified() && !MsgAsk(this, QStringLiteral("放弃对报表的修改吗？")))
        return;
    // The schema may still be read beside the window, and its read would keep the size from
    // being written: it stops first.
    m_testQuery.reset();
    m_readingSchema = false;
    m_schemaWanted = false;
    // The size is written only if it was applied at show, so a window never shown with a data
    // module stores nothing.
    if (m_sized)
        OperatorMemory(session()).setValues({{kSizeMemory, WindowSize::text(this)}});
    TfrmBase::done(result);
}

void TfrmNewReport::showPreview()
{
    m_preview->clear();
    m_preview->setRowCount(0);
    // A failed test empties the grid and puts the error in the note.
    if (!m_test.passed()) {
        m_preview->setColumnCount(0);
        m_previewNote->setText(QStringLiteral("语句错误：") + m_test.error());
        return;
    }
    const QStringList names = m_test.columnNames();
    m_preview->setColumnCount(int(names.size()));
    m_preview->setHorizontalHeaderLabels(names);
    const auto &rows = m_test.previewRows();
    m_preview->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
    // For example, 100 rows with 20 previewed and 3 columns give rowCountText followed by
    // "，3列，显示前20行"; when every row is shown, the last part is left out.
    m_previewNote->setText(m_test.rowCountText() +
                           QStringLiteral("，%1列%2")
                               .arg(names.size())
                               .arg(m_test.rowCount() > rows.size()
                                        ? QStringLiteral("，显示前%1行").arg(rows.size())
                                        : QString()));
}

bool TfrmNewReport::checkPage(Page page, bool withTest)
{
    // Every refusal brings the page into view, warns, focuses the offending widget if there is
    // one, and returns false.
    const auto refuse = [this, page](const QString &text, QWidget *focus) {
        showPage(page);
        MsgWarning(this, text);
        if (focus)
            focus->setFocus();
        return false;
    };
    switch (page) {
    case PageReport:
        if (m_title->text().trimmed().isEmpty())
            return refuse(QStringLiteral("报表标题不能为空，请重新输入"), m_title);
        if (m_category->currentText().trimmed().isEmpty())
            return refuse(QStringLiteral("报表类别不能为空，请重新输入"), m_category);
        // titleIsFree asks the user and sets focus itself, so this returns without a second
        // message.
        if (!titleIsFree())
            return false;
        if (m_sql->toPlainText().trimmed().isEmpty())
            return refuse(QStringLiteral("SQL语句不能为空，请重新输入"), m_sql);
        // A placeholder may belong to only one parameter.
        if (const QString twice =
                WizardRules::duplicatePlaceholder(ParamList::placeholders(m_params));
            !twice.isEmpty())
            return refuse(
                QStringLiteral("查询参数%1重复：一个占位符只能属于一个参数，请删除或修改其中一个")
                    .arg(twice),
                m_params);
        // With withTest false the page is checked before any test has run; the test verdict is
        // checked on the second pass.
        if (withTest && !m_test.passed())
            return refuse(
                QStringLiteral("Sql语句不正确，请确认\n") + missingParameters() + m_test.error(),
                m_sql);
        // A statement that runs but leaves placeholders without a parameter is still refused.
        if (withTest && !m_unassigned.isEmpty())
            return refuse(missingParameters().trimmed(), m_params);
        return true;
    case PageFields:
        if (tickedItems(m_fields).isEmpty())
            return refuse(QStringLiteral("请至少选择一个字段"), nullptr);
        return true;
    case PageFieldGrid:
        for (int r = 0; r < m_fieldGrid->rowCount(); ++r) {
            // The message numbers rows from 1, while setCurrentCell takes the 0-based row.
            const QString n = QString::number(r + 1);
            if (GridCells::text(m_fieldGrid, r, 1).isEmpty()) {
                m_fieldGrid->setCurrentCell(r, 1);
                return refuse(QStringLiteral("第") + n + QStringLiteral("行字段名称不能为空"),
                              m_fieldGrid);
            }
            // The width in column 2 must be a whole number as WizardRules judges it.
            if (!WizardRules::isWholeNumber(GridCells::text(m_fieldGrid, r, 2))) {
                m_fieldGrid->setCurrentCell(r, 2);
                return refuse(QStringLiteral("第") + n + QStringLiteral("行宽度不正确"),
                              m_fieldGrid);
            }
        }
        return true;
    // The edit-field pages have no checks of their own.
    default:
        return true;
    }
}

void TfrmNewReport::btnNextClick()
{
    if (isTesting())
        return;
    const Page current = page();
    // The report page is left only with a statement that passed a test run just now.
    if (current == PageReport && !m_testFresh) {
        // The cheap checks run first, so a missing title or an empty statement is refused before a
        // test starts.
        if (checkPage(current, false))
            testStatement(false, [this] {
                m_testFresh = true;
                btnNextClick();
                m_testFresh = false;
            });
        return;
    }
    if (!checkPage(current))
        return;
    // A save closes the wizard and a failure stays on the page, so only Moved advances.
    if (leavePage(current) != Left::Moved)
        return;
    // The last page has no page after it; leaving it saves.
    if (current < PageEditFieldGrid)
        showPage(Page(current + 1));
}

void TfrmNewReport::btnPriorClick()
{
    // Going back restores 下一步 on every call, since only leavePage switches the caption to 完成.
    m_next->setText(kNextCaption);
    if (page() == PageReport) {
        m_prior->setEnabled(false);
        return;
    }
    showPage(Page(page() - 1));
}

void TfrmNewReport::btnFinishClick()
{
    // Skipping the checks would store a definition whose statement does not run, with no
    // columns at all: the identity and the statement are checked first, and the grid in view.
    if (isTesting())
        return;
    if (!m_testFresh) {
        if (checkPage(PageReport, false))
            testStatement(false, [this] {
                m_testFresh = true;
                btnFinishClick();
                m_testFresh = false;
            });
        return;
    }
    if (!checkPage(PageReport))
        return;
    // The column grid is checked only when it is in view.
    if (page() == PageFieldGrid && !checkPage(PageFieldGrid))
        return;
    // Walks from the current page to the end, building each following page from stored values. The
    // walk stops at the first page that does not return Moved; for reports other than type 1 this
    // is the save at the column grid.
    for (int p = page(); p <= PageEditFieldGrid; ++p) {
        if (leavePage(Page(p)) != Left::Moved)
            return;
    }
}

TfrmNewReport::Left TfrmNewReport::leavePage(Page page)
{
    switch (page) {
    case PageReport:
        buildFieldList();
        // Each page's snapshot is taken right after the page is built, so changes made on it count
        // and the building itself does not.
        m_pageStates[PageFields] = pageState(PageFields);
        return Left::Moved;
    case PageFields:
        // Only type 1 goes on to the edit-field pages; the other types finish at the column grid.
        if (reportType() != 1)
            m_next->setText(kDoneCaption);
        buildColumnGrid();
        m_pageStates[PageFieldGrid] = pageState(PageFieldGrid);
        return Left::Moved;
    case PageFieldGrid:
        if (reportType() != 1)
            return save(false);
        buildEditFieldList();
        m_pageStates[PageEditFields] = pageState(PageEditFields);
        return Left::Moved;
    case PageEditFields:
        m_next->setText(kDoneCaption);
        buildEditFieldGrid();
        m_pageStates[PageEditFieldGrid] = pageState(PageEditFieldGrid);
        return Left::Moved;
    case PageEditFieldGrid:
        return save(true);
    }
    return Left::Moved;
}

void TfrmNewReport::buildFieldList()
{
    m_fields->clear();
    m_groupField->clear();
    m_groupField->addItem(kNoGrouping);
    const QList<ReportParam> list = params();
    const bool anyCross = std::any_of(list.begin(), list.end(),
                                      [](const ReportParam &p) { return p.isCrossTable(); });
    // Any cross-table parameter forces option 2 on, and with it the pseudo-columns at the top of
    // the list.
    if (anyCross)
        m_options[2]->setChecked(true);
    if (m_options[2]->isChecked()) {
        for (const QString &pseudo : WizardRules::crossTableColumns(list))
            addCheckItem(m_fields, pseudo, true);
    }
    for (const QString &name : m_test.columnNames()) {
        m_groupField->addItem(name);
        // A field is ticked when the stored definition shows it, so a new report starts with
        // nothing ticked.
        addCheckItem(m_fields, name, m_storedShownFields.contains(name));
    }
    // Without a stored group the list shows its first entry, which stores no group either.
    m_groupField->setCurrentIndex(
        m_storedGroupField.isEmpty() ? 0 : std::max(0, m_groupField->findText(m_storedGroupField)));
    // The choice is kept so that a rebuild after going back shows it again.
    m_storedGroupField = m_groupField->currentText();
    // The flags are fixed here, from the options as they stand when the report page is left.
    m_optionFlags = WizardRules::optionFlags(m_options[0]->isChecked(), m_options[1]->isChecked(),
                                             m_options[2]->isChecked(), m_options[3]->isChecked());
}

void TfrmNewReport::buildColumnGrid()
{
    const QString &yes = GridCells::yes();
    const QString &no = GridCells::no();
    ReportStore store(session());
    // A column keeps the title it had in this grid when nothing stored names one.
    const QHash<QString, QString> shownTitles = GridCells::titles(m_fieldGrid);
    const QStringList summed =
        WizardRules::summedColumns(m_sql->toPlainText(), session().dm->adoConn.dialect());
    QList<QStringList> rows;
    for (const QString &name : tickedItems(m_fields)) {
        // The store's title for the field comes first, then the title this grid showed before the
        // rebuild.
        QString title = store.storedFieldTitle(name);
        if (title.isEmpty())
            title = shownTitles.value(name);
        const db::ColumnInfo *column = m_test.column(name);
        // A fresh row has no total and the default sort id 9999.
        QStringList row{
            name,
            title,
            QString::number(store.storedFieldWidth(name)),
            WizardRules::defaultFormat(name, column ? std::optional(column->kind) : std::nullopt,
                                       summed.contains(name, Qt::CaseInsensitive)),
            no,
            QStringLiteral("9999")};
        // A column stored for this report, matched without regard to case, replaces every default.
        if (const ReportColumnDef *c = storedColumn(name)) {
            row = {name,
                   c->title,
                   QString::number(c->width),
                   c->fieldFormat,
                   c->hjFlag ? yes : no,
                   QString::number(c->sortId)};
        }
        rows << row;
    }
    WizardRules::sortGridRows(rows, kFieldKey);
    GridCells::setRows(m_fieldGrid, rows);
}

void TfrmNewReport::buildEditFieldList()
{
    m_editFields->clear();
    for (const QString &name : m_test.columnNames())
        addCheckItem(m_editFields, name, m_storedEditFields.contains(name));
    // The detail pseudo-field appears, ticked, only while a detail report is chosen.
    if (m_detailReport->currentIndex() > 0)
        addCheckItem(m_editFields, kDetail, true);
}

void TfrmNewReport::buildEditFieldGrid()
{
    const QString &yes = GridCells::yes();
    const QString &no = GridCells::no();
    ReportStore store(session());
    const QHash<QString, QString> shownTitles = GridCells::titles(m_fieldGrid);
    QList<QStringList> rows;
    for (const QString &name : tickedItems(m_editFields)) {
        // The title this report gives the column on page 3 comes first.
        QString title = shownTitles.value(name);
        if (title.isEmpty())
            title = store.storedFieldTitle(name);
        // Defaults: type 明细表 for the detail pseudo-field and 文本型 for the others, an empty value,
        // default and statement, both checks set to the no word, and sort id 9999.
        QStringList row{name,
                        title,
                        name == kDetail ? QStringLiteral("明细表") : QStringLiteral("文本型"),
                        QString(),
                        QString(),
                        QString(),
                        no,
                        no,
                        QStringLiteral("9999")};
        // A stored edit field replaces every default, including the title from the column grid.
        if (const ReportEditField *f = storedEditField(name)) {
            row = {f->field,
                   f->title,
                   f->lx,
                   f->fieldValue,
                   f->fieldDefault,
                   f->fieldSql,
                   f->noEmpty ? yes : no,
                   f->checkExists ? yes : no,
                   QString::number(f->sortId)};
        }
        rows << row;
    }
    WizardRules::sortGridRows(rows, kEditFieldKey);
    GridCells::setRows(m_editFieldGrid, rows);
}

const ReportColumnDef *TfrmNewReport::storedColumn(const QString &field) const
{
    for (const ReportColumnDef &c : m_stored.columns) {
        // The match ignores case, so a statement that changes a column's case still finds its
        // stored row.
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const ReportEditField *TfrmNewReport::storedEditField(const QString &field) const
{
    for (const ReportEditField &f : m_stored.editFields) {
        if (f.field.compare(field, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

ReportDefinitionRows TfrmNewReport::definitionRows(bool withEditFields) const
{
    const QString &yes = GridCells::yes();
    ReportDefinitionRows rows;
    ReportDefinition &d = rows.report;
    // A new report goes to the store with id 0.
    d.id = m_isNew ? 0 : m_reportId;
    d.title = m_title->text();
    d.bh = m_bh->text();
    d.sql = m_sql->toPlainText();
    rows.categoryName = m_category->currentText();
    // Index 0 is kNoGrouping, which stores no group.
    d.groupField = m_groupField->currentIndex() > 0 ? m_groupField->currentText() : QString();
    d.flags = m_optionFlags;
    d.typeCode = reportType();
    // Starts from the stored name, so types 0 and 2 keep it and types 1 and 3 overwrite it.
    d.mxReportName = m_stored.report.mxReportName;
    if (d.typeCode == 1)
        d.mxReportName =
            m_detailReport->currentIndex() >= 0 ? m_detailReport->currentText() : QString();
    else if (d.typeCode == 2)
        d.addReportName = m_addReport->currentIndex() >= 0 ? m_addReport->currentText() : QString();
    else if (d.typeCode == 3)
        d.mxReportName = m_template->text();

    for (const QStringList &r : GridCells::rows(m_fieldGrid)) {
        ReportColumnDef c;
        c.field = r[0];
        c.title = r[1];
        // A width that does not parse becomes 0.
        c.width = r[2].trimmed().toInt();
        c.fieldFormat = r[3];
        // Any text other than the yes word counts as no.
        c.hjFlag = r[4] == yes;
        // The alignment is no wizard field: a changed report keeps what it stored.
        if (const ReportColumnDef *stored = storedColumn(c.field))
            c.align = stored->align;
        rows.columns << c;
    }
    rows.params = params();
    if (withEditFields) {
        for (const QStringList &r : GridCells::rows(m_editFieldGrid)) {
            ReportEditField f;
            f.field = r[0];
            f.title = r[1];
            f.lx = r[2];
            f.fieldValue = r[3];
            f.fieldDefault = r[4];
            f.fieldSql = r[5];
            f.noEmpty = r[6] == yes;
            f.checkExists = r[7] == yes;
            // fieldList is taken from the stored field; a field not stored before keeps the
            // default value.
            if (const ReportEditField *stored = storedEditField(f.field))
                f.fieldList = stored->fieldList;
            rows.editFields << f;
        }
    }
    return rows;
}

TfrmNewReport::Left TfrmNewReport::save(bool withEditFields)
{
    ReportDefinitionRows rows = definitionRows(withEditFields);
    const int dbType = session().SysInfo.DbType;
    // Lengths are checked against the database's way of counting before the store is touched; any
    // message stops the save.
    const QString tooLong = WizardRules::lengthError(rows, withEditFields, dbType);
    if (!tooLong.isEmpty()) {
        MsgWarning(this, tooLong);
        return Left::Failed;
    }
    QString error;
    if (!ReportStore(session()).save(rows, withEditFields, &error)) {
        MsgError(this,
                 m_isNew ? QStringLiteral("报表没有保存。")
                         : QStringLiteral("报表没有保存，原来的报表没有改变。"),
                 error);
        return Left::Failed;
    }
    m_savedId = rows.report.id;
    MsgInfo(this, m_isNew ? QStringLiteral("报表添加成功") : QStringLiteral("报表修改成功"));
    // Acceptance closes the wizard, and Saved tells the page walk to stop.
    accept();
    return Left::Saved;
}

void TfrmNewReport::addParam()
{
    TfrmReportCS dialog(m_params, nullptr, this);
    UiPlatform::instance().execModal(dialog);
    // The conditions are refreshed whenever the dialog closes, whether or not it changed anything.
    refreshConditions();
    paramSelectionChanged();
}

void TfrmNewReport::editParam()
{
    QTreeWidgetItem *item = m_params->currentItem();
    if (!item)
        return;
    TfrmReportCS dialog(m_params, item, this);
    UiPlatform::instance().execModal(dialog);
    refreshConditions();
}

void TfrmNewReport::deleteParam()
{
    // With no current item this deletes nothing.
    delete m_params->currentItem();
    paramSelectionChanged();
}

void TfrmNewReport::moveParam(int step)
{
    QTreeWidgetItem *item = m_params->currentItem();
    if (!item)
        return;
    const int from = m_params->indexOfTopLevelItem(item);
    const int to = from + step;
    if (to < 0 || to >= m_params->topLevelItemCount())
        return;
    // Taking and reinserting keeps the same item, so all its columns travel with it; a step of -1
    // moves it up one row.
    m_params->takeTopLevelItem(from);
    m_params->insertTopLevelItem(to, item);
    m_params->setCurrentItem(item);
    paramSelectionChanged();
}

void TfrmNewReport::paramSelectionChanged()
{
    QTreeWidgetItem *item = m_params->currentItem();
    const int at = item ? m_params->indexOfTopLevelItem(item) : -1;
    // Up needs a row above and down a row below; for example, with 3 parameters and the last one
    // current, only up is enabled.
    m_paramUp->setEnabled(at > 0);
    m_paramDown->setEnabled(at >= 0 && at < m_params->topLevelItemCount() - 1);
}

bool TfrmNewReport::titleIsFree()
{
    const ReportStore store(session());
    const QString title = m_title->text();
    const ReportDefinition same = store.findByTitle(title);
    // The report being edited may keep its own title.
    if (!same.found || (!m_isNew && same.id == m_reportId))
        return true;
    // The host opens a report by its title and would only ever reach one of the two.
    const QString other = store.unusedTitle(title);
    if (MsgAsk(this, QStringLiteral("已有名为“%1”的报表，主程序按标题只能打开其中一个。\n"
                                    "改名为“%2”吗？\n（选“否”回到标题，自己修改）")
                         .arg(title, other))) {
        m_title->setText(other);
        return true;
    }
    m_title->setFocus();
    return false;
}

void TfrmNewReport::refreshConditions()
{
    const QList<ReportParam> list = params();
    db::Connection &connection = session().dm->adoConn;
    for (int i = 0; i < list.size(); ++i) {
        const ReportParam &p = list[i];
        QString shown;
        // Cross-table and category parameters show a fixed note instead of a composed condition.
        if (p.isCrossTable()) {
            shown = QStringLiteral("（交叉表列）");
        } else if (p.isCategorySource()) {
            shown = QStringLiteral("（分类列表）");
        } else {
            // Each row composes its own parameter alone, the way a run with untouched inputs
            // would compose it.
            ReportDefinition probe;
            probe.found = true;
            probe.sql = p.csValue;
            // The composer keeps a reference to its parameter list.
            const QList<ReportParam> alone{p};
            const CommandLineValues defaults(alone);
            QueryComposer composer(
                probe, alone, defaults, QString(), connection.dialect(),
                [&connection](const QString &sql) { return readListValues(connection, sql); });
            const ComposedQuery composed = composer.ComposeSql();
            // A compose error is shown in place of the condition; an empty condition reads 无条件.
            shown = composed.error.isEmpty() ? composed.sql.trimmed() : composed.error;
            if (shown.isEmpty())
                shown = QStringLiteral("（无条件）");
        }
        m_params->topLevelItem(i)->setText(ParamList::Condition, shown);
        m_params->topLevelItem(i)->setToolTip(ParamList::Condition, shown);
    }
}

void TfrmNewReport::moveGridRow(QTableWidget *grid, int step)
{
    const int from = grid->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= grid->rowCount())
        return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Both items are taken before either is set, so setItem does not delete an item that is
        // still wanted.
        QTableWidgetItem *a = grid->takeItem(from, c);
        QTableWidgetItem *b = grid->takeItem(to, c);
        grid->setItem(from, c, b);
        grid->setItem(to, c, a);
    }
    // The current column is kept, or column 0 when no column is current.
    grid->setCurrentCell(to, std::max(grid->currentColumn(), 0));
}

void TfrmNewReport::openEditField(int row)
{
    if (row < 0 || row >= m_editFieldGrid->rowCount())
        return;
    // TfrmEditField writes the row back itself, so nothing is read here after it closes.
    TfrmEditField dialog(m_editFieldGrid, row, this);
    UiPlatform::instance().execModal(dialog);
}

void TfrmNewReport::detailReportChosen()
{
    QList<QListWidgetItem *> found = m_editFields->findItems(kDetail, Qt::MatchExactly);
    // Choosing a report ticks or adds the pseudo-field; index 0 or no choice removes it.
    if (m_detailReport->currentIndex() > 0) {
        if (found.isEmpty())
            addCheckItem(m_editFields, kDetail, true);
        else
            found.first()->setCheckState(Qt::Checked);
    } else {
        // Deleting a QListWidgetItem also removes it from its list.
        qDeleteAll(found);
    }
}

void TfrmNewReport::tickAll(bool ticked)
{
    // Acts on the edit-field list only on that page, and on the field list on every other page.
    QListWidget *list = page() == PageEditFields ? m_editFields : m_fields;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfrmNewReport::retitle(bool fourPlaces)
{
    for (int r = 0; r < m_editFieldGrid->rowCount(); ++r) {
        QTableWidgetItem *item = m_editFieldGrid->item(r, 1);
        if (!item)
            continue;
        // With fourPlaces every title is rewritten, empty ones included; otherwise only non-empty
        // titles lose their blanks.
        if (fourPlaces)
            item->setText(WizardRules::fourPlaceTitle(item->text()));
        else if (!item->text().isEmpty())
            item->setText(WizardRules::withoutBlanks(item->text()));
    }
}

}  // namespace tavi

/*
 * Tests the step that creates and extends the report definition tables, on the server and local
 * dialects. The server test swaps in an engine that logs every command and fails every probe, so
 * the exact statement sequence can be compared. The local tests run against a test database file
 * and read the result back through scalar(). Together they cover a first run, a repeated run, old
 * tables that lack later columns, and a failing statement. They also cover a step rolled back
 * whole and a probe that cannot be answered because another connection holds the file. Each test
 * sets the session's DbType before opening a connection and calling UpgradeReportTables().
 */
#include "entry/UpgradeReportTables.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUiPlatform.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tavi;

namespace {

// Records every command; every probe fails, as on a server without the tables.
class RecordingEngine : public db::Engine
{
public:
    // Keeps a borrowed pointer to the caller's list, so the list must outlive the engine.
    explicit RecordingEngine(QStringList *log) : m_log(log) {}
    qint64 execute(const QString &sql, const QVariantList &) override
    {
        *m_log << sql;
        // Reports no affected rows; the upgrade is only judged here by what it sent.
        return 0;
    }
    std::unique_ptr<db::ResultTable> query(const QString &sql, const QVariantList &, int) override
    {
        // Only this row probe gets an answer, an empty table, so the step that fills an empty
        // ReportLB puts its insert into the log too.
        if (sql == QLatin1String("select * from reportlb"))
            return std::make_unique<db::ResultTable>();
        // Any other query fails as a missing object, so every table and column test says "absent"
        // and every create and alter is issued.
        throw db::DbError(QStringLiteral("Invalid object name"), db::DbError::Cause::MissingObject);
    }
    void beginTransaction(int, db::TransactionKind) override {}
    void commitTransaction(int) override {}
    void rollbackTransaction(int) override {}
    QVariant insertRow(const QString &, const QStringList &, const QVariantList &,
                       const QString &) override
    {
        return {};
    }
    int trueValue() const override { return 1; }
    QString productName() const override { return QStringLiteral("recording"); }

private:
    QStringList *m_log;
};

class Upgrade : public ::testing::Test
{
protected:
    // The upgrade reaches the database through the global session, so the session is pointed at
    // this fixture's Tdm and DbType is saved for TearDown to restore.
    void SetUp() override
    {
        saved = session().SysInfo.DbType;
        session().dm = &data;
    }
    void TearDown() override
    {
        // Clears the pointer before the fixture's Tdm is destroyed, so the session is never left
        // pointing at a dead object.
        session().dm = nullptr;
        session().SysInfo.DbType = saved;
    }
    // Returns the first column of the first row as text, or an empty string when the query yields
    // no row.
    QString scalar(const QString &sql)
    {
        const auto rs = data.adoConn.openQuery(sql);
        return rs->isEmpty() ? QString() : db::Recordset::textOf(rs->value(0));
    }

    test::TestDatabase file;
    test::ScriptedUiPlatform ui;
    Tdm data;
    int saved = 0;
};

TEST_F(Upgrade, ServerGetsTheExactStatementsInOrder)
{
    // A DbType of 1 picks the server statements, which use IDENTITY columns where the local ones
    // use counter.
    session().SysInfo.DbType = 1;
    QStringList log;
    data.adoConn.openWith(std::make_unique<RecordingEngine>(&log), db::Connection::Kind::Server);
    UpgradeReportTables();
    const QStringList expected = {
        "create table ReportList(id int IDENTITY (1, 1) PRIMARY KEY, title varchar(50), lb "
        "int,sSql varchar(4000), groupfield varchar(50), CsList varchar(100), Type int, "
        "AddReportName varchar(50), MXReportName varchar(50))",
        "Alter table ReportList add Type int",
        "update ReportList set Type=0",
        "create table ReportLB(id int IDENTITY (1, 1) PRIMARY KEY, name varchar(50), orderid int)",
        "create table ReportField(id int IDENTITY (1, 1) PRIMARY KEY, ReportID int, Title "
        "varchar(50), Field varchar(50), FieldFormat varchar(250), Width int, HJFlag bit,  "
        "SortID int)",
        "create table ReportCS(id int IDENTITY (1, 1) PRIMARY KEY, ReportID int, CSValue "
        "varchar(50), CSName varchar(50), CSLX varchar(50), CSDefault varchar(250), CSList "
        "varchar(250), CSSql varchar(250), sort int)",
        "alter table ReportCS add sort int",
        "create table ReportEditField(id int IDENTITY (1, 1) PRIMARY KEY, ReportID int, Title "
        "varchar(50), Field varchar(50), LX varchar(30), FieldValue varchar(50), FieldSql "
        "varchar(250), FieldDefault varchar(250), FieldList varchar(250), NoEmpty bit, "
        "CheckExists bit, SortID int)",
        "insert into ReportLB(name, orderid) values('综合报表', 0)",
        "Alter table ReportList add AddReportName varchar(50)",
        "Alter table ReportList Add MXReportName varchar(50)",
        "Alter table ReportList Add BH varchar(50)",
        "Alter table ReportList Add fav int",
        "Alter table ReportField Add isShow bit, isPrint bit, Align int",
        "update ReportField set isShow=1, isPrint=1"};
    // Comparing the whole list checks each statement's text and the order: each alter follows the
    // create of its table, and each update follows the column it fills.
    EXPECT_EQ(log, expected);
}

TEST_F(Upgrade, NewLocalDatabaseEndsInTheCurrentShapeAndSecondRunChangesNothing)
{
    session().SysInfo.DbType = 0;
    file.open(data.adoConn, db::Connection::Kind::Local);
    UpgradeReportTables();
    // A clean run on a new file must not show any message through the scripted UI.
    EXPECT_TRUE(ui.shown().empty());
    for (const auto &[table, column] : {std::pair{"ReportList", "fav"},
                                        {"ReportList", "BH"},
                                        {"ReportList", "MXReportName"},
                                        {"ReportLB", "orderid"},
                                        {"ReportField", "Align"},
                                        {"ReportField", "isPrint"},
                                        {"ReportCS", "sort"},
                                        {"ReportEditField", "CheckExists"}})
        EXPECT_TRUE(data.FieldExists(QLatin1String(table), QLatin1String(column)))
            << table << column;
    // Exactly one default category row, with order id 0, must exist after the first run.
    EXPECT_EQ(scalar(QStringLiteral("select name & '/' & orderid from ReportLB")),
              QStringLiteral("综合报表/0"));
    // The schema text is captured so that a second run can be shown to add no table or column.
    const QString schema =
        scalar(QStringLiteral("select group_concat(sql, ';') from sqlite_master"));
    UpgradeReportTables();
    // Still one category: the default row is only inserted while ReportLB is empty.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportLB")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(sql, ';') from sqlite_master")), schema);
}

TEST_F(Upgrade, OldTablesGainTheirColumnsAndEmptyCategoriesTheDefault)
{
    session().SysInfo.DbType = 0;
    file.open(data.adoConn, db::Connection::Kind::Local);
    // Builds the oldest table layout, without Type, AddReportName, MXReportName, BH or fav, and
    // with one existing report row.
    data.adoConn.execute(QStringLiteral(
        "create table ReportList(id counter PRIMARY KEY, title varchar(50), lb int,sSql Text, "
        "groupfield varchar(50), CsList varchar(100))"));
    data.adoConn.execute(QStringLiteral("insert into ReportList(title) values('日报')"));
    data.adoConn.execute(QStringLiteral(
        "create table ReportField(id counter PRIMARY KEY, ReportID int, Title varchar(50), Field "
        "varchar(50), FieldFormat varchar(250), Width int, HJFlag bit,  SortID int)"));
    // A row in the old ReportField lets the isShow/isPrint update be seen touching existing data.
    data.adoConn.execute(QStringLiteral("insert into ReportField(Title) values('金额')"));
    data.adoConn.execute(QStringLiteral(
        "create table ReportLB(id counter PRIMARY KEY, name varchar(50), orderid int)"));
    UpgradeReportTables();
    // The existing report gets Type 0 from the update that follows the added column.
    EXPECT_EQ(scalar(QStringLiteral("select Type from ReportList where title='日报'")),
              QStringLiteral("0"));
    // The update sets isShow and isPrint on old rows but leaves the new Align column null.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select count(*) from ReportField where isShow and isPrint and Align is null")),
              QStringLiteral("1"));
    // An existing but empty ReportLB still receives the default category.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportLB")), QStringLiteral("1"));
    // Emptying the categories and running again proves the insert depends on the table being
    // empty, not on having just created it.
    data.adoConn.execute(QStringLiteral("delete from ReportLB"));
    UpgradeReportTables();
    EXPECT_EQ(scalar(QStringLiteral("select name from ReportLB")), QStringLiteral("综合报表"));
}

TEST_F(Upgrade, FailingStatementsAreReportedAndTheSequenceGoesOn)
{
    session().SysInfo.DbType = 0;
    file.open(data.adoConn, db::Connection::Kind::Local);
    // A view named like a definition table: creating the table fails, the rest goes on.
    data.adoConn.execute(QStringLiteral("create view ReportCS as select 1 as x"));
    const UpgradeResult result = UpgradeReportTables();
    // Exactly one step fails and is reported, and the run is not stopped, so all later steps still
    // run.
    ASSERT_EQ(result.failedSteps.size(), 1);  // alter ReportCS add sort
    EXPECT_TRUE(result.failedSteps[0].startsWith(QStringLiteral("执行Sql语句时出错")))
        << result.failedSteps[0].toStdString();
    EXPECT_TRUE(result.stopped.isEmpty());
    // Later steps still ran: ReportEditField was created and ReportField gained isShow.
    EXPECT_TRUE(data.TableExists(QStringLiteral("ReportEditField")));
    EXPECT_TRUE(data.FieldExists(QStringLiteral("ReportField"), QStringLiteral("isShow")));
}

// An old table whose second statement of a step fails: the column the first one added is gone
// again, so the step is tried whole at the next call instead of being skipped half done.
TEST_F(Upgrade, AStepIsUndoneWholeWhenOneOfItsStatementsFails)
{
    session().SysInfo.DbType = 0;
    file.open(data.adoConn, db::Connection::Kind::Local);
    data.adoConn.execute(QStringLiteral(
        "create table ReportField(id counter PRIMARY KEY, ReportID int, Title varchar(50), Field "
        "varchar(50), FieldFormat varchar(250), Width int, HJFlag bit,  SortID int)"));
    // The row is needed because the trigger only fires when the update touches a row.
    data.adoConn.execute(QStringLiteral("insert into ReportField(Title) values('金额')"));
    data.adoConn.execute(
        QStringLiteral("create trigger no_update before update on ReportField "
                       "begin select raise(abort, 'kept by another program'); end"));
    const UpgradeResult result = UpgradeReportTables();
    ASSERT_EQ(result.failedSteps.size(), 1);
    // The reported failure carries the trigger's own message text.
    EXPECT_TRUE(result.failedSteps[0].contains(QStringLiteral("kept by another program")));
    // isShow is gone again, so the whole step was undone, and the next call will try it in full.
    EXPECT_FALSE(data.FieldExists(QStringLiteral("ReportField"), QStringLiteral("isShow")));
    EXPECT_TRUE(data.TableExists(QStringLiteral("ReportEditField"))) << "later steps still ran";
}

// Another program holds the file: no test can tell what is missing, so nothing is changed, and
// hidden columns, report types and categories are exactly as they were once it lets go.
TEST_F(Upgrade, ATestThatCannotBeAnsweredStopsTheCheckAndChangesNothing)
{
    session().SysInfo.DbType = 0;
    file.open(data.adoConn, db::Connection::Kind::Local);
    // A first run brings the file to the current shape, so the later run would only need its
    // probes.
    UpgradeReportTables();
    // A report of Type 2 and a field with isShow 0 would be overwritten if the Type or isShow
    // updates were run again.
    data.adoConn.execute(QStringLiteral("insert into ReportList(title, Type) values('房态', 2)"));
    data.adoConn.execute(
        QStringLiteral("insert into ReportField(Title, isShow) values('隐藏', 0)"));
    // Snapshot of report types, field visibility and category names, compared after the locked
    // run.
    const QString dump =
        scalar(QStringLiteral("select group_concat(title & Type, ',') from ReportList")) +
        scalar(QStringLiteral("select group_concat(Title & isShow, ',') from ReportField")) +
        scalar(QStringLiteral("select group_concat(name, ',') from ReportLB"));
    db::Connection other;
    other.openLocal(file.path());
    // A second connection takes an exclusive lock on the same file, so every probe from the
    // fixture's connection fails with a lock error.
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    // A short lock wait keeps the blocked probes from stalling the test.
    data.adoConn.engine().setLockWait(50);
    const UpgradeResult result = UpgradeReportTables();
    // The lock is released before the asserts, since scalar() needs to read the file.
    other.execute(QStringLiteral("ROLLBACK"));
    // A probe that cannot be answered ends the run with a reason naming the lock, instead of
    // counting as a failed step.
    EXPECT_TRUE(result.stopped.contains(QLatin1String("locked"))) << result.stopped.toStdString();
    EXPECT_TRUE(result.failedSteps.isEmpty());
    EXPECT_EQ(
        scalar(QStringLiteral("select group_concat(title & Type, ',') from ReportList")) +
            scalar(QStringLiteral("select group_concat(Title & isShow, ',') from ReportField")) +
            scalar(QStringLiteral("select group_concat(name, ',') from ReportLB")),
        dump);
}

}  // namespace

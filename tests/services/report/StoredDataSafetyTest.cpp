#include "demo/DemoDatabase.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/SqliteEngine.h"
#include "services/report/CommandLineValues.h"
#include "services/report/ListValues.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportRun.h"
#include "services/report/ReportStore.h"
#include "services/report/StatementTest.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUiPlatform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// What stored data goes through when nobody saved anything (trial runs, report runs, lookups),
// or when another program or workstation works on the same file at the same moment.

using namespace tavi;

namespace {

class StoredData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(DemoDatabase::create(dir.path(), &error)) << error.toStdString();
        path = QDir(dir.path()).filePath(QString::fromLatin1(DemoDatabase::kDatabaseName));
        data.adoConn.openLocal(path);
        scoped->dm = &data;
        scoped->SysInfo.DbType = 0;
        scoped->SysInfo.DesKey = QString::fromLatin1(DemoDatabase::kDesKey);
    }
    int count(const QString &sql) { return data.adoConn.openQuery(sql)->valueAt(0, 0).toInt(); }
    ReportDefinition report(const QString &sql)
    {
        ReportDefinition def;
        def.found = true;
        def.id = 0;
        def.title = QStringLiteral("外来报表");
        def.sql = sql;
        return def;
    }

    QTemporaryDir dir;
    QString path;
    ScopedSession scoped;
    test::ScriptedUiPlatform ui;
    Tdm data;
};

// The author's trial run (测试, the page check, a changed report opening, 测试SQL of a list
// source) and a report run from a package: a statement that writes never runs.
TEST_F(StoredData, TrialRunsAndReportRunsRefuseStatementsThatWrite)
{
    const int goods = count(QStringLiteral("select count(*) from 商品"));
    const int bills = count(QStringLiteral("select count(*) from 账单"));
    for (const char *sql : {"delete from 商品 where id<=5", "delete from 账单 where 1=1 ",
                            "drop table 预订", "update 商品 set 名称='x'"}) {
        const StatementTest test = StatementTest::run(session(), QString::fromUtf8(sql));
        EXPECT_FALSE(test.passed()) << sql;
        EXPECT_TRUE(test.error().contains(QStringLiteral("修改数据")))
            << test.error().toStdString();

        CommandLineValues values({});
        ReportRun run(session(), report(QString::fromUtf8(sql)), values);
        db::Recordset result(&data.adoConn);
        EXPECT_EQ(run.run(result), ReportRun::Outcome::Failed) << sql;
        EXPECT_TRUE(run.error().startsWith(QStringLiteral("报表“外来报表”的查询语句会修改数据")))
            << run.error().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from 商品")), goods);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 账单")), bills);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 预订 where 1=0")), 0) << "table kept";
    EXPECT_TRUE(StatementTest::run(session(), QStringLiteral("select * from 商品")).passed());

    // A list source `[SQL:…]` of a parameter, filled as soon as its dialog closes.
    const int guests = count(QStringLiteral("select count(*) from 客人"));
    EXPECT_TRUE(readListValues(data.adoConn, QStringLiteral("delete from 客人")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from 客人")), guests);
}

// A trial run keeps the rows it shows and has the database count the rest, through the same
// read-only path: a statement's end (a semicolon, a line comment) does not spoil the count, and
// an interrupt stops it like any read.
TEST_F(StoredData, ATrialRunShowsItsFirstRowsAndCountsTheRest)
{
    data.adoConn.execute(QStringLiteral("create table t(id int, name varchar(20))"));
    for (int i = 1; i <= 120; ++i)
        data.adoConn.execute(QStringLiteral("insert into t values(?, ?)"),
                             {i, QStringLiteral("名%1").arg(i)});
    for (const char *sql : {"select * from t order by id", "select * from t order by id;",
                            "select * from t order by id -- 全部"}) {
        const StatementTest test = StatementTest::run(session(), QString::fromUtf8(sql));
        ASSERT_TRUE(test.passed()) << sql << test.error().toStdString();
        EXPECT_EQ(test.rowCount(), 120) << sql;
        EXPECT_TRUE(test.rowCountIsExact()) << sql;
        EXPECT_EQ(test.rowCountText(), QStringLiteral("共120行"));
        ASSERT_EQ(test.previewRows().size(), StatementTest::kPreviewRows);
        EXPECT_EQ(test.previewRows().last(), QStringList({"50", "名50"}));
    }
    const StatementTest few =
        StatementTest::run(session(), QStringLiteral("select name from t where id > 117"));
    EXPECT_EQ(few.rowCount(), 3);
    EXPECT_EQ(few.previewRows().size(), 3);

    data.adoConn.engine().interrupt();
    const StatementTest stopped = StatementTest::run(session(), QStringLiteral("select * from t"));
    data.adoConn.engine().clearInterrupt();
    EXPECT_FALSE(stopped.passed());
    EXPECT_EQ(data.adoConn.transactionDepth(), 0);
}

// Holds the write lock from another connection until `release` is called (from any thread).
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        m_connection.openLocal(path);
        m_connection.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    void releaseAfter(std::chrono::milliseconds delay)
    {
        m_thread = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            m_connection.execute(QStringLiteral("ROLLBACK"));
        });
    }
    ~OtherProgram()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    db::Connection m_connection;
    std::thread m_thread;
};

// Another program holds the file a little longer than this session waits for a lock: the reads a
// save depends on must fail the save, never let it store a report without its title or category.
TEST_F(StoredData, ASaveUnderAnotherProgramsLockStoresAWholeReportOrNothing)
{
    ReportStore store(session());
    const int before = count(QStringLiteral("select count(*) from ReportList"));
    ReportDefinitionRows rows;
    rows.report.title = QStringLiteral("新报表");
    rows.report.sql = QStringLiteral("select * from 商品");
    rows.report.typeCode = 0;
    rows.categoryName = store.categories().first().name;
    data.adoConn.engine().setLockWait(200);
    QString error;
    bool saved = false;
    {
        OtherProgram other(path);
        other.releaseAfter(std::chrono::milliseconds(350));
        saved = store.save(rows, false, &error);
    }
    if (saved) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from ReportList where title='新报表' and "
                                       "lb>0 and Type=0 and sSql is not null")),
                  1);
    } else {
        EXPECT_TRUE(error.contains(QLatin1String("locked"))) << error.toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from ReportList")), before);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportList where title is null or lb "
                                   "is null or lb=0")),
              0);
}

TEST_F(StoredData, ASaveIntoACategoryThatIsGoneIsRefused)
{
    ReportDefinitionRows rows;
    rows.report.title = QStringLiteral("新报表");
    rows.report.sql = QStringLiteral("select * from 商品");
    rows.categoryName = QStringLiteral("已删除的类别");
    QString error;
    EXPECT_FALSE(ReportStore(session()).save(rows, false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("已删除的类别"))) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from ReportList where title='新报表'")), 0);
}

// Another workstation saves a changed report between two of the reads that load it: the load
// sees the report before or after that save, never the title of one beside the columns of the
// other.
TEST_F(StoredData, ADefinitionIsReadAsOneStateWhileAnotherWorkstationSavesIt)
{
    ReportStore store(session());
    const int id = store.reports(0).first().id;
    QString error;
    const ReportDefinitionRows original = store.loadRows(id, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    db::Connection workstation;
    workstation.openLocal(path);
    workstation.engine().setLockWait(100);
    struct Hook
    {
        std::function<void()> run;
        bool done = false;
    } hook;
    hook.run = [&] {
        ReportDefinitionRows changed = original;
        changed.report.title = QStringLiteral("改过的标题");
        for (ReportColumnDef &c : changed.columns)
            c.title = QStringLiteral("改过");
        QString ignored;
        ReportStore(workstation, 0).save(changed, true, &ignored);
    };
    // Between the list row and the columns: the first statement read from ReportField.
    auto *db = static_cast<db::SqliteEngine &>(data.adoConn.engine()).handle();
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *, void *sql) -> int {
            auto *h = static_cast<Hook *>(context);
            if (!h->done && QString::fromUtf8(static_cast<const char *>(sql))
                                .contains(QLatin1String("ReportField"), Qt::CaseInsensitive)) {
                h->done = true;
                h->run();
            }
            return 0;
        },
        &hook);
    const ReportDefinitionRows loaded = store.loadRows(id, &error);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    ASSERT_TRUE(hook.done);
    ASSERT_FALSE(loaded.columns.isEmpty());
    const bool newTitle = loaded.report.title == QStringLiteral("改过的标题");
    for (const ReportColumnDef &c : loaded.columns)
        EXPECT_EQ(c.title == QStringLiteral("改过"), newTitle)
            << "title " << loaded.report.title.toStdString() << " beside column "
            << c.title.toStdString();
}

// A lookup column whose statement fails leaves empty cells that are no data: the run is told.
TEST_F(StoredData, ALookupThatFailsIsAnErrorOfTheRunNotAnEmptyCell)
{
    data.adoConn.execute(QStringLiteral("create table t(id int)"));
    data.adoConn.execute(QStringLiteral("insert into t values(1)"));
    db::Recordset rows(&data.adoConn);
    rows.setSql(QStringLiteral("select id from t"));
    rows.open();
    ReportGridModel model(&rows);
    ReportColumn c;
    c.field = QStringLiteral("id");
    c.title = QStringLiteral("名称");
    c.lookup = true;
    c.lookupTemplate = QStringLiteral("select 名称 from 没有这张表 where id={1}");
    model.setColumns({c}, false);
    QSignalSpy failed(&model, &ReportGridModel::lookupFailed);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString());
    QCoreApplication::processEvents();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().first().toString().contains(QLatin1String("no such table")));
    EXPECT_TRUE(model.lookups().error().contains(QLatin1String("no such table")));
}

}  // namespace

/*
 * Tests Connection's read-only entry points, queryReadOnly and prepareReadOnly, on both engine
 * kinds. The first suite feeds statements that would write and expects a DbError whose cause is
 * WritesData. It then checks that the row count, the schema text, the absence of an attached file
 * and the transaction depth are all unchanged. The second suite checks that real reads run even
 * when write words sit inside literals, bracketed names or comments, that a row limit cuts a
 * fetch, and that a prepared statement answers like its written-out form. Each test must open the
 * database through test::TestDatabase before it uses the connection.
 */
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/ResultTable.h"
#include "services/db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <QFile>

namespace tavi::db {
namespace {

// One refused-statement case: name becomes the gtest case name through the suite's name generator,
// kind picks the engine and sql is the statement that must be refused.
struct ReadOnlyCase
{
    const char *name;
    Connection::Kind kind;
    const char *sql;
};

// gtest prints a failing parameter with PrintTo; printing the SQL shows which statement slipped
// through, not the raw bytes of the struct.
void PrintTo(const ReadOnlyCase &c, std::ostream *os)
{
    *os << c.sql;
}

// A statement given where only reading is allowed (a trial run, a report, a lookup) never changes
// the database, on either engine, and says why it did not run.
class ReadOnlyQueryTest : public ::testing::TestWithParam<ReadOnlyCase>
{
protected:
    // Eight rows with ids 1 to 8 are inserted, so goods() still returning 8 afterwards shows that
    // no delete or insert took effect.
    void SetUp() override
    {
        file.open(connection, GetParam().kind);
        connection.execute(QStringLiteral("create table goods(id int, name varchar(20))"));
        for (int i = 1; i <= 8; ++i)
            connection.execute(QStringLiteral("insert into goods values(?, 'x')"), {i});
    }
    // Joins the sql text of every sqlite_master entry in name order, so a created, dropped or
    // altered table changes the string compared before and after.
    QString schema()
    {
        QString text;
        const auto rows = connection.queryReadOnly(
            QStringLiteral("select name, sql from sqlite_master order by name"));
        for (int r = 0; r < rows->rowCount(); ++r)
            text += rows->column(1).value(r).toString() + QLatin1Char('\n');
        return text;
    }
    // The count is itself read through queryReadOnly, so the check does not use a write-capable
    // path.
    int goods()
    {
        return connection.queryReadOnly(QStringLiteral("select count(*) from goods"))
            ->column(0)
            .value(0)
            .toInt();
    }

    test::TestDatabase file;
    Connection connection;
};

TEST_P(ReadOnlyQueryTest, AStatementThatWouldWriteIsRefusedAndChangesNothing)
{
    // Snapshot taken before the attempt, so any schema change by the refused statement shows up in
    // the later comparison.
    const QString before = schema();
    try {
        // Getting past this call means the statement ran, so the test fails with "ran".
        connection.queryReadOnly(QString::fromUtf8(GetParam().sql));
        FAIL() << "ran";
    } catch (const DbError &e) {
        // The cause must say that the statement writes data, so a syntax or driver error does not
        // pass for a refusal.
        EXPECT_EQ(e.cause(), DbError::Cause::WritesData) << e.message().toStdString();
    }
    EXPECT_EQ(goods(), 8);
    EXPECT_EQ(schema(), before);
    // The LocalAttach case would create other.db if it ran, so a missing file shows that it never
    // did.
    EXPECT_FALSE(QFile::exists(QStringLiteral("other.db")));
    // A refused statement must leave no transaction open; the LocalCommit case in particular must
    // not end or start one.
    EXPECT_EQ(connection.transactionDepth(), 0);
    // The connection works on, and a write asked for as one still runs.
    EXPECT_EQ(connection.execute(QStringLiteral("delete from goods where id=1")), 1);
}

constexpr auto L = Connection::Kind::Local;
constexpr auto S = Connection::Kind::Server;

INSTANTIATE_TEST_SUITE_P(
    Statements, ReadOnlyQueryTest,
    ::testing::Values(
        ReadOnlyCase{"LocalDelete", L, "delete from goods where id<=5"},
        ReadOnlyCase{"LocalDrop", L, "drop table goods"},
        ReadOnlyCase{"LocalInsertReturning", L, "insert into goods values(9, 'y') returning id"},
        ReadOnlyCase{"LocalWithDelete", L,
                     "with a as (select 1 as x) delete from goods where id in (select x from a)"},
        ReadOnlyCase{"LocalCreate", L, "create table more(a int)"},
        ReadOnlyCase{"LocalAttach", L, "attach 'other.db' as other"},
        ReadOnlyCase{"LocalPragma", L, "pragma user_version=5"},
        ReadOnlyCase{"LocalCommit", L, "commit"},
        ReadOnlyCase{"LocalAlterTwoColumns", L, "alter table goods add a int, b int"},
        ReadOnlyCase{"ServerDelete", S, "delete from goods where id<=5"},
        ReadOnlyCase{"ServerDrop", S, "drop table goods"},
        ReadOnlyCase{"ServerSelectInto", S, "select * into more from goods"},
        ReadOnlyCase{"ServerWithDelete", S,
                     "with a as (select 1 as x) delete from goods where id in (select x from a)"},
        ReadOnlyCase{"ServerSelectThenDelete", S, "select 1; delete from goods"},
        ReadOnlyCase{"ServerExec", S, "exec sp_who"},
        ReadOnlyCase{"ServerInsertReturning", S, "insert into goods values(9, 'y') returning id"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// There is no SetUp here: each test opens the file itself with the engine kind from GetParam().
class ReadOnlyQueryReads : public ::testing::TestWithParam<Connection::Kind>
{
protected:
    test::TestDatabase file;
    Connection connection;
};

TEST_P(ReadOnlyQueryReads, QueriesRunAndWordsInsideLiteralsAndNamesDoNotCount)
{
    file.open(connection, GetParam());
    // A column named [update] and a stored value 'delete from t' check that write words inside
    // names and literals are not counted as writes.
    connection.execute(QStringLiteral("create table t(id int, [update] varchar(20))"));
    connection.execute(QStringLiteral("insert into t values(1, 'delete from t')"));
    // The recursive CTE yields x = 1, 2, 3, so there are three rows. Neither the literal 'drop
    // table t' nor the trailing comment "-- insert into t" may count as a write.
    const auto rows = connection.queryReadOnly(
        QStringLiteral("with recursive n(x) as (select 1 union all select x+1 from n where x<3) "
                       "select x, (select [update] from t) as said, 'drop table t' as text "
                       "from n -- insert into t"));
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->column(1).value(0).toString(), QStringLiteral("delete from t"));
    // openQuery runs inside an outer Transaction; a depth of 1 afterwards shows the query neither
    // committed nor ended it.
    Transaction outer(connection);
    EXPECT_EQ(connection.openQuery(QStringLiteral("select count(*) from t"))->valueAt(0, 0), 1);
    EXPECT_EQ(connection.transactionDepth(), 1) << "a query inside a transaction leaves it open";
    outer.commit();
}

// A preview reads the rows it shows and no more; a lookup prepares its statement once and runs
// it per value with what the statement written out for that value gives.
TEST_P(ReadOnlyQueryReads, AFetchStopsAtItsRowLimitAndAPreparedStatementAnswersPerValue)
{
    file.open(connection, GetParam());
    connection.execute(QStringLiteral("create table t(id int, name varchar(20))"));
    for (int i = 1; i <= 8; ++i)
        connection.execute(QStringLiteral("insert into t values(?, ?)"),
                           {i, QStringLiteral("名%1").arg(i)});
    // The third argument is a row limit: only ids 1 to 3 are read, so row 2 of column 1 is 名3.
    const auto head =
        connection.queryReadOnly(QStringLiteral("select * from t order by id"), {}, 3);
    ASSERT_EQ(head->rowCount(), 3);
    ASSERT_EQ(head->columnCount(), 2);
    EXPECT_EQ(head->column(1).value(2).toString(), QStringLiteral("名3"));
    // A limit of 0 yields no rows rather than meaning "unlimited".
    EXPECT_EQ(connection.queryReadOnly(QStringLiteral("select * from t"), {}, 0)->rowCount(), 0);
    EXPECT_EQ(connection.queryReadOnly(QStringLiteral("select * from t"))->rowCount(), 8)
        << "the connection reads whole results after a cut one";

    const auto prepared =
        connection.prepareReadOnly(QStringLiteral("select name, id from t where id=?"));
    // Ids 3 and 8 exist and 9 does not, and 3 comes again, so the prepared statement is rerun
    // after a miss and after another value. Each result is compared cell by cell with the
    // written-out query, including the empty result for 9.
    for (int id : {3, 9, 8, 3}) {
        const auto once = prepared->run({id});
        const auto written =
            connection.queryReadOnly(QStringLiteral("select name, id from t where id=%1").arg(id));
        ASSERT_EQ(once->rowCount(), written->rowCount()) << id;
        ASSERT_EQ(once->columnCount(), 2);
        for (int r = 0; r < written->rowCount(); ++r) {
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(once->column(c).value(r), written->column(c).value(r)) << id;
        }
    }
    // The statement has one placeholder, so running it with no values must throw.
    EXPECT_THROW(prepared->run({}), DbError) << "a missing value is an error";
    // run's second argument is a row limit, like queryReadOnly's third.
    EXPECT_EQ(prepared->run({5}, 1)->column(0).value(0).toString(), QStringLiteral("名5"));

    try {
        // The try covers both prepare and run, so the write is refused at whichever step the check
        // happens.
        connection.prepareReadOnly(QStringLiteral("delete from t where id=?"))->run({1});
        FAIL() << "ran";
    } catch (const DbError &e) {
        EXPECT_EQ(e.cause(), DbError::Cause::WritesData) << e.message().toStdString();
    }
    // All eight rows are still there and no transaction is left behind by the refused prepared
    // write.
    EXPECT_EQ(connection.queryReadOnly(QStringLiteral("select * from t"))->rowCount(), 8);
    EXPECT_EQ(connection.transactionDepth(), 0);
}

// There is no name generator, so gtest numbers the two instances 0 and 1.
INSTANTIATE_TEST_SUITE_P(Engines, ReadOnlyQueryReads,
                         ::testing::Values(Connection::Kind::Local, Connection::Kind::Server));

}  // namespace
}  // namespace tavi::db

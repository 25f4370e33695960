/*
 * Exercises the local SQLite-backed engine through Connection. It checks that Jet-style statements
 * (counter keys, bit columns, #…# date literals, the & and + operators, iif, format and cstr) run
 * and read back as expected. Most tests use the LocalEngine fixture, which opens a fresh test
 * database for each test and reads single values through scalar(). Others open files directly with
 * raw sqlite3 calls, or install a progress callback to cancel a long statement. Results come back
 * as Recordsets, whose field kinds and as*() converters are checked alongside the values, and
 * failures surface as DbError carrying engine or adapter message text.
 */
#include "services/Clock.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "support/TestDatabase.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tavi;
using namespace tavi::db;

namespace {

// Fixture: each test gets its own TestDatabase opened as the local kind into conn, so tables
// created in one test never reach another.
class LocalEngine : public ::testing::Test
{
protected:
    void SetUp() override { m_db.open(conn, Connection::Kind::Local); }

    // Runs a query and returns the first column of the current row as text via Recordset::textOf.
    // An empty result records a failure naming the statement and returns a null QString, so the
    // caller's comparison fails instead of reading a row that is not there.
    QString scalar(const QString &sql)
    {
        const auto rs = conn.openQuery(sql);
        EXPECT_FALSE(rs->isEmpty()) << sql.toStdString();
        return rs->isEmpty() ? QString() : Recordset::textOf(rs->value(0));
    }

    // Declared before conn, so in reverse destruction order the connection is destroyed before the
    // test database object.
    test::TestDatabase m_db;
    Connection conn;
};

// One definition-table case: a create, a single insert, a read-back query and its expected text.
// The name becomes the test-name suffix through the lambda at the end of the instantiation.
struct DdlCase
{
    const char *name;
    const char *create;
    const char *insert;
    const char *readBack;
    const char *expected;
};

class DefinitionDdl : public LocalEngine, public ::testing::WithParamInterface<DdlCase>
{};

// Create and insert run in order, and either one throws DbError if the engine rejects it. The
// read-back then goes through scalar(), so an empty result fails the case too.
TEST_P(DefinitionDdl, CreatesTableThatTakesAndReturnsARow)
{
    const DdlCase &c = GetParam();
    conn.execute(QString::fromUtf8(c.create));
    conn.execute(QString::fromUtf8(c.insert));
    EXPECT_EQ(scalar(QString::fromUtf8(c.readBack)), QString::fromUtf8(c.expected));
}

// The create statements the definition tables and package files send, exactly as written.
INSTANTIATE_TEST_SUITE_P(
    AccessStatements, DefinitionDdl,
    ::testing::Values(
        DdlCase{"ReportList",
                "create table ReportList(id counter PRIMARY KEY, title varchar(50), lb int,sSql "
                "Text, groupfield varchar(50), CsList varchar(100), Type int, AddReportName "
                "varchar(50), MXReportName varchar(50))",
                "insert into ReportList(title, lb, sSql, Type) values('客房日报', 1, 'select * "
                "from kf where rq>={1}', 0)",
                "select title & '|' & sSql & '|' & id from ReportList",
                "客房日报|select * from kf where rq>={1}|1"},
        DdlCase{"ReportLB",
                "create table ReportLB(id counter PRIMARY KEY, name varchar(50), orderid int)",
                "insert into ReportLB(name, orderid) values('综合报表', 0)",
                "select name & orderid from reportlb where NAME='综合报表'", "综合报表0"},
        DdlCase{"ReportField",
                "create table ReportField(id counter PRIMARY KEY, ReportID int, Title "
                "varchar(50), Field varchar(50), FieldFormat varchar(250), Width int, HJFlag "
                "bit,  SortID int)",
                "insert into ReportField(ReportID, Title, HJFlag) values(3, '金额', true)",
                "select HJFlag from ReportField where HJFlag", "True"},
        DdlCase{"ReportCS",
                "create table ReportCS(id counter PRIMARY KEY, ReportID int, CSValue "
                "varchar(50), CSName varchar(50), CSLX varchar(50), CSDefault varchar(250), "
                "CSList varchar(250), CSSql varchar(250), sort int)",
                "insert into ReportCS(ReportID, CSValue, CSLX) values(1, '{1}', '日期型')",
                "select CSValue & CSLX from ReportCS", "{1}日期型"},
        DdlCase{"ReportEditField",
                "create table ReportEditField(id counter PRIMARY KEY, ReportID int, Title "
                "varchar(50), Field varchar(50), LX varchar(30), FieldValue varchar(50), "
                "FieldSql varchar(250), FieldDefault varchar(250), FieldList varchar(250), "
                "NoEmpty bit, CheckExists bit, SortID int)",
                "insert into ReportEditField(Title, NoEmpty, CheckExists) values('姓名', 1, 0)",
                "select NoEmpty & ',' & CheckExists from ReportEditField", "-1,0"},
        DdlCase{"PackageReportList",
                "create table ReportList(id int, title varchar(50),lb int, ssql text, CsList "
                "varchar(100), groupfield varchar(50), Type int, bh varchar(50))",
                "insert into ReportList(id, title, bh) values(7, 'a', '001')",
                "select id & bh from ReportList", "7001"},
        DdlCase{"PackageReportField",
                "create table ReportField(id counter PRIMARY KEY, ReportID int, Title "
                "varchar(50), Field varchar(50), FieldFormat varchar(50), Width int, HJFlag bit,  "
                "SortID int, isShow bit, isPrint bit, Align int)",
                "insert into ReportField(Title, isShow, isPrint) values('x', true, false)",
                "select isShow & ',' & isPrint from ReportField where isShow", "-1,0"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Jet's multi-column ADD comes as one statement. Existing rows hold null in the new columns, so
// after setting both bits to 1 the read-back is "-1-1/": each bit reads as -1 and the null Align
// joins as nothing. Both the bare "Add" form and the "add column" form are accepted.
TEST_F(LocalEngine, AlterTableAddsSeveralColumnsInOneStatement)
{
    conn.execute(
        QStringLiteral("create table ReportField(id counter PRIMARY KEY, Title varchar(50))"));
    conn.execute(QStringLiteral("insert into ReportField(Title) values('a')"));
    conn.execute(QStringLiteral("Alter table ReportField Add isShow bit, isPrint bit, Align int"));
    conn.execute(QStringLiteral("update ReportField set isShow=1, isPrint=1"));
    EXPECT_EQ(scalar(QStringLiteral(
                  "select isShow & isPrint & '/' & Align from ReportField where isShow")),
              QStringLiteral("-1-1/"));
    const auto rs = conn.openQuery(QStringLiteral("select * from ReportField"));
    // Added columns keep their declared kinds: bit reports Boolean and int reports Integer.
    EXPECT_EQ(rs->field(rs->fieldIndex(QStringLiteral("isShow"))).kind, FieldKind::Boolean);
    EXPECT_EQ(rs->field(rs->fieldIndex(QStringLiteral("Align"))).kind, FieldKind::Integer);

    conn.execute(QStringLiteral("Alter table ReportField Add MXReportName varchar(50)"));
    conn.execute(QStringLiteral("alter table ReportField add column fav int"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportField where fav is null and "
                                    "MXReportName is null")),
              QStringLiteral("1"));
}

// A multi-column ADD that fails partway leaves no column behind. Align is listed before the
// duplicate isShow, yet afterwards the table still has only its two columns.
TEST_F(LocalEngine, AlterTableAddingSeveralColumnsIsWholeOrNothing)
{
    conn.execute(QStringLiteral("create table ReportField(id counter PRIMARY KEY, isShow bit)"));
    EXPECT_THROW(conn.execute(QStringLiteral(
                     "Alter table ReportField Add Align int, isShow bit, isPrint bit")),
                 DbError);
    const auto rs = conn.openQuery(QStringLiteral("select * from ReportField"));
    EXPECT_EQ(rs->fieldCount(), 2);
    // Inside the caller's transaction the failed statement takes back only its own parts.
    conn.execute(QStringLiteral("begin"));
    conn.execute(QStringLiteral("Alter table ReportField Add Align int"));
    EXPECT_THROW(conn.execute(QStringLiteral("Alter table ReportField Add isPrint bit, Align int")),
                 DbError);
    // The commit keeps the Align added before the failed statement, giving three columns; the
    // isPrint from the failed statement is gone.
    conn.execute(QStringLiteral("commit"));
    EXPECT_EQ(conn.openQuery(QStringLiteral("select * from ReportField"))->fieldCount(), 3);
}

// Rows get ids 1 to 3. After id 3 is deleted, the next insert gets 4. The counter column is
// flagged autoIncrement in the recordset; the plain column is not.
TEST_F(LocalEngine, CounterKeysNumberNewRows)
{
    conn.execute(QStringLiteral("create table t(id counter PRIMARY KEY, name varchar(20))"));
    for (int i = 0; i < 3; ++i)
        conn.execute(QStringLiteral("insert into t(name) values('x')"));
    conn.execute(QStringLiteral("delete from t where id=3"));
    conn.execute(QStringLiteral("insert into t(name) values('y')"));
    // Like Access, a deleted number is not given out again.
    EXPECT_EQ(scalar(QStringLiteral("select max(id) from t")), QStringLiteral("4"));
    const auto rs = conn.openQuery(QStringLiteral("select * from t"));
    EXPECT_TRUE(rs->field(0).autoIncrement);
    EXPECT_FALSE(rs->field(1).autoIncrement);
}

// #…# literals in month-day-year, slash and year-first forms all compare against the stored
// date-time text. The between window catches the midnight row and the evening row (2). The >=
// bound at the start of that day catches three rows. The < bound at a time of day excludes the row
// stored at exactly that time.
TEST_F(LocalEngine, DateLiteralsCompareWithStoredDateTimes)
{
    conn.execute(QStringLiteral("create table kf(id counter PRIMARY KEY, rq datetime)"));
    conn.execute(QStringLiteral("insert into kf(rq) values('2026-12-10 23:59:59')"));
    conn.execute(QStringLiteral("insert into kf(rq) values('2026-12-11 00:00:00')"));
    conn.execute(QStringLiteral("insert into kf(rq) values('2026-12-11 18:30:00')"));
    conn.execute(QStringLiteral("insert into kf(rq) values('2026-12-12 00:00:00')"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kf where rq between #12-11-2026 "
                                    "00:00:00# and #12-11-2026 23:59:59#")),
              QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kf where rq >= #12/11/2026#")),
              QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kf where rq < #2026-12-11 18:30#")),
              QStringLiteral("2"));
    const auto rs = conn.openQuery(QStringLiteral("select rq from kf order by rq"));
    EXPECT_EQ(rs->field(0).kind, FieldKind::DateTime);
    // asDateTime parses the earliest row back into a QDateTime equal to the value inserted.
    EXPECT_EQ(rs->asDateTime(QStringLiteral("rq")),
              QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59)));
}

// Operator translation must leave quoted text alone; the doubled quote in 'O''Brien' stores one
// apostrophe.
TEST_F(LocalEngine, JetExpressionsOutsideLiteralsOnly)
{
    conn.execute(
        QStringLiteral("create table g(id counter PRIMARY KEY, name varchar(20), "
                       "memo Text, paid bit)"));
    conn.execute(
        QStringLiteral("insert into g(name, memo, paid) values('O''Brien', 'a & b "
                       "#1-1-2000#', true)"));
    // The ampersand and the #…# inside the literal are text, not operators.
    EXPECT_EQ(scalar(QStringLiteral("select memo from g")), QStringLiteral("a & b #1-1-2000#"));
    // A double-quoted string is a text literal here, and a true bit joins as -1, so name, dash and
    // -1 give "O'Brien--1".
    EXPECT_EQ(scalar(QStringLiteral("select name & \"-\" & paid from g where paid = true")),
              QStringLiteral("O'Brien--1"));
    // Case-insensitive comparison of texts, as in Access.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from g where name = 'o''brien'")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from g where name like 'O''B%'")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select top 1 name from g order by name")),
              QStringLiteral("O'Brien"));
    // memo is not null, so iif takes its second branch: left(name, 1) gives "O" and right(name, 2)
    // gives "en".
    EXPECT_EQ(scalar(QStringLiteral("select iif(isnull(memo), 'none', left(name, 1) & "
                                    "right(name, 2)) from g")),
              QStringLiteral("Oen"));
}

// + joins when either side is non-numeric text and adds when both are numbers or numeric text: fh
// holding '101' plus 1 gives 102, while id + xm gives 1 followed by the name. On a date-time, +
// adds days, so 0.5 moves the value twelve hours. Null on either side makes the result null, which
// reads as empty text.
TEST_F(LocalEngine, PlusJoinsTextsAndAddsNumbersAsJetDoes)
{
    conn.execute(
        QStringLiteral("create table k(id counter PRIMARY KEY, xm varchar(20), fh varchar(5), "
                       "rq datetime, n int)"));
    conn.execute(QStringLiteral(
        "insert into k(xm, fh, rq, n) values('张三', '101', '2026-12-10 08:00:00', 5)"));
    const struct
    {
        const char *expression;
        const char *expected;
    } cases[] = {{"xm + '(' + fh + ')'", "张三(101)"},
                 {"n + 1", "6"},
                 {"10 - 3 + 2", "9"},
                 {"2 * 3 + 4 * 5", "26"},
                 {"fh + 1", "102"},
                 {"id + xm", "1张三"},
                 {"rq + 1", "2026-12-11 08:00:00"},
                 {"rq + 0.5", "2026-12-10 20:00:00"},
                 {"'a' + null", ""},
                 {"1.5 + 1", "2.5"}};
    // Streams the expression on failure, so the message shows which case broke.
    for (const auto &c : cases)
        EXPECT_EQ(scalar(QStringLiteral("select ") + QString::fromUtf8(c.expression) +
                         QStringLiteral(" from k")),
                  QString::fromUtf8(c.expected))
            << c.expression;
}

// Any non-zero value written to a bit column is stored as -1, zero as 0, and null stays null.
// Updating row 2 to 5 therefore leaves two rows equal to -1.
TEST_F(LocalEngine, BooleansAreStoredAsMinusOneWhateverTheStatementWrites)
{
    conn.execute(QStringLiteral("create table b(id counter PRIMARY KEY, f bit)"));
    conn.execute(QStringLiteral("insert into b(f) values(1)"));
    conn.execute(QStringLiteral("insert into b(f) values(0)"));
    conn.execute(QStringLiteral("insert into b(f) values(null)"));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(coalesce(f, 'n')) from b")),
              QStringLiteral("-1,0,n"));
    conn.execute(QStringLiteral("update b set f=5 where id=2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from b where f=-1")), QStringLiteral("2"));
}

// Computed columns get their kind from their values. The money column stays Currency, but sum over
// it reports Float, count reports Integer and max over a date-time reports DateTime. A text
// literal is Text, and an all-null column also falls back to Text. A date-time at midnight reads
// through asString as the date alone, and null reads as an empty string and as 0.
TEST_F(LocalEngine, ComputedColumnsTakeTheirKindFromTheValues)
{
    conn.execute(QStringLiteral("create table m(id counter PRIMARY KEY, je money, rq datetime)"));
    conn.execute(QStringLiteral("insert into m(je, rq) values(12.5, '2026-01-02 03:04:05')"));
    conn.execute(QStringLiteral("insert into m(je, rq) values(7, '2026-01-03 00:00:00')"));
    const auto rs = conn.openQuery(QStringLiteral(
        "select je, sum(je) as s, count(*) as n, max(rq) as last, 'x' as t, null as z from m"));
    EXPECT_EQ(rs->field(0).kind, FieldKind::Currency);
    EXPECT_EQ(rs->field(1).kind, FieldKind::Float);
    EXPECT_EQ(rs->field(2).kind, FieldKind::Integer);
    EXPECT_EQ(rs->field(3).kind, FieldKind::DateTime);
    EXPECT_EQ(rs->field(4).kind, FieldKind::Text);
    EXPECT_EQ(rs->field(5).kind, FieldKind::Text);
    EXPECT_DOUBLE_EQ(rs->asFloat(QStringLiteral("s")), 19.5);
    EXPECT_EQ(rs->asString(QStringLiteral("last")), QStringLiteral("2026-01-03"));
    EXPECT_EQ(rs->asString(QStringLiteral("z")), QString());
    EXPECT_EQ(rs->asInteger(QStringLiteral("z")), 0);
}

// Text produced by format, cstr or a literal stays Text even when it looks like a date, and keeps
// its written form. Only rq + 1, still in the stored date-time form, becomes DateTime, so its
// second row at midnight shows as the date only.
TEST_F(LocalEngine, ComputedTextStaysAsWritten)
{
    conn.execute(QStringLiteral("create table m(id counter PRIMARY KEY, rq datetime)"));
    conn.execute(QStringLiteral("insert into m(rq) values('2024-12-11 13:05:00')"));
    conn.execute(QStringLiteral("insert into m(rq) values('2024-12-12 00:00:00')"));
    const auto rs = conn.openQuery(QStringLiteral(
        "select format(rq, 'yyyy-mm-dd hh:nn') as f, '2026-01-01 08:00' as lit, "
        "cstr(id) & '' as c, format(rq, 'yyyy-mm-dd') as d, rq + 1 as moved from m order by id"));
    const struct
    {
        const char *field;
        FieldKind kind;
        const char *first;
        const char *second;
    } expected[] = {{"f", FieldKind::Text, "2024-12-11 13:05", "2024-12-12 00:00"},
                    {"lit", FieldKind::Text, "2026-01-01 08:00", "2026-01-01 08:00"},
                    {"c", FieldKind::Text, "1", "2"},
                    {"d", FieldKind::Text, "2024-12-11", "2024-12-12"},
                    // Values in the stored form are date-times, shown as such.
                    {"moved", FieldKind::DateTime, "2024-12-12 13:05:00", "2024-12-13"}};
    // first() rewinds before each column is read, because the previous pass left the cursor on row
    // two.
    for (const auto &e : expected) {
        const QString name = QString::fromLatin1(e.field);
        EXPECT_EQ(rs->field(rs->fieldIndex(name)).kind, e.kind) << e.field;
        rs->first();
        EXPECT_EQ(rs->asString(name), QString::fromUtf8(e.first)) << e.field;
        rs->next();
        EXPECT_EQ(rs->asString(name), QString::fromUtf8(e.second)) << e.field;
    }
}

// DbError::message() keeps the engine's own text. An empty statement and a misspelled keyword both
// throw rather than doing nothing.
TEST_F(LocalEngine, ErrorsCarryTheEngineMessage)
{
    try {
        conn.openQuery(QStringLiteral("select * from nowhere"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: nowhere")))
            << e.message().toStdString();
    }
    EXPECT_THROW(conn.execute(QString()), DbError);
    EXPECT_THROW(conn.execute(QStringLiteral("create tabel x(a int)")), DbError);
}

// openQuery refuses text that holds a second statement, and none of it runs, so the delete never
// happens and the count stays 1. The error gives the separator's position: the 33rd character,
// counting each character of the table name as one.
TEST_F(LocalEngine, AQueryRunsOneStatementOnly)
{
    conn.execute(QStringLiteral("create table 客人(id counter PRIMARY KEY, 姓名 varchar(20))"));
    conn.execute(QStringLiteral("insert into 客人(姓名) values('张三')"));
    try {
        conn.openQuery(
            QStringLiteral("select * from 客人 where id in (1); delete from 客人; "
                           "select 1 as id"));
        FAIL() << "stacked statements ran";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("第 33 个字符的“;”")))
            << e.message().toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 客人")), QStringLiteral("1"));
    // A closing separator, and separators inside literals and comments, are no second statement.
    EXPECT_EQ(scalar(QStringLiteral("select 姓名 from 客人 where 姓名<>'a;b' /* ; */ ; -- x")),
              QStringLiteral("张三"));
}

// A table the adapter did not make compares texts with case; Jet statements on it do not.
TEST(LocalEngineHostTables, TextComparisonsIgnoreLetterCase)
{
    // The table is built with the raw sqlite3 API, so it has the engine's default case-sensitive
    // text comparison and an index on title. Statements sent through the adapter must still
    // compare without case.
    test::TestDatabase db;
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "create table ReportList(id integer primary key, title text);"
                           "create index ReportListTitle on ReportList(title);"
                           "insert into ReportList(title) values('Guest List'), ('Bills'), ('x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    Connection conn;
    conn.openLocal(db.path());
    const auto count = [&](const char *where) {
        return conn
            .openQuery(QStringLiteral("select count(*) from ReportList where ") +
                       QString::fromUtf8(where))
            ->value(0)
            .toInt();
    };
    // The rows are 'Guest List', 'Bills' and 'x'. Once case is ignored, > 'c' and < 'H' matches
    // only Guest List, in ('BILLS', 'X') matches two, and not in leaves one.
    EXPECT_EQ(count("title = 'guest list'"), 1);
    EXPECT_EQ(count("'GUEST LIST' = title"), 1);
    EXPECT_EQ(count("title <> 'GUEST list'"), 2);
    EXPECT_EQ(count("title > 'c' and title < 'H'"), 1);
    EXPECT_EQ(count("title in ('BILLS', 'X')"), 2);
    EXPECT_EQ(count("title not in ('BILLS', 'X')"), 1);
    EXPECT_EQ(count("title between 'A' and 'C'"), 1);
    EXPECT_EQ(count("title like 'guest%'"), 1);
    EXPECT_EQ(count("id in (select id from ReportList where title = 'bills')"), 1);
    // The update's where clause also matches without case, so the row is rewritten in upper case
    // and an exact match then finds it.
    conn.execute(QStringLiteral("update ReportList set title = 'BILLS' where title = 'bills'"));
    EXPECT_EQ(count("title = 'BILLS'"), 1);
}

// openLocal on a missing path fails with the engine message, and the message includes the file
// name.
TEST(LocalEngineOpen, MissingOrForeignFilesFailWithTheEngineMessage)
{
    test::TestDatabase db;
    Connection conn;
    try {
        conn.openLocal(db.path());
        FAIL() << "a missing file opened";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("unable to open database file")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("test.mdb")));
    }
    // A failed open must not leave a new file behind.
    EXPECT_FALSE(QFile::exists(db.path()));

    QFile junk(db.path());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.close();
    try {
        conn.openLocal(db.path());
        FAIL() << "an empty file opened";
    } catch (const DbError &e) {
        // A zero-length file is refused with the adapter's own wording, and the check below shows
        // it is left at zero bytes. A non-empty file of filler bytes then gets the engine's
        // not-a-database error instead.
        EXPECT_TRUE(e.message().contains(QStringLiteral("空文件（0 字节）")))
            << e.message().toStdString();
    }
    EXPECT_EQ(QFileInfo(db.path()).size(), 0);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'J'));
    junk.close();
    try {
        conn.openLocal(db.path());
        FAIL() << "a file that is no database opened";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a database")))
            << e.message().toStdString();
    }
}

}  // namespace

namespace {

// The progress callback returns true to ask for a stop. It is called repeatedly while a statement
// runs, and returning true on the third call aborts the recursive ten-million-row count with the
// adapter's fixed cancel message.
TEST(LocalEngineProgress, ALongStatementCanBeCancelled)
{
    test::TestDatabase db;
    Connection conn;
    conn.openLocal(db.path(), true);
    int calls = 0;
    conn.setProgress([&calls] { return ++calls >= 3; });
    const QString slow = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000000) "
        "select count(*) from n");
    try {
        conn.openQuery(slow);
        FAIL() << "the statement ran to its end";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("查询已取消"));
    }
    // Exactly three calls: nothing more is called after the stop.
    EXPECT_EQ(calls, 3);
    // An empty function clears the callback, so later statements run to the end, and the
    // connection stays usable.
    conn.setProgress({});
    EXPECT_EQ(conn.openQuery(QStringLiteral("select 1+1"))->value(0).toInt(), 2)
        << "the connection works on after a cancel";
}

}  // namespace

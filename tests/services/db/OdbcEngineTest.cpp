/*
 * Tests OdbcEngine against a SQLite database reached through the SQLite3 ODBC driver, and against
 * a live SQL Server when TAVI_MSSQL names one. Each fixture test gets the SQLite database in a
 * fresh temporary directory. The engine is built from a connection string; execute runs statements
 * and returns changed row counts, query returns a ResultTable whose columns carry kind, name and
 * source, and insertRow adds a row and returns its new id. A failure is expected as a thrown
 * DbError holding the driver's diagnostics, after which the same engine must still answer queries.
 */
#include "services/db/DbError.h"
#include "services/db/OdbcEngine.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

using tavi::db::DbError;
using tavi::db::FieldKind;
using tavi::db::OdbcEngine;
using tavi::db::ResultTable;

namespace {

// A connection string for the SQLite3 ODBC driver with its database file inside dir, so each
// temporary directory gives an empty database.
QString sqlite3ConnectionString(const QTemporaryDir &dir)
{
    return QStringLiteral("DRIVER=SQLite3;Database=") + dir.filePath(QStringLiteral("odbc.db"));
}

// The message of the DbError `run` throws, or a note that it threw none.
template <typename Run>
QString errorOf(Run run)
{
    // Only DbError is caught; any other exception leaves the test failing.
    try {
        run();
    } catch (const DbError &e) {
        return e.message();
    }
    return QStringLiteral("<no DbError>");
}

// Fixture giving each test its own temporary directory and an engine connected to a new database
// in it.
class OdbcEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before connecting if the directory could not be made.
        ASSERT_TRUE(m_dir.isValid());
        m_engine = std::make_unique<OdbcEngine>(sqlite3ConnectionString(m_dir));
    }

    // m_dir is declared before m_engine, so the engine is destroyed first and the directory
    // holding its database afterwards.
    QTemporaryDir m_dir;
    std::unique_ptr<OdbcEngine> m_engine;
};

// Each declared type maps to one FieldKind in column order: the autoincrement id and integer to
// Integer, bit to Boolean, float, money and decimal to Float, Currency and Decimal, datetime to
// DateTime, varchar to Text and text to LongText.
TEST_F(OdbcEngineTest, ReportsKindsAndValuesOfEveryColumnType)
{
    m_engine->execute(QStringLiteral(
        "CREATE TABLE guests (id INTEGER PRIMARY KEY AUTOINCREMENT, visits integer, vip bit, "
        "rate float, balance money, deposit decimal(10,2), arrived datetime, name varchar(20), "
        "notes text)"));
    m_engine->execute(QStringLiteral(
        "INSERT INTO guests (visits, vip, rate, balance, deposit, arrived, name, notes) "
        "VALUES (3, 1, 0.25, 1234.5, 99.95, '2024-03-01 14:30:05', '张三', '综合报表')"));
    // Row 1 sets only visits, to NULL, so every column except id must read as null.
    m_engine->execute(QStringLiteral("INSERT INTO guests (visits) VALUES (NULL)"));
    // 12,000 Chinese characters: more than one SQLGetData call returns.
    m_engine->execute(
        QStringLiteral("INSERT INTO guests (notes) "
                       "VALUES (replace(hex(zeroblob(6000)), '00', '张三'))"));
    m_engine->execute(QStringLiteral("INSERT INTO guests (visits) VALUES ('n/a')"));

    const std::unique_ptr<ResultTable> t =
        m_engine->query(QStringLiteral("SELECT * FROM guests ORDER BY id"));

    const FieldKind kinds[] = {FieldKind::Integer,  FieldKind::Integer,  FieldKind::Boolean,
                               FieldKind::Float,    FieldKind::Currency, FieldKind::Decimal,
                               FieldKind::DateTime, FieldKind::Text,     FieldKind::LongText};
    // ASSERT on the count keeps the loop and the fixed indexes below in range.
    ASSERT_EQ(t->columnCount(), int(std::size(kinds)));
    for (int c = 0; c < t->columnCount(); ++c)
        EXPECT_EQ(t->info(c).kind, kinds[c]) << t->info(c).name.toStdString();
    ASSERT_EQ(t->rowCount(), 4);

    EXPECT_EQ(t->column(0).value(0), QVariant(qint64(1)));
    EXPECT_EQ(t->column(1).value(0), QVariant(qint64(3)));
    EXPECT_EQ(t->column(2).value(0), QVariant(true));
    EXPECT_EQ(t->column(3).value(0), QVariant(0.25));
    EXPECT_EQ(t->column(4).value(0), QVariant(1234.5));
    EXPECT_EQ(t->column(5).value(0), QVariant(99.95));
    EXPECT_EQ(t->column(6).value(0), QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5))));
    EXPECT_EQ(t->column(7).value(0), QVariant(QStringLiteral("张三")));
    EXPECT_EQ(t->column(8).value(0), QVariant(QStringLiteral("综合报表")));

    // id is filled even in row 1, which gave it no value.
    EXPECT_FALSE(t->column(0).isNull(1));
    for (int c = 1; c < t->columnCount(); ++c)
        EXPECT_TRUE(t->column(c).isNull(1)) << t->info(c).name.toStdString();

    // zeroblob(6000) has 6000 zero bytes, hex turns them into 6000 "00" pairs and replace makes
    // each pair 张三, so the value is 6000 copies, 12,000 characters.
    EXPECT_EQ(t->column(8).value(2).toString(), QStringLiteral("张三").repeated(6000));

    // SQLite keeps a text in an integer column; it must not come back as NULL or 0.
    EXPECT_EQ(t->column(1).value(3), QVariant(QStringLiteral("n/a")));
}

// Besides names, info reports whether a column autoincrements and which table and column it comes
// from; the expression g.id + 1 has neither.
TEST_F(OdbcEngineTest, DescribesColumnNamesAndSources)
{
    m_engine->execute(QStringLiteral(
        "CREATE TABLE guests (id INTEGER PRIMARY KEY AUTOINCREMENT, name varchar(20))"));

    const std::unique_ptr<ResultTable> t = m_engine->query(
        QStringLiteral("SELECT g.id, g.name, g.name AS 姓名, g.id + 1 AS next FROM guests g"));

    ASSERT_EQ(t->columnCount(), 4);
    EXPECT_EQ(t->info(0).name, QStringLiteral("id"));
    EXPECT_EQ(t->info(2).name, QStringLiteral("姓名"));
    EXPECT_EQ(t->info(3).name, QStringLiteral("next"));
    EXPECT_TRUE(t->info(0).autoIncrement);
    EXPECT_FALSE(t->info(1).autoIncrement);
    EXPECT_EQ(t->info(0).baseTable, QStringLiteral("guests"));
    EXPECT_EQ(t->info(0).baseColumn, QStringLiteral("id"));
    EXPECT_EQ(t->info(1).baseColumn, QStringLiteral("name"));
    // The SQLite driver names an aliased column's source after the alias, so only its table
    // is checked.
    EXPECT_EQ(t->info(2).baseTable, QStringLiteral("guests"));
    EXPECT_TRUE(t->info(3).baseTable.isEmpty());
    EXPECT_TRUE(t->info(3).baseColumn.isEmpty());
    EXPECT_EQ(m_engine->productName(), QStringLiteral("SQLite"));
}

// One bind case: a name, also used as the test name, the column type, the value bound to the
// placeholder and the value expected back, whose QMetaType must match as well.
struct BindCase
{
    const char *name;
    const char *columnType;
    QVariant value;
    QVariant expected;
};

class OdbcEngineBindTest : public OdbcEngineTest, public ::testing::WithParamInterface<BindCase>
{};

TEST_P(OdbcEngineBindTest, ReadsBackWhatWasBound)
{
    const BindCase &c = GetParam();
    m_engine->execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v %1)")
                          .arg(QLatin1String(c.columnType)));
    // With one bound parameter, execute returns the changed row count, 1 for one insert.
    EXPECT_EQ(m_engine->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {c.value}), 1);

    const std::unique_ptr<ResultTable> t = m_engine->query(QStringLiteral("SELECT v FROM t"));
    ASSERT_EQ(t->rowCount(), 1);
    const QVariant v = t->column(0).value(0);
    // Types are compared before values: a bound int must come back as qint64 and a bound QDate as
    // a QDateTime at midnight.
    EXPECT_EQ(v.metaType(), c.expected.metaType());
    EXPECT_EQ(v, c.expected);

    // The same binding must also work as a comparison operand.
    if (!c.value.isNull()) {
        const std::unique_ptr<ResultTable> found =
            m_engine->query(QStringLiteral("SELECT id FROM t WHERE v = ?"), {c.value});
        EXPECT_EQ(found->rowCount(), 1);
    }
}

// An invalid QVariant and a QString-typed null must both store NULL, and the bytes case starts
// with a zero byte, so binary data must come back whole.
INSTANTIATE_TEST_SUITE_P(
    EachVariantType, OdbcEngineBindTest,
    ::testing::Values(BindCase{"Invalid", "integer", QVariant(), QVariant()},
                      BindCase{"TypedNull", "varchar(20)", QVariant(QMetaType::fromType<QString>()),
                               QVariant()},
                      BindCase{"Bool", "bit", QVariant(true), QVariant(true)},
                      BindCase{"Int", "integer", QVariant(42), QVariant(qint64(42))},
                      BindCase{"Int64", "integer", QVariant(qint64(9000000000LL)),
                               QVariant(qint64(9000000000LL))},
                      BindCase{"Double", "float", QVariant(2.5), QVariant(2.5)},
                      BindCase{"ChineseText", "varchar(20)", QVariant(QStringLiteral("综合报表")),
                               QVariant(QStringLiteral("综合报表"))},
                      BindCase{"EmptyText", "varchar(20)", QVariant(QString(QLatin1String(""))),
                               QVariant(QString(QLatin1String("")))},
                      BindCase{"DateTime", "datetime",
                               QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5, 123))),
                               QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5, 123)))},
                      BindCase{"Date", "datetime", QVariant(QDate(2024, 3, 1)),
                               QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0)))},
                      BindCase{"Bytes", "blob", QVariant(QByteArray("\0\1\377tavi", 7)),
                               QVariant(QByteArray("\0\1\377tavi", 7))}),
    [](const ::testing::TestParamInfo<BindCase> &testInfo) {
        return std::string(testInfo.param.name);
    });

// insertRow takes bare table and column names, here with spaces, while the test's own SQL brackets
// them.
TEST_F(OdbcEngineTest, InsertRowReturnsTheNewIds)
{
    m_engine->execute(
        QStringLiteral("CREATE TABLE [guest list] (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, [full name] varchar(20), rate float)"));
    const QString table = QStringLiteral("guest list");
    const QStringList columns = {QStringLiteral("full name"), QStringLiteral("rate")};
    const QString id = QStringLiteral("id");

    const QVariant first = m_engine->insertRow(table, columns, {QStringLiteral("张三"), 1.5}, id);
    const QVariant second =
        m_engine->insertRow(table, columns, {QStringLiteral("综合报表"), 2.5}, id);
    // No columns and no values still add a row; its id 3 is returned and its other columns stay
    // null.
    const QVariant third = m_engine->insertRow(table, {}, {}, id);
    // An empty id column name makes insertRow return an invalid QVariant, though the row, id 4, is
    // still added.
    const QVariant none = m_engine->insertRow(table, columns, {QStringLiteral("李四"), 3.5}, {});

    EXPECT_EQ(first, QVariant(qint64(1)));
    EXPECT_EQ(second, QVariant(qint64(2)));
    EXPECT_EQ(third, QVariant(qint64(3)));
    EXPECT_FALSE(none.isValid());

    const std::unique_ptr<ResultTable> t = m_engine->query(
        QStringLiteral("SELECT id, [full name], rate FROM [guest list] ORDER BY id"));
    ASSERT_EQ(t->rowCount(), 4);
    // The id read from the table equals the one insertRow returned.
    EXPECT_EQ(t->column(0).value(1), second);
    EXPECT_EQ(t->column(1).value(0), QVariant(QStringLiteral("张三")));
    EXPECT_EQ(t->column(1).value(1), QVariant(QStringLiteral("综合报表")));
    EXPECT_TRUE(t->column(1).isNull(2));
    EXPECT_EQ(t->column(1).value(3), QVariant(QStringLiteral("李四")));
    EXPECT_EQ(t->column(2).value(1), QVariant(2.5));
}

// An insert of three rows, an update matching the two floor-1 rooms and a delete matching nothing
// return 3, 2 and 0.
TEST_F(OdbcEngineTest, ExecuteReturnsTheRowsItChanged)
{
    m_engine->execute(QStringLiteral("CREATE TABLE rooms (no integer, floor integer)"));
    EXPECT_EQ(
        m_engine->execute(QStringLiteral("INSERT INTO rooms VALUES (101, 1), (102, 1), (201, 2)")),
        3);
    EXPECT_EQ(m_engine->execute(QStringLiteral("UPDATE rooms SET floor = 10 WHERE floor = ?"), {1}),
              2);
    EXPECT_EQ(m_engine->execute(QStringLiteral("DELETE FROM rooms WHERE floor = 99")), 0);
}

// One error case: a name, the failing SQL, its parameters, and text the driver's message must
// contain.
struct ErrorCase
{
    const char *name;
    const char *sql;
    QVariantList params;
    const char *driverText;
};

class OdbcEngineErrorTest : public OdbcEngineTest, public ::testing::WithParamInterface<ErrorCase>
{};

TEST_P(OdbcEngineErrorTest, ThrowsTheDriversMessageAndStaysUsable)
{
    const ErrorCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);

    // The same SQL runs through query and through execute, and each must throw.
    const QString fromQuery = errorOf([&] { m_engine->query(sql, c.params); });
    const QString fromExecute = errorOf([&] { m_engine->execute(sql, c.params); });

    EXPECT_TRUE(fromQuery.contains(QLatin1String(c.driverText))) << fromQuery.toStdString();
    // Only the query message is checked for the [SQLite] source tag at its start.
    EXPECT_TRUE(fromQuery.startsWith(QLatin1String("[SQLite]"))) << fromQuery.toStdString();
    EXPECT_TRUE(fromExecute.contains(QLatin1String(c.driverText))) << fromExecute.toStdString();

    // After both failures the engine must still run a plain query.
    const std::unique_ptr<ResultTable> t = m_engine->query(QStringLiteral("SELECT 1 AS one"));
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->column(0).value(0).toInt(), 1);
}

// The third case binds a parameter, so the failure also comes on a statement that takes
// parameters.
INSTANTIATE_TEST_SUITE_P(
    InvalidStatements, OdbcEngineErrorTest,
    ::testing::Values(ErrorCase{"Syntax", "SELEC 1", {}, "syntax error"},
                      ErrorCase{"MissingTable", "SELECT * FROM missing", {}, "no such table"},
                      ErrorCase{"MissingTableWithParameter",
                                "SELECT * FROM missing WHERE id = ?",
                                {1},
                                "no such table"}),
    [](const ::testing::TestParamInfo<ErrorCase> &testInfo) {
        return std::string(testInfo.param.name);
    });

// The SQLite driver rewrites ODBC escapes whatever it is told, so a brace outside quotes never
// reaches it; inside a literal it is text.
TEST_F(OdbcEngineTest, BracesOutsideQuotesAreNeverRewritten)
{
    // Both statements put their first brace at the eighth character, counting from 1, so one
    // expected message fits both.
    for (const char *sql : {"SELECT {1} AS x", "SELECT {d '2020-01-01'} AS x WHERE 1 = ?"}) {
        const QString error = errorOf([&] { m_engine->query(QString::fromUtf8(sql), {1}); });
        EXPECT_TRUE(error.contains(QStringLiteral("引号外含有“{”（第 8 个字符）")))
            << error.toStdString();
    }
    // Braces inside a single-quoted literal, a double-quoted name and a trailing -- comment are
    // accepted, and the literal reads back as {1}.
    const auto t =
        m_engine->query(QStringLiteral("SELECT '{1}' AS x, \"a{\" AS y FROM (SELECT "
                                       "1 AS \"a{\") -- {"));
    EXPECT_EQ(t->column(0).value(0).toString(), QStringLiteral("{1}"));
}

// Chinese texts, literal or bound, and a Chinese column alias must come through unchanged while
// the thread runs under the C locale.
TEST(OdbcEngineLocaleTest, KeepsChineseUnderAnAsciiLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const locale_t ascii = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    ASSERT_NE(ascii, locale_t(nullptr));
    // uselocale changes only the calling thread and returns the previous locale, which the guard
    // restores before freeing the C locale, even when an ASSERT returns early.
    const locale_t previous = uselocale(ascii);
    const auto restore = qScopeGuard([&] {
        uselocale(previous);
        freelocale(ascii);
    });

    OdbcEngine engine(sqlite3ConnectionString(dir));
    engine.execute(QStringLiteral("CREATE TABLE t (name varchar(20))"));
    engine.execute(QStringLiteral("INSERT INTO t VALUES ('张三')"));
    engine.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("综合报表")});

    const std::unique_ptr<ResultTable> t =
        engine.query(QStringLiteral("SELECT name AS 姓名 FROM t ORDER BY rowid"));
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->info(0).name, QStringLiteral("姓名"));
    EXPECT_EQ(t->column(0).value(0), QVariant(QStringLiteral("张三")));
    EXPECT_EQ(t->column(0).value(1), QVariant(QStringLiteral("综合报表")));
}

// One failed-connection case: a name, the connection string, the prefix every message line must
// start with, text the message must contain, and the least number of lines.
struct ConnectCase
{
    const char *name;
    const char *connectionString;
    const char *source;
    const char *text;
    int records;
};

class OdbcEngineConnectTest : public ::testing::TestWithParam<ConnectCase>
{};

TEST_P(OdbcEngineConnectTest, FailsWithEveryDiagnosticRecord)
{
    const ConnectCase &c = GetParam();
    const QString message =
        errorOf([&] { OdbcEngine engine(QString::fromUtf8(c.connectionString)); });
    EXPECT_TRUE(message.contains(QLatin1String(c.text))) << message.toStdString();
    // Each diagnostic record is one line of the message, so there must be at least as many lines
    // as the case's records.
    const QStringList lines = message.split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), c.records) << message.toStdString();
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(QLatin1String(c.source))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BadConnections, OdbcEngineConnectTest,
    ::testing::Values(ConnectCase{"UnknownDriver", "DRIVER=TaviNoSuchDriver;Database=none.db",
                                  "[unixODBC][Driver Manager]", "TaviNoSuchDriver", 1},
                      // Nothing listens on port 1, so the refusal is immediate.
                      ConnectCase{"ServerNotListening",
                                  "DRIVER=FreeTDS;Server=127.0.0.1;Port=1;Database=hotel;"
                                  "TDS_Version=7.4;ClientCharset=UTF-8;UID=tavi;PWD=none",
                                  "[FreeTDS]", "Unable to connect", 2}),
    [](const ::testing::TestParamInfo<ConnectCase> &testInfo) {
        return std::string(testInfo.param.name);
    });

// A statement left open after a query or an update would block the next statements or the final
// DROP TABLE.
TEST_F(OdbcEngineTest, LeavesNothingPendingBetweenStatements)
{
    m_engine->execute(QStringLiteral("CREATE TABLE nights (n integer)"));
    // The recursive query inserts the numbers 1 to 500.
    m_engine->execute(
        QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM r WHERE i < 500) INSERT INTO nights SELECT i FROM r"));
    // Each round adds 1 to every value, so after round k the values run from 2 + k to 501 + k and
    // 250 + k + 1 of them are above 250; in round 0, 251 to 501 is 251 rows.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(m_engine->query(QStringLiteral("SELECT n FROM nights"))->rowCount(), 500);
        EXPECT_EQ(m_engine->execute(QStringLiteral("UPDATE nights SET n = n + 1")), 500);
        EXPECT_EQ(
            m_engine->query(QStringLiteral("SELECT n FROM nights WHERE n > ?"), {250})->rowCount(),
            250 + round + 1);
    }
    // SQLite refuses to drop a table that an unfinished statement still reads.
    EXPECT_NO_THROW(m_engine->execute(QStringLiteral("DROP TABLE nights")));
}

// Runs only when TAVI_MSSQL holds a SQL Server connection string. Table names take the process id
// and a random number so runs side by side use their own tables. The scope guard drops both tables
// at the end and ignores a DbError, so one failed drop does not stop the other.
TEST(OdbcEngineLiveTest, SqlServerKeepsIdsTextsAndValues)
{
    const QByteArray connection = qgetenv("TAVI_MSSQL");
    if (connection.isEmpty())
        GTEST_SKIP() << "TAVI_MSSQL is not set: no SQL Server to test against";

    OdbcEngine engine(QString::fromUtf8(connection));
    EXPECT_TRUE(engine.productName().contains(QLatin1String("SQL Server")))
        << engine.productName().toStdString();

    const QString suffix = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') +
                           QString::number(QRandomGenerator::global()->bounded(1000000));
    // quoteIdentifier makes the names fit for SQL text, while insertRow below is given the bare
    // name in guestsTable.
    const QString guests = OdbcEngine::quoteIdentifier(QStringLiteral("tavi_guests_") + suffix);
    const QString audit = OdbcEngine::quoteIdentifier(QStringLiteral("tavi_audit_") + suffix);
    const auto dropTables = qScopeGuard([&] {
        for (const QString &t : {guests, audit}) {
            try {
                engine.execute(QStringLiteral("DROP TABLE ") + t);
            } catch (const DbError &) {
            }
        }
    });

    // The audit table numbers from 1000, so an id taken from the trigger's insert shows.
    engine.execute(QStringLiteral("CREATE TABLE %1 (id int IDENTITY(1000,1) PRIMARY KEY, "
                                  "note nvarchar(50))")
                       .arg(audit));
    engine.execute(QStringLiteral("CREATE TABLE %1 (id int IDENTITY(1,1) PRIMARY KEY, "
                                  "name nvarchar(50), rate money, vip bit, arrived datetime, "
                                  "deposit decimal(10,2), notes nvarchar(max))")
                       .arg(guests));
    // Each insert into guests fires a trigger inserting into audit, so insertRow must return 1 and
    // 2 from guests rather than an id of 1000 or more from the trigger's insert.
    engine.execute(
        QStringLiteral("CREATE TRIGGER %1 ON %2 AFTER INSERT AS "
                       "INSERT INTO %3 (note) SELECT name FROM inserted")
            .arg(OdbcEngine::quoteIdentifier(QStringLiteral("tavi_trg_") + suffix), guests, audit));

    // The driver is told not to rewrite escapes: a leftover placeholder is the server's error.
    EXPECT_THROW(engine.query(QStringLiteral("SELECT {1} AS x")), DbError);

    const QString guestsTable = QStringLiteral("tavi_guests_") + suffix;
    const QStringList columns = {QStringLiteral("name"),    QStringLiteral("rate"),
                                 QStringLiteral("vip"),     QStringLiteral("arrived"),
                                 QStringLiteral("deposit"), QStringLiteral("notes")};
    const QDateTime arrived(QDate(2024, 3, 1), QTime(14, 30, 5));
    const QString longNotes = QStringLiteral("张三").repeated(6000);
    // The notes value is 6000 copies of 张三, 12,000 characters, stored in nvarchar(max).
    EXPECT_EQ(engine.insertRow(guestsTable, columns,
                               {QStringLiteral("张三"), 12.5, true, arrived, 99.95, longNotes},
                               QStringLiteral("id")),
              QVariant(qint64(1)));
    // The second row leaves arrived and notes null.
    EXPECT_EQ(
        engine.insertRow(guestsTable, columns,
                         {QStringLiteral("综合报表"), 7.25, false, QVariant(), 0.5, QVariant()},
                         QStringLiteral("id")),
        QVariant(qint64(2)));

    const std::unique_ptr<ResultTable> t = engine.query(
        QStringLiteral("SELECT id, name, rate, vip, arrived, deposit, notes FROM %1 ORDER BY id")
            .arg(guests));
    ASSERT_EQ(t->rowCount(), 2);
    // Only the first six columns have their kind checked.
    const FieldKind kinds[] = {FieldKind::Integer, FieldKind::Text,     FieldKind::Currency,
                               FieldKind::Boolean, FieldKind::DateTime, FieldKind::Decimal};
    for (int c = 0; c < int(std::size(kinds)); ++c)
        EXPECT_EQ(t->info(c).kind, kinds[c]) << t->info(c).name.toStdString();
    EXPECT_EQ(t->column(0).value(1), QVariant(qint64(2)));
    EXPECT_EQ(t->column(1).value(0), QVariant(QStringLiteral("张三")));
    EXPECT_EQ(t->column(1).value(1), QVariant(QStringLiteral("综合报表")));
    EXPECT_EQ(t->column(2).value(0), QVariant(12.5));
    EXPECT_EQ(t->column(3).value(0), QVariant(true));
    EXPECT_EQ(t->column(3).value(1), QVariant(false));
    EXPECT_EQ(t->column(4).value(0), QVariant(arrived));
    EXPECT_TRUE(t->column(4).isNull(1));
    // The decimal is compared as a double within rounding.
    EXPECT_DOUBLE_EQ(t->column(5).value(0).toDouble(), 99.95);
    EXPECT_EQ(t->column(6).value(0).toString(), longNotes);
    EXPECT_TRUE(t->column(6).isNull(1));

    // The N literal and the alias carry non-ASCII text in both the SQL and the result name, next
    // to a bound parameter in the WHERE.
    const std::unique_ptr<ResultTable> found = engine.query(
        QStringLiteral("SELECT N'综合' + name AS 名称 FROM %1 WHERE name = ?").arg(guests),
        {QStringLiteral("张三")});
    ASSERT_EQ(found->rowCount(), 1);
    EXPECT_EQ(found->info(0).name, QStringLiteral("名称"));
    EXPECT_EQ(found->column(0).value(0), QVariant(QStringLiteral("综合张三")));

    // An update over both rows returns 2.
    EXPECT_EQ(engine.execute(QStringLiteral("UPDATE %1 SET rate = rate + 1").arg(guests)), 2);
}

}  // namespace

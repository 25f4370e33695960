/*
 * Checks that HostSchema::read lists a connection's tables and views with their columns in
 * declared order. A local file is read through its own catalogue, and a server through
 * INFORMATION_SCHEMA.COLUMNS. Results come sorted by shown name; schema dbo is dropped and any
 * other schema is kept as a prefix. quotedName brackets a name only when it would not parse bare,
 * and statementName quotes schema and table separately.
 */
#include "services/HostSchema.h"
#include "services/db/Connection.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tavi;

namespace {

// Reduces tables to their shown names so their order can be checked in one comparison.
QStringList names(const QList<SchemaTable> &tables)
{
    QStringList out;
    for (const SchemaTable &t : tables)
        out << t.shownName();
    return out;
}

TEST(HostSchema, TheLocalEngineListsTablesAndViewsWithTheirColumnsInOrder)
{
    test::TestDatabase file;
    db::Connection c;
    file.open(c, db::Connection::Kind::Local);
    c.execute(
        QStringLiteral("create table 账单(id integer primary key autoincrement, 金额 money, "
                       "[日 期] datetime)"));
    c.execute(QStringLiteral("create table Abc(x int)"));
    c.execute(QStringLiteral("create view 大额账单 as select id, 金额 from 账单 where 金额>100"));
    const QList<SchemaTable> tables = HostSchema::read(c, 0);
    // sqlite_sequence, the engine's own, is not the host's.
    EXPECT_EQ(names(tables), (QStringList{QStringLiteral("Abc"), QStringLiteral("大额账单"),
                                          QStringLiteral("账单")}));
    // Columns come in declared order, and the bracketed 日 期 comes back without its brackets.
    EXPECT_EQ(tables[2].columns,
              (QStringList{QStringLiteral("id"), QStringLiteral("金额"), QStringLiteral("日 期")}));
    // A view's columns are the ones in its select list.
    EXPECT_EQ(tables[1].columns, (QStringList{QStringLiteral("id"), QStringLiteral("金额")}));
}

// The server's catalogue views, stood in for by an attached database of that name, read through
// the ODBC engine.
TEST(HostSchema, AServerListsItsCatalogueWithSchemasOtherThanDboNamed)
{
    test::TestDatabase file;
    db::Connection c;
    file.open(c, db::Connection::Kind::Server);
    c.execute(QStringLiteral("attach database ':memory:' as INFORMATION_SCHEMA"));
    c.execute(
        QStringLiteral("create table INFORMATION_SCHEMA.COLUMNS(TABLE_SCHEMA varchar(20), "
                       "TABLE_NAME varchar(50), COLUMN_NAME varchar(50), ORDINAL_POSITION "
                       "int)"));
    c.execute(
        QStringLiteral("insert into INFORMATION_SCHEMA.COLUMNS values ('dbo', '客人', '姓名', "
                       "2), ('dbo', '客人', 'id', 1), ('sales', '订单', '号', 1), ('dbo', "
                       "'XTCS', 'CSMC', 1)"));
    // Rows are inserted unsorted and with positions out of order. The result groups them by table,
    // orders each table's columns by ORDINAL_POSITION (id before 姓名), and leaves the schema empty
    // for dbo.
    const QList<SchemaTable> tables = HostSchema::read(c, 1);
    // sales.订单 sorts before XTCS, so the order ignores case.
    EXPECT_EQ(
        tables,
        (QList<SchemaTable>{
            {QStringLiteral("sales"), QStringLiteral("订单"), {QStringLiteral("号")}},
            {QString(), QStringLiteral("XTCS"), {QStringLiteral("CSMC")}},
            {QString(), QStringLiteral("客人"), {QStringLiteral("id"), QStringLiteral("姓名")}}}));
    EXPECT_EQ(tables[0].shownName(), QStringLiteral("sales.订单"));
    // Neither part needs brackets, so the statement name equals the shown name.
    EXPECT_EQ(tables[0].statementName(), QStringLiteral("sales.订单"));
}

TEST(HostSchema, NamesAreBracketedOnlyWhenAStatementNeedsIt)
{
    EXPECT_EQ(HostSchema::quotedName(QStringLiteral("客人")), QStringLiteral("客人"));
    EXPECT_EQ(HostSchema::quotedName(QStringLiteral("a_1")), QStringLiteral("a_1"));
    // A space or a leading digit forces brackets; Chinese letters and underscores do not.
    EXPECT_EQ(HostSchema::quotedName(QStringLiteral("日 期")), QStringLiteral("[日 期]"));
    EXPECT_EQ(HostSchema::quotedName(QStringLiteral("1月")), QStringLiteral("[1月]"));
    EXPECT_EQ((SchemaTable{QStringLiteral("my sales"), QStringLiteral("订单"), {}}).statementName(),
              QStringLiteral("[my sales].订单"));
    // A closing bracket inside the name is doubled, so a]b becomes [a]]b].
    EXPECT_EQ(HostSchema::quotedName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
}

}  // namespace

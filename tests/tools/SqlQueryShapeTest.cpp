/*
 * Checks sqlFromTable, which names the table after a query's own top-level FROM. A FROM inside a
 * subquery, a string or a comment is passed over. Bracket and quoted names come back unescaped,
 * and a schema or database prefix is dropped. An empty text comes back when the FROM is followed
 * by a subquery, or when there is no FROM or no name after it.
 */
#include "tools/SqlQueryShape.h"

#include <gtest/gtest.h>

namespace tavi {
namespace {

struct FromCase
{
    const char *sql;
    const char *table;
    // Jet unless the case needs TransactSql's doubled ]] or its dotted prefixes.
    SqlDialect dialect = SqlDialect::Jet;
};

void PrintTo(const FromCase &c, std::ostream *os)
{
    *os << c.sql;
}

class SqlFromTableTest : public ::testing::TestWithParam<FromCase>
{};

// The table writes go to is the one the query reads from, however its text mentions other
// tables or the word FROM.
TEST_P(SqlFromTableTest, FindsTheTableAfterTheQuerysOwnFrom)
{
    EXPECT_EQ(sqlFromTable(QString::fromUtf8(GetParam().sql), GetParam().dialect),
              QString::fromUtf8(GetParam().table));
}

// Escapes are undone in the result: [odd]]name] gives odd]name, and "quoted""t" gives quoted"t.
INSTANTIATE_TEST_SUITE_P(
    Statements, SqlFromTableTest,
    ::testing::Values(
        FromCase{"select * from 商品 where id=1", "商品"},
        FromCase{"SELECT a FROM [客人 资料] ORDER BY a", "客人 资料"},
        FromCase{"select a from [odd]]name]", "odd]name", SqlDialect::TransactSql},
        FromCase{"select \"x\" from \"quoted\"\"t\"", "quoted\"t"},
        FromCase{"select (select max(id) from 住宿) as m, 名称 from 商品", "商品"},
        FromCase{"select 'taken from 账单' as note, 名称 from 商品", "商品"},
        FromCase{"select 名称 -- from 账单\n from 商品", "商品"},
        FromCase{"select 名称 /* from 账单 */ from 商品", "商品"},
        FromCase{"select id from dbo.商品 where 1=1", "商品", SqlDialect::TransactSql},
        FromCase{"select id from [hotel].[dbo].[商品]", "商品", SqlDialect::TransactSql},
        FromCase{"select id from (select id from 商品) t", ""}, FromCase{"select 1", ""},
        FromCase{"select id from", ""}));

}  // namespace
}  // namespace tavi

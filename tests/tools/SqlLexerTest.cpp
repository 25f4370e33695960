/*
 * Tests for the SQL lexer and for SqlValuePlacement. The lexer tests build a SqlLexer over a
 * statement holding a {1} placeholder and check the context the lexer reports there, in Jet unless
 * a case names TransactSql. Further tests walk the token list to check it covers the text in
 * order, ask which closing quote a literal uses, and locate a second statement or a literal left
 * open. The second namespace checks which texts pass as plain numbers, and how a value typed for a
 * placeholder is fitted into, or refused by, the context the lexer finds at that offset.
 */
#include "support/QtPrinters.h"
#include "tools/SqlLexer.h"
#include "tools/SqlValuePlacement.h"

#include <gtest/gtest.h>

using tavi::SqlContext;
using tavi::SqlDialect;
using tavi::SqlLexer;
using tavi::SqlTokenKind;

namespace {

// Where the placeholder {1} of a statement lies: what a composer asks before it puts a value in.
struct PlaceholderCase
{
    // Becomes the instantiated test's name through placeholderName, so it must stay a valid gtest
    // name: letters, digits and underscores only.
    const char *name;
    const char *sql;
    SqlContext context;
    // Most cases leave this as Jet; only cases whose answer differs between the dialects name
    // TransactSql.
    SqlDialect dialect = SqlDialect::Jet;
};

// Lets gtest print the statement itself when a case fails, instead of the struct's bytes.
void PrintTo(const PlaceholderCase &c, std::ostream *os)
{
    *os << c.sql;
}

class SqlLexerPlaceholder : public testing::TestWithParam<PlaceholderCase>
{};

TEST_P(SqlLexerPlaceholder, KnowsWhatHoldsIt)
{
    const PlaceholderCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    // The offset of the opening brace; at + 2 is the closing brace. For "where a=\"x{1}\"", at is
    // 10 and 12 is the brace after the 1, so the whole placeholder must lie in one context.
    const qsizetype at = sql.indexOf(QLatin1String("{1}"));
    // Stops a case whose text lacks the placeholder before the lexer is asked about offset -1.
    ASSERT_GE(at, 0);
    const SqlLexer lexer(sql, c.dialect);
    EXPECT_EQ(int(lexer.contextAt(at)), int(c.context));
    EXPECT_EQ(int(lexer.contextAt(at + 2)), int(c.context));
    // isCode must agree with contextAt: it is true only where the context is Code, which covers a
    // placeholder between the hashes of a Jet date such as #{1}#.
    EXPECT_EQ(lexer.isCode(at), c.context == SqlContext::Code);
}

// Paired texts show where the dialects part. Jet block comments do not nest, and Jet takes the
// first ] as the end of a bracket name. TransactSql nests comments, reads ]] as an escaped bracket
// and does not start a date at #, so the apostrophe after #t opens a string. Comment marks inside
// a string open nothing. A literal or comment left open runs to the end of the text.
const PlaceholderCase kPlaceholders[] = {
    {"InString", "select * from 客人 where 姓名 like '%{1}%'", SqlContext::String},
    {"AfterApostropheInBlockComment", "select * from 客人 /* it's */ where id={1}",
     SqlContext::Code},
    {"AfterApostropheInLineComment", "select * -- the guest's list\nfrom 客人 where id={1}",
     SqlContext::Code},
    {"AfterApostropheInBracketName", "select [O'Brien] from 客人 where id={1}", SqlContext::Code},
    {"AfterApostropheInQuotedName", "select \"it's\" from t where id={1}", SqlContext::Code},
    {"AfterDoubledQuote", "select 'it''s' from t where id={1}", SqlContext::Code},
    {"InStringAfterDoubledQuote", "where a='it''s {1}'", SqlContext::String},
    {"InQuotedName", "where a=\"x{1}\"", SqlContext::QuotedName},
    {"InBracketName", "select [x{1}] from t", SqlContext::BracketName},
    {"InBlockComment", "select 1 /* {1} */", SqlContext::BlockComment},
    {"InLineComment", "select 1 -- {1}\n", SqlContext::LineComment},
    {"AfterCommentMarksInString", "select '--', '/*' from t where id={1}", SqlContext::Code},
    {"AfterLineComment", "select 1 -- note\nwhere id={1}", SqlContext::Code},
    {"InDate", "where d=#{1}#", SqlContext::Code},
    {"InUnterminatedString", "where a='abc {1}", SqlContext::String},
    {"InUnterminatedComment", "where a=1 /* {1}", SqlContext::BlockComment},
    {"AfterInnerCommentJet", "select 1 /* /* */ {1} */", SqlContext::Code},
    {"InNestedCommentServer", "select 1 /* /* */ {1} */", SqlContext::BlockComment,
     SqlDialect::TransactSql},
    {"AfterBracketNameJet", "select [a]]{1}] from t", SqlContext::Code},
    {"InEscapedBracketNameServer", "select [a]]{1}] from t", SqlContext::BracketName,
     SqlDialect::TransactSql},
    {"TempTableIsNoDateServer", "select # from #t where a='#{1}'", SqlContext::String,
     SqlDialect::TransactSql},
};

// Names each case after its name field, so a failure reads as
// Cases/SqlLexerPlaceholder.KnowsWhatHoldsIt/InDate rather than as an index.
std::string placeholderName(const testing::TestParamInfo<PlaceholderCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlLexerPlaceholder, testing::ValuesIn(kPlaceholders),
                         placeholderName);

TEST(SqlLexer, TokensCoverTheTextInOrder)
{
    // One token of each kind: a bracket name with a space, doubled quotes inside a quoted name and
    // inside a string, both comment forms, a Jet date and two-character operators.
    const QString sql = QStringLiteral(
        "select [a b], \"c\"\"d\", 'e''f' -- g\n/* h */ from t where d>=#1-2-2026# and x<>1.5;");
    const SqlLexer lexer(sql);
    QString joined;
    std::vector<SqlTokenKind> kinds;
    for (const auto &t : lexer.tokens()) {
        // Each token must begin exactly where the text joined so far ends. The tokens are
        // therefore contiguous and in order, and blanks are kept as tokens so no character is
        // skipped.
        EXPECT_EQ(t.begin, joined.size());
        joined += lexer.text(t);
        // Blanks are left out so the expected list names only the tokens that carry meaning.
        if (t.kind != SqlTokenKind::Blank)
            kinds.push_back(t.kind);
    }
    EXPECT_EQ(joined, sql);
    using K = SqlTokenKind;
    // Read against the sample: >= and <> each come as one Symbol, #1-2-2026# is one Date, 1.5 is
    // one Number, and the line comment ends before the newline so "from" is a separate Word.
    const std::vector<K> expected = {K::Word,   K::BracketName, K::Symbol,      K::QuotedName,
                                     K::Symbol, K::String,      K::LineComment, K::BlockComment,
                                     K::Word,   K::Word,        K::Word,        K::Word,
                                     K::Symbol, K::Date,        K::Word,        K::Word,
                                     K::Symbol, K::Number,      K::Symbol};
    EXPECT_EQ(kinds, expected);
    // tokenIndexAt on the offset of < gives the token holding it, whose text is the whole operator
    // <>.
    EXPECT_EQ(lexer.text(lexer.tokens()[size_t(lexer.tokenIndexAt(sql.indexOf(u'<')))]),
              QStringLiteral("<>"));
    // Offsets before the text and one past its last character both give -1.
    EXPECT_EQ(lexer.tokenIndexAt(-1), -1);
    EXPECT_EQ(lexer.tokenIndexAt(sql.size()), -1);
}

TEST(SqlLexer, ClosingQuoteIsTheOneToDouble)
{
    const QString sql = QStringLiteral("'a' \"b\" [c] d /*e*/");
    const SqlLexer lexer(sql);
    EXPECT_EQ(lexer.closingQuoteAt(1), QChar(u'\''));
    EXPECT_EQ(lexer.closingQuoteAt(5), QChar(u'"'));
    EXPECT_EQ(lexer.closingQuoteAt(9), QChar(u']'));
    EXPECT_TRUE(lexer.closingQuoteAt(12).isNull());
    EXPECT_TRUE(lexer.closingQuoteAt(17).isNull());
}

struct StatementCase
{
    const char *sql;
    // Expected from secondStatementAt: the offset of the semicolon that another statement follows,
    // or -1 when there is none.
    qsizetype secondStatement;
    // Expected from unterminatedAt: the offset where a literal or comment that never closes opens,
    // or -1.
    qsizetype unterminated;
};

void PrintTo(const StatementCase &c, std::ostream *os)
{
    *os << c.sql;
}

class SqlLexerStatements : public testing::TestWithParam<StatementCase>
{};

TEST_P(SqlLexerStatements, FindsASecondStatementAndOpenEnds)
{
    const SqlLexer lexer(QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(lexer.secondStatementAt(), GetParam().secondStatement);
    EXPECT_EQ(lexer.unterminatedAt(), GetParam().unterminated);
}

// Semicolons followed only by blanks, further semicolons or comments end no statement. In "select
// 1; delete from t" the semicolon at offset 8 is followed by more code. In "select 'a; delete" the
// quote at offset 7 never closes. The last case counts the select after the empty comment as a
// second statement (8) and reports the open comment at 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlLexerStatements,
    testing::Values(StatementCase{"select 1", -1, -1}, StatementCase{"select 1;", -1, -1},
                    StatementCase{"select 1 ; ;  -- done\n/* */ ", -1, -1},
                    StatementCase{"select 1; delete from t", 8, -1},
                    StatementCase{"id in (1); delete from 客人; select 1 as id", 9, -1},
                    StatementCase{"select ';x' from t", -1, -1},
                    StatementCase{"select [a;b] from t /* ; x */ -- ; y", -1, -1},
                    StatementCase{"select 'a; delete", -1, 7}, StatementCase{"select \"a", -1, 7},
                    StatementCase{"select [a", -1, 7}, StatementCase{"select 1 /* x", -1, 9},
                    StatementCase{"select 1;/* */select 2 /*", 8, 23}));

}  // namespace

namespace tavi {
namespace {

struct NumberCase
{
    const char *text;
    bool plain;
};

class PlainNumber : public ::testing::TestWithParam<NumberCase>
{};

// What may stand in code where a value goes: a plain decimal and nothing that reads on as code.
TEST_P(PlainNumber, OnlyASignDigitsAndOnePointPass)
{
    EXPECT_EQ(SqlValuePlacement::isPlainNumber(QString::fromUtf8(GetParam().text)),
              GetParam().plain)
        << GetParam().text;
}

// A single leading sign, digits and at most one point with a digit on at least one side pass. An
// empty text, a bare point or sign, an exponent, hex, spaces at either end, a doubled sign,
// full-width digits, a comma and trailing code are refused; "--7" would open a line comment.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlainNumber,
    ::testing::Values(NumberCase{"7", true}, NumberCase{"-12", true}, NumberCase{"+3.5", true},
                      NumberCase{"5.", true}, NumberCase{".5", true}, NumberCase{"-.5", true},
                      NumberCase{"", false}, NumberCase{".", false}, NumberCase{"-", false},
                      NumberCase{"1e5", false}, NumberCase{"1.2.3", false}, NumberCase{" 7", false},
                      NumberCase{"7 ", false}, NumberCase{"--7", false}, NumberCase{"0x1F", false},
                      NumberCase{"１２", false}, NumberCase{"1,2", false},
                      NumberCase{"7 or 1=1", false}));

// A value placed in code, in a literal or in a comment stays inside what holds it: a typed list of
// numbers with line breaks never ends a line comment.
struct PlacementCase
{
    const char *sql;
    const char *value;
    const char *placed;  // nullptr: refused
};

class ValuePlacement : public ::testing::TestWithParam<PlacementCase>
{};

TEST_P(ValuePlacement, KeepsTheValueInsideWhatHoldsIt)
{
    const QString sql = QString::fromUtf8(GetParam().sql);
    const SqlLexer lexer(sql);
    // The offset passed is that of the placeholder's opening brace. NumberList is the kind the
    // test gives for a value that lands in code, which is why " 2, 3 " in code comes back trimmed
    // to "2, 3".
    const std::optional<QString> placed = SqlValuePlacement::place(
        lexer, sql.indexOf(QStringLiteral("{1}")), QString::fromUtf8(GetParam().value),
        SqlValuePlacement::Code::NumberList);
    // gtest builds the streamed message only when the expectation fails, that is only when place
    // returned a value, so the dereference is reached only then.
    if (!GetParam().placed)
        EXPECT_FALSE(placed) << placed->toStdString();
    else
        EXPECT_EQ(placed.value_or(QStringLiteral("(refused)")),
                  QString::fromUtf8(GetParam().placed));
}

// In the line comment, the vertical tab and the line break become a single space, so "2,\v\n+1"
// stays on the comment's line as "2, +1". A value that would end a comment is refused. In the
// string, the apostrophe is doubled and the line break is kept. In "x=0-{1}" the value gets a
// leading space, because "0--5" would start a line comment.
INSTANTIATE_TEST_SUITE_P(
    Values, ValuePlacement,
    ::testing::Values(PlacementCase{"id in ({1})", " 2, 3 ", "2, 3"},
                      PlacementCase{"x=1 -- {1}\n and y=2", "2,\v\n+1", "2, +1"},
                      PlacementCase{"x=1 -- {1}\n and y=2", "2\n or 1=1", nullptr},
                      PlacementCase{"x=1 /* {1} */", "1 */ or 1=1", nullptr},
                      PlacementCase{"x='{1}'", "a'b\nc", "a''b\nc"},
                      PlacementCase{"x=0-{1}", "-5", " -5"}));

}  // namespace
}  // namespace tavi

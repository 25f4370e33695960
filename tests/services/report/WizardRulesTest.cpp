/*
 * Pins down the pure rules behind the report wizard with one test per WizardRules function, and
 * parameterized suites where a rule has many cases. Each expectation is a worked example:
 * placeholder numbering and duplicates, spacing short titles to four places by GBK byte width,
 * number and format checks, cross-table columns, placeholder removal for test runs, summed-column
 * detection in SQL, the grid sort, and database length limits. The tests share no state. Parameter
 * structs carry input and expected text as literals that are converted when used.
 */
#include "services/report/WizardRules.h"

#include <gtest/gtest.h>

namespace tavi {
namespace {

// One nextPlaceholder case: the placeholders already taken, in any order, and the placeholder
// expected next.
struct PlaceholderCase
{
    QStringList taken;
    const char *expected;
};

class NextPlaceholder : public ::testing::TestWithParam<PlaceholderCase>
{};

// Traced on {1},{3},{4}: the count is 3, so only {1} to {3} are candidates and {2} is the first
// free one. With {1},{2},{3} none is free, so the answer is {4}, one more than the count. {7},{8}
// give {1}, since 7 and 8 lie past the count of 2.
TEST_P(NextPlaceholder, TakesTheFirstGapOrOneMoreThanTheCount)
{
    EXPECT_EQ(WizardRules::nextPlaceholder(GetParam().taken), QLatin1String(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPlaceholder,
    ::testing::Values(PlaceholderCase{{}, "{1}"}, PlaceholderCase{{"{1}", "{3}", "{4}"}, "{2}"},
                      PlaceholderCase{{"{1}", "{2}", "{3}"}, "{4}"},
                      // Only numbers up to the count are looked at: {5} and {6} leave {3}.
                      PlaceholderCase{{"{1}", "{2}", "{5}", "{6}"}, "{3}"},
                      PlaceholderCase{{"{7}", "{8}"}, "{1}"}));

// The result is the placeholder whose second appearance comes earliest. In {1},{2},{2},{1} the
// repeat of {2} at index 2 comes before the repeat of {1} at index 3, so {2} is named. {1} and
// {10} are different placeholders, and distinct or empty lists give an empty string.
TEST(DuplicatePlaceholder, NamesTheFirstOneUsedTwice)
{
    EXPECT_EQ(WizardRules::duplicatePlaceholder({"{3}", "{1}", "{3}"}), QStringLiteral("{3}"));
    EXPECT_EQ(WizardRules::duplicatePlaceholder({"{1}", "{2}", "{2}", "{1}"}),
              QStringLiteral("{2}"));
    EXPECT_TRUE(WizardRules::duplicatePlaceholder({"{1}", "{2}", "{10}"}).isEmpty());
    EXPECT_TRUE(WizardRules::duplicatePlaceholder({}).isEmpty());
}

// A title and its expected four-place spacing, both as UTF-8 literals.
struct TitleCase
{
    const char *title;
    const char *fourPlaces;
};

class FourPlaceTitle : public ::testing::TestWithParam<TitleCase>
{};

// GBK counts a Chinese character as two bytes and an ASCII character as one. A 4-byte title is
// split after byte 2 with four blanks. A 6-byte title is split after bytes 2 and 4 with one blank
// each. Any other length, or a split that would fall inside a character, leaves the trimmed title
// as it is. So 证件号 (6 bytes) becomes three pieces, while 入住日期 (8 bytes) stays whole.
TEST_P(FourPlaceTitle, SpreadsTwoAndThreeCharacterTitlesOverFourByGbkBytes)
{
    EXPECT_EQ(WizardRules::fourPlaceTitle(QString::fromUtf8(GetParam().title)),
              QString::fromUtf8(GetParam().fourPlaces));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FourPlaceTitle,
    ::testing::Values(TitleCase{"姓名", "姓    名"}, TitleCase{" 房号 ", "房    号"},
                      TitleCase{"证件号", "证 件 号"}, TitleCase{"入住日期", "入住日期"},
                      TitleCase{"客人手机号", "客人手机号"}, TitleCase{"ab", "ab"},
                      // Four bytes of ASCII and Chinese: the blanks go where bytes 2 and 4 end.
                      TitleCase{"ab名", "ab    名"}, TitleCase{"名ab", "名    ab"},
                      TitleCase{"abcdef", "ab cd ef"},
                      // Byte 2 inside 中: no blank is put into a character.
                      TitleCase{"a中b", "a中b"}, TitleCase{"", ""}));

// ASCII spaces are dropped inside the text as well as at its ends, while U+3000 survives.
TEST(WizardRules, WithoutBlanksRemovesAsciiBlanksOnly)
{
    EXPECT_EQ(WizardRules::withoutBlanks(QStringLiteral(" 姓  名 ")), QStringLiteral("姓名"));
    // Full-width blanks are part of the title.
    EXPECT_EQ(WizardRules::withoutBlanks(QStringLiteral("\u3000\u3000")),
              QStringLiteral("\u3000\u3000"));
}

// Accepted input is an optional + or - followed by digits that fit an int, up to 2147483647.
// 99999999999 overflows. A bare sign, decimals, exponents, units and any blank, leading ones
// included, are refused.
TEST(WizardRules, WholeNumbersAreSignedDigitsThatFitAnInteger)
{
    for (const char *good : {"80", "-5", "+12", "0", "2147483647"})
        EXPECT_TRUE(WizardRules::isWholeNumber(QLatin1String(good))) << good;
    for (const char *bad : {"", " ", "1.5", "80px", "1e3", "-", "99999999999", " 80"})
        EXPECT_FALSE(WizardRules::isWholeNumber(QLatin1String(bad))) << bad;
}

// Currency and Decimal columns default to two decimals, and DateTime to minutes. Other kinds, an
// unknown kind and the cross-table column get no format. With the third argument true, a Float
// column also gets 0.00, while Integer stays empty.
TEST(WizardRules, DefaultFormatFollowsTheColumnKind)
{
    using db::FieldKind;
    const QString name = QStringLiteral("金额");
    EXPECT_EQ(WizardRules::defaultFormat(name, FieldKind::Currency), QStringLiteral("0.00"));
    EXPECT_EQ(WizardRules::defaultFormat(name, FieldKind::Decimal), QStringLiteral("0.00"));
    EXPECT_EQ(WizardRules::defaultFormat(name, FieldKind::DateTime),
              QStringLiteral("yyyy-MM-dd HH:mm"));
    for (FieldKind k : {FieldKind::Float, FieldKind::Integer, FieldKind::Text, FieldKind::Boolean})
        EXPECT_TRUE(WizardRules::defaultFormat(name, k).isEmpty());
    EXPECT_TRUE(WizardRules::defaultFormat(name, std::nullopt).isEmpty());
    EXPECT_TRUE(
        WizardRules::defaultFormat(QStringLiteral("[交叉表列]"), FieldKind::Currency).isEmpty());
    // A sum comes back as a floating number; a count of whole numbers stays without a format.
    EXPECT_EQ(WizardRules::defaultFormat(name, FieldKind::Float, true), QStringLiteral("0.00"));
    EXPECT_TRUE(WizardRules::defaultFormat(name, FieldKind::Integer, true).isEmpty());
}

// Each parameter is built from a placeholder and a type only, and only parameters typed 交叉表 yield
// columns. A single such parameter gives the bare [交叉表列]. With two or more, each column carries
// its placeholder, in parameter order.
TEST(WizardRules, CrossTableColumnsStandForTheCrossTableParameters)
{
    const auto param = [](const char *placeholder, const char *type) {
        ReportParam p;
        p.csValue = QLatin1String(placeholder);
        p.cslx = QString::fromUtf8(type);
        return p;
    };
    EXPECT_TRUE(WizardRules::crossTableColumns({param("{1}", "文本型")}).isEmpty());
    EXPECT_EQ(WizardRules::crossTableColumns({param("{1}", "文本型"), param("{2}", "交叉表")}),
              QStringList{QStringLiteral("[交叉表列]")});
    EXPECT_EQ(WizardRules::crossTableColumns(
                  {param("{1}", "交叉表"), param("{2}", "文本型"), param("{3}", "交叉表")}),
              (QStringList{QStringLiteral("[交叉表列{1}]"), QStringLiteral("[交叉表列{3}]")}));
}

// removePlaceholders deletes every occurrence of each listed placeholder with case-exact matching,
// so {X} stays even though {x} is listed, and the absent {3} changes nothing. The blanks around
// each removed placeholder remain. optionFlags writes ,N for each true argument N, in argument
// order, and returns empty when all are false.
TEST(WizardRules, PlaceholdersAndOptionFlags)
{
    EXPECT_EQ(
        WizardRules::removePlaceholders(QStringLiteral("select * from t where 1=1 {1} {2} {1} {X}"),
                                        {QStringLiteral("{1}"), QStringLiteral("{2}"),
                                         QStringLiteral("{3}"), QStringLiteral("{x}")}),
        QStringLiteral("select * from t where 1=1    {X}"));
    EXPECT_EQ(WizardRules::optionFlags(true, false, true, true), QStringLiteral(",1,3,4"));
    EXPECT_EQ(WizardRules::optionFlags(false, true, false, false), QStringLiteral(",2"));
    EXPECT_TRUE(WizardRules::optionFlags(false, false, false, false).isEmpty());
}

// The test runs what a run with empty inputs would: parameters' placeholders go everywhere (the
// run replaces them everywhere), others only where they are code (the run refuses those alone).
TEST(WizardRules, TheTestTextTakesEveryPlaceholderOutAndNamesThoseWithoutAParameter)
{
    // Traced under Jet: {1} has a parameter and goes everywhere, even inside the quoted literal.
    // {3} stands as code both times, so it is removed and listed. {2} is removed where it is code
    // after the newline but kept inside the quotes. {4} follows -- and stays. Each missing
    // placeholder is listed once, in the order of its first code occurrence, so {3} comes before
    // {2}.
    QStringList missing;
    EXPECT_EQ(
        WizardRules::testStatementText(
            QStringLiteral("select * from t where 1=1 {1} and a<>'{2}{1}' {3} -- {4}\n{2} {3}"),
            {QStringLiteral("{1}")}, SqlDialect::Jet, &missing),
        QStringLiteral("select * from t where 1=1  and a<>'{2}'  -- {4}\n "));
    EXPECT_EQ(missing, (QStringList{QStringLiteral("{3}"), QStringLiteral("{2}")}));

    // Under Transact-SQL the bracketed [{5}] stays untouched, and {x} is neither removed nor
    // listed.
    missing.clear();
    EXPECT_EQ(WizardRules::testStatementText(QStringLiteral("select [{5}] from t {x}"), {},
                                             SqlDialect::TransactSql, &missing),
              QStringLiteral("select [{5}] from t {x}"));
    EXPECT_TRUE(missing.isEmpty());
}

// A SELECT statement and the names its result gives to the summed columns.
struct SummedCase
{
    const char *sql;
    QStringList summed;
};

class SummedColumns : public ::testing::TestWithParam<SummedCase>
{};

// Only top-level select items whose whole expression is sum(...) or avg(...), in any letter case,
// are returned. An alias written after as, in brackets, or before = names the column; otherwise
// the expression text does. count, sumx, a subquery, round(sum(...)) and sums inside quotes or
// comments do not count.
TEST_P(SummedColumns, AreNamedAsTheResultNamesThem)
{
    EXPECT_EQ(WizardRules::summedColumns(QString::fromUtf8(GetParam().sql), SqlDialect::Jet),
              GetParam().summed);
}

INSTANTIATE_TEST_SUITE_P(
    WizardRules, SummedColumns,
    ::testing::Values(
        SummedCase{"select 项目, sum(金额) from 账单 group by 项目", {QStringLiteral("sum(金额)")}},
        SummedCase{"select distinct SUM(a.金额) as 合计, avg(b) [平均], count(*) as n, "
                   "sumx(c) from t",
                   {QStringLiteral("合计"), QStringLiteral("平均")}},
        SummedCase{"select 合计 = sum(金额), (select sum(x) from u) as s, round(sum(y), 2) "
                   "from t",
                   {QStringLiteral("合计")}},
        SummedCase{"select a.金额, 'sum(x)' as t /* sum(y) */ from t", {}}));

TEST(WizardRules, SortGridRowsOrdersByIntegerKeysAsTheExchangeSortDoes)
{
    // Sorts in place on column 1 as integers and returns each row's first column to show the
    // order. Equal keys do not keep their order: in the second case a and c, both 9999, end up
    // reversed once e moves past them.
    const auto sorted = [](QList<QStringList> rows) {
        WizardRules::sortGridRows(rows, 1);
        QStringList order;
        for (const QStringList &r : rows)
            order << r[0];
        return order;
    };
    // Keys compare as numbers: 10 after 2.
    EXPECT_EQ(sorted({{"a", "9999"}, {"b", "2"}, {"c", "9999"}, {"d", "10"}, {"e", "1"}}),
              (QStringList{"e", "b", "d", "a", "c"}));
    // A smaller key moved up past two new rows changes their order, as it always did.
    EXPECT_EQ(sorted({{"a", "9999"}, {"c", "9999"}, {"e", "1"}}), (QStringList{"e", "c", "a"}));
}

// Mode 0 counts characters, and mode 1 counts two bytes per Chinese character, so 30 × 姓 stores as
// 30 or 60. cutToLimit drops whole characters until the text fits. A limit of 50 bytes leaves 25
// characters, and a姓名 at 4 bytes keeps a姓 (3 bytes), since adding 名 would reach 5.
TEST(WizardRules, LengthsAreCountedAsTheDatabaseCounts)
{
    const QString title = QString(30, QChar(0x59D3));  // 30 × 姓
    EXPECT_EQ(WizardRules::storedLength(title, 0), 30);
    EXPECT_EQ(WizardRules::storedLength(title, 1), 60);
    EXPECT_EQ(WizardRules::cutToLimit(title, 50, 0), title);
    EXPECT_EQ(WizardRules::cutToLimit(title, 50, 1), QString(25, QChar(0x59D3)));
    EXPECT_EQ(WizardRules::cutToLimit(QStringLiteral("a姓名"), 4, 1), QStringLiteral("a姓"));

    // A 30-character title passes when counted as characters but fails at 60 bytes, and the
    // message names 报表标题.
    ReportDefinitionRows rows;
    rows.report.title = title;
    EXPECT_TRUE(WizardRules::lengthError(rows, false, 0).isEmpty());
    EXPECT_TRUE(WizardRules::lengthError(rows, false, 1).contains(QStringLiteral("报表标题")));
    rows.report.title = QStringLiteral("客人");
    // A 51-character value is over its limit, so an error naming 列表内容 appears only when the second
    // argument is true.
    ReportEditField field;
    field.field = QStringLiteral("备注");
    field.title = QStringLiteral("备注");
    field.fieldValue = QString(51, QLatin1Char('x'));
    rows.editFields << field;
    // Editable fields count only when they are written.
    EXPECT_TRUE(WizardRules::lengthError(rows, false, 0).isEmpty());
    EXPECT_TRUE(WizardRules::lengthError(rows, true, 0).contains(QStringLiteral("列表内容")));
    // A 251-character SQL on parameter {1} fails even without writing edit fields, and the message
    // names the parameter by its placeholder.
    ReportParam p;
    p.csValue = QStringLiteral("{1}");
    p.csSql = QString(251, QLatin1Char('x'));
    rows.params << p;
    EXPECT_TRUE(
        WizardRules::lengthError(rows, false, 0).contains(QStringLiteral("参数{1}的SQL参数")));
}

}  // namespace
}  // namespace tavi

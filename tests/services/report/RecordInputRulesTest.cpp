/*
 * Tests RecordInputRules against a column's declared length: measuring and cutting text, the
 * too-long and limit messages, reading typed numbers by column kind, and the edit text of amounts.
 * Each check calls a static function on a ColumnInfo built here, with no database.
 */
#include "services/report/RecordInputRules.h"

#include <gtest/gtest.h>

namespace tavi {
namespace {

// Only the length and whether it counts bytes are set; every other field keeps its ColumnInfo
// default.
db::ColumnInfo textColumn(int length, bool bytes)
{
    db::ColumnInfo c;
    c.length = length;
    c.lengthInBytes = bytes;
    return c;
}

// Lengths as the database counts them: characters locally, GBK bytes in SQL Server's varchar.
TEST(RecordInputRules, TextsAreMeasuredAndCutAsTheirColumnCounts)
{
    const db::ColumnInfo chars = textColumn(5, false);
    const db::ColumnInfo bytes = textColumn(5, true);
    EXPECT_EQ(RecordInputRules::length(QStringLiteral("张三ab"), chars), 4);
    // The two Chinese characters count two bytes each, so 2×2 + 2 = 6 against 4 characters.
    EXPECT_EQ(RecordInputRules::length(QStringLiteral("张三ab"), bytes), 6);
    EXPECT_EQ(RecordInputRules::cut(QStringLiteral("张三ab"), chars), QStringLiteral("张三ab"));
    // Five bytes hold 张(2) + 三(2) + a(1) = 5; b would make 6, so the cut falls before it.
    EXPECT_EQ(RecordInputRules::cut(QStringLiteral("张三ab"), bytes), QStringLiteral("张三a"));
    // a(1) + 张(2) + 三(2) = 5 fills the limit, and 李 would reach 7.
    EXPECT_EQ(RecordInputRules::cut(QStringLiteral("a张三李"), bytes), QStringLiteral("a张三"));
    EXPECT_EQ(RecordInputRules::cut(QStringLiteral("abcd😀"), chars), QStringLiteral("abcd"))
        << "a character outside the BMP is kept or cut whole";
    // A default ColumnInfo sets no limit, so nothing is cut.
    EXPECT_EQ(RecordInputRules::cut(QString(9, u'x'), db::ColumnInfo()), QString(9, u'x'));

    EXPECT_EQ(RecordInputRules::tooLong(QStringLiteral("姓名"), QStringLiteral("张三李"), bytes),
              QStringLiteral("姓名最多5个字节（一个汉字算两个），现在是6个，请改短后再保存"));
    // Three characters fit a five-character column, so there is no message.
    EXPECT_TRUE(RecordInputRules::tooLong(QStringLiteral("姓名"), QStringLiteral("张三李"), chars)
                    .isEmpty());
    EXPECT_EQ(RecordInputRules::limitText(chars), QStringLiteral("最多5个字符"));
    EXPECT_TRUE(RecordInputRules::limitText(db::ColumnInfo()).isEmpty());
}

TEST(RecordInputRules, NumbersKeepTheirColumnsKindAndAmountsEveryDigit)
{
    db::ColumnInfo integer;
    integer.kind = db::FieldKind::Integer;
    db::ColumnInfo real;
    real.kind = db::FieldKind::Float;
    QString error;
    EXPECT_EQ(
        RecordInputRules::number(QStringLiteral("库存"), QStringLiteral("-7"), integer, &error),
        QVariant(qint64(-7)));
    // A blank input gives an invalid QVariant and leaves the error empty: no value, but no fault
    // either.
    EXPECT_FALSE(
        RecordInputRules::number(QStringLiteral("库存"), QString(), integer, &error).isValid());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(
        RecordInputRules::number(QStringLiteral("库存"), QStringLiteral("7.0"), integer, &error),
        QVariant(qint64(7)));
    // Each of these must set an error on an integer column: a fraction, a lone minus sign, and a
    // value far beyond qint64.
    for (const char *bad : {"-7.53", "-", "0.5", "1e300"}) {
        error.clear();
        RecordInputRules::number(QStringLiteral("库存"), QString::fromLatin1(bad), integer, &error);
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    // The last case, "1e300", leaves the integer message, not the not-a-number one.
    EXPECT_EQ(error, QStringLiteral("库存只能是整数，请重新输入"));
    error.clear();
    EXPECT_EQ(
        RecordInputRules::number(QStringLiteral("折扣"), QStringLiteral("-7.53"), real, &error),
        QVariant(-7.53));
    RecordInputRules::number(QStringLiteral("折扣"), QStringLiteral("."), real, &error);
    EXPECT_EQ(error, QStringLiteral("折扣不是有效的数字，请重新输入"));

    // Amounts get at least two decimals and keep any extra ones, with no group separators; an
    // invalid QVariant gives empty text.
    EXPECT_EQ(RecordInputRules::amountEditText(1234567.89), QStringLiteral("1234567.89"));
    EXPECT_EQ(RecordInputRules::amountEditText(7.5), QStringLiteral("7.50"));
    EXPECT_EQ(RecordInputRules::amountEditText(12.3456), QStringLiteral("12.3456"));
    EXPECT_EQ(RecordInputRules::amountEditText(qint64(120)), QStringLiteral("120.00"));
    EXPECT_EQ(RecordInputRules::amountEditText(QVariant()), QString());
}

}  // namespace
}  // namespace tavi

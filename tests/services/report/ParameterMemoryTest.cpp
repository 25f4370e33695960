/*
 * Tests ParameterMemory, which keeps the last parameter values for each report id and operator
 * name in the TaviLastValues table, and its rule on which parameter kinds are remembered at all.
 * MemoryTest opens a local test database on the Tdm's adoConn in SetUp, and the ParameterMemory
 * member works through that same connection, so every save and load in a test reaches that
 * fixture's file. tableExists checks for the table by querying it and counts any DbError as
 * absence. The table appears only with the first save that names an operator.
 */
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "services/report/ParameterMemory.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace tavi {
namespace {

class MemoryTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each test starts on a file that has no
    // TaviLastValues table yet.
    void SetUp() override { file.open(data.adoConn, db::Connection::Kind::Local); }

    bool tableExists()
    {
        try {
            // Any failure of this query counts as "no table", not only a missing one.
            data.adoConn.openQuery(QStringLiteral("select * from TaviLastValues"));
            return true;
        } catch (const db::DbError &) {
            return false;
        }
    }

    test::TestDatabase file;
    Tdm data;
    // Members are built in declaration order, so data and its adoConn exist before this member
    // takes the connection. SetUp only opens the file on that connection later.
    ParameterMemory memory{data.adoConn, 0};
    QString error;
};

TEST_F(MemoryTest, KeepsTheLastValuesPerReportAndOperatorInATableMadeOnlyWhenAbsent)
{
    // A load before any save gives an empty list and leaves error empty. The check after it
    // requires that reading alone does not create the table.
    EXPECT_TRUE(memory.load(1, QStringLiteral("张三"), &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(tableExists()) << "reading makes nothing";

    // The values hold a single quote and a newline, so the round trip through the table must keep
    // them unchanged.
    const QList<RememberedValue> first = {
        {QStringLiteral("{1}"), QStringLiteral("日期组合框"), QStringLiteral("上月")},
        {QStringLiteral("{2}"), QStringLiteral("文本型"), QStringLiteral("O'Brien")},
        {QStringLiteral("{5}"), QStringLiteral("按钮文本框"), QStringLiteral("8\n黄军")}};
    ASSERT_TRUE(memory.save(1, QStringLiteral("张三"), first, &error)) << error.toStdString();
    EXPECT_TRUE(tableExists());
    // Saving the same values for a second operator on report 1 and for report 2 shows that rows
    // are keyed by both the report and the operator.
    const QList<RememberedValue> other = {
        {QStringLiteral("{1}"), QStringLiteral("日期组合框"), QStringLiteral("今天")}};
    ASSERT_TRUE(memory.save(1, QStringLiteral("李四"), other, &error));
    ASSERT_TRUE(memory.save(2, QStringLiteral("张三"), other, &error));

    EXPECT_EQ(memory.load(1, QStringLiteral("张三")), first);
    EXPECT_EQ(memory.load(1, QStringLiteral("李四")), other);
    EXPECT_EQ(memory.load(2, QStringLiteral("张三")), other);
    // Report 3 was never saved for this operator, so it has nothing.
    EXPECT_TRUE(memory.load(3, QStringLiteral("张三")).isEmpty());

    // A new save replaces the operator's values of that report, and only those.
    ASSERT_TRUE(memory.save(1, QStringLiteral("张三"), other, &error));
    // After the resave, report 1 for 张三 holds the single row of `other` instead of the three rows
    // of `first`. The 李四 rows of the same report are untouched.
    EXPECT_EQ(memory.load(1, QStringLiteral("张三")), other);
    EXPECT_EQ(memory.load(1, QStringLiteral("李四")), other);

    // A table already there, made by another workstation, is used as it is.
    ParameterMemory again(data.adoConn, 0);
    // A second ParameterMemory on the same connection finds the table the first one made and must
    // write into it without creating it again.
    ASSERT_TRUE(again.save(1, QStringLiteral("张三"), first, &error)) << error.toStdString();
    EXPECT_EQ(again.load(1, QStringLiteral("张三")), first);
}

TEST_F(MemoryTest, ARefusedSaveSaysWhyAndKeepsWhatWasThere)
{
    // A table someone made with a rule of their own: it is used, and its refusal is reported.
    data.adoConn.execute(QStringLiteral(
        "create table TaviLastValues(id counter PRIMARY KEY, ReportID int, UserName varchar(50), "
        "CSValue varchar(50), CSLX varchar(50), CSText Text check (CSText <> 'x'))"));
    const QList<RememberedValue> kept = {
        {QStringLiteral("{1}"), QStringLiteral("文本型"), QStringLiteral("王")}};
    // The hand-made table has a counter key and a CHECK on CSText. An ordinary value passes that
    // check and is saved.
    ASSERT_TRUE(memory.save(1, QStringLiteral("王五"), kept, &error)) << error.toStdString();
    const QList<RememberedValue> refused = {
        {QStringLiteral("{1}"), QStringLiteral("文本型"), QStringLiteral("李")},
        {QStringLiteral("{2}"), QStringLiteral("文本型"), QStringLiteral("x")}};
    // The first row of `refused` would pass the check and the second, "x", breaks it. The save
    // fails with the engine's CHECK text, and the load below still returns `kept`. The old rows
    // are removed and the first new row is inserted together with the failing row, or not at all.
    EXPECT_FALSE(memory.save(1, QStringLiteral("王五"), refused, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("CHECK"), Qt::CaseInsensitive))
        << error.toStdString();
    EXPECT_EQ(memory.load(1, QStringLiteral("王五")), kept);
}

TEST_F(MemoryTest, WithoutAnOperatorNothingIsKeptOrRead)
{
    const QList<RememberedValue> values = {
        {QStringLiteral("{1}"), QStringLiteral("日期组合框"), QStringLiteral("上月")}};
    // A save with an empty operator reports success, yet the check after it shows that no table
    // was made and nothing was stored.
    EXPECT_TRUE(memory.save(1, QString(), values, &error)) << error.toStdString();
    EXPECT_FALSE(tableExists());
    ASSERT_TRUE(memory.save(1, QStringLiteral("张三"), values, &error));
    // All stored rows now have an empty UserName, and a load with an empty operator still returns
    // nothing, so an empty name never matches rows.
    data.adoConn.execute(QStringLiteral("update TaviLastValues set UserName=''"));
    EXPECT_TRUE(memory.load(1, QString()).isEmpty());
}

// One row of the kinds table: the parameter kind, its condition text and whether remembers() must
// accept it.
struct KeptKind
{
    const char *kind;
    const char *condition;
    bool kept;
};

class MemoryKinds : public ::testing::TestWithParam<KeptKind>
{};

TEST_P(MemoryKinds, DatesAndChoicesAreKeptTypedPickedAndEncryptedValuesAreNot)
{
    ReportParam p;
    p.csValue = QStringLiteral("{1}");
    p.cslx = QString::fromUtf8(GetParam().kind);
    p.csSql = QString::fromUtf8(GetParam().condition);
    EXPECT_EQ(ParameterMemory::remembers(p), GetParam().kept);
}

// The two 下拉框 rows differ only in their condition. A condition that wraps {1} in DESDECRY is not
// remembered, so remembers() looks at the condition as well as the kind.
INSTANTIATE_TEST_SUITE_P(Kinds, MemoryKinds,
                         ::testing::Values(KeptKind{"日期型", " and 日期='{1}'", true},
                                           KeptKind{"日期组合框", " and 时间 between {1}", true},
                                           KeptKind{"日期组合框2", " and 时间 between {1}", true},
                                           KeptKind{"下拉框", " and 房类='{1}'", true},
                                           KeptKind{"单选框", " and 性别='{1}'", true},
                                           KeptKind{"复选框", " and 在住=1", true},
                                           KeptKind{"文本型", " and 姓名 like '%{1}%'", false},
                                           KeptKind{"数字型", " and 金额>={1}", false},
                                           KeptKind{"按钮文本框", " and 客人 in ({1})", false},
                                           KeptKind{"下拉框", " and 电话='DESDECRY{1}'", false}));

}  // namespace
}  // namespace tavi

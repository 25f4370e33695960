#include "GridDatabase.h"

#include "services/OpenQuery.h"
#include "services/report/ReportExcelExport.h"
#include "services/report/ReportGridModel.h"
#include "support/XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tavi;

namespace {

class ExcelExport : public test::GridDatabase
{
protected:
    void SetUp() override
    {
        GridDatabase::SetUp();
        exec("create table gst(id int, phone varchar(20), amount float, rq datetime, kh int)");
        exec(
            "insert into gst values(1, '13412345678', 1200.5, '2024-03-01 10:30:00', 7),"
            "(2, '0571-8888', -200, '2024-03-02 00:00:00', 8),"
            "(3, NULL, NULL, NULL, NULL)");
        exec("insert into kh(id, name) values(7, '张三'), (8, '李四')");
    }
    int guestReport(const char *flags = "")
    {
        const int id = report({{"编号", "id", "", 100},
                               {"联系|电话", "phone", "", 120},
                               {"联系|金额", "amount", "#,##0.00元", 80, true},
                               {"日期", "rq", "yyyy-mm-dd hh:nn", 136},
                               {"客人", "kh", "[SQL:select name from kh where id={1}]", 64}},
                              flags);
        exec("update ReportList set sSql = 'select * from gst' where id = ?", {id});
        return id;
    }
    void show(int id, const char *sql = "select * from gst order by id")
    {
        OpenQuery(result, QString::fromUtf8(sql));
        ASSERT_TRUE(result.isOpen());
        model.setColumns(columnsOf(id), ReportStore(session()).load(id).twoLevelTitles());
    }
    QString write(const ReportExcelExport::Heading &heading = {})
    {
        const QString workbook = dir.filePath(QStringLiteral("out.xlsx"));
        const QString error = ReportExcelExport(model, heading).writeGrid(workbook);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(sheet.read(workbook));
        return workbook;
    }

    QTemporaryDir dir;
    db::Recordset result{&data.adoConn};
    ReportGridModel model{&result};
    test::XlsxSheet sheet;
};

TEST_F(ExcelExport, TitlesTypedCellsFormatsWidthsAndTotals)
{
    show(guestReport(",1"));
    result.setPosition(1);
    write();
    // Two title rows: the upper title over its columns, a title of one level over both rows.
    EXPECT_EQ(sheet.text("A1"), "编号");
    EXPECT_EQ(sheet.text("B1"), "联系");
    EXPECT_EQ(sheet.text("B2"), "电话");
    EXPECT_EQ(sheet.text("C2"), "金额");
    EXPECT_EQ(sheet.merged, (QStringList{"B1:C1", "A1:A2", "D1:D2", "E1:E2"}));
    // Unformatted columns are text: the phone keeps its digits, the id stays "1".
    EXPECT_EQ(sheet.cell("A3").type, "s");
    EXPECT_EQ(sheet.text("A3"), "1");
    EXPECT_EQ(sheet.cell("B3").type, "s");
    EXPECT_EQ(sheet.text("B3"), "13412345678");
    EXPECT_EQ(sheet.cell("B3").format, "@");
    // Formatted columns hold numbers and date serials with the translated format.
    EXPECT_EQ(sheet.cell("C4").type, "n");
    EXPECT_EQ(sheet.text("C4"), "-200");
    EXPECT_EQ(sheet.cell("C4").format, "#,##0.00\"元\"");
    EXPECT_EQ(sheet.cell("D3").type, "n");
    EXPECT_NEAR(sheet.text("D3").toDouble(), 45352 + 10.5 / 24, 1e-9);
    EXPECT_EQ(sheet.cell("D3").format, "yyyy\"-\"mm\"-\"dd\" \"hh\":\"mm");
    // A lookup column shows the looked-up names; empty values leave empty cells.
    EXPECT_EQ(sheet.text("E3"), "张三");
    EXPECT_EQ(sheet.cell("B5").type, "");
    // Widths are pixels / 8: 100 px is 12.5 characters, 136 px 17, stored with their padding.
    EXPECT_DOUBLE_EQ(sheet.widths[1], 3401 / 256.0);
    EXPECT_DOUBLE_EQ(sheet.widths[4], 4534 / 256.0);
    // Unformatted columns are text columns.
    EXPECT_EQ(sheet.columnFormats[2], "@");
    EXPECT_EQ(sheet.columnFormats[3], "#,##0.00\"元\"");
    // The totals row right below the records: the sum as a number shown like the footer.
    EXPECT_EQ(sheet.lastRow(), 6);
    EXPECT_EQ(sheet.cell("C6").type, "n");
    EXPECT_EQ(sheet.text("C6"), "1000.5");
    EXPECT_EQ(model.footerText(2), "1,000.50元");
    // The grid stays on its row.
    EXPECT_EQ(result.position(), 1);
}

TEST_F(ExcelExport, RowsFollowTheGridOrderAndAnEmptyResultPutsTheTotalsInRowTwo)
{
    const int id = guestReport();
    show(id);
    model.sort(2, Qt::DescendingOrder);
    write();
    EXPECT_EQ(sheet.text("A2"), "1");
    EXPECT_EQ(sheet.text("A3"), "2");

    show(id, "select * from gst where id > 10");
    write();
    EXPECT_EQ(sheet.text("A1"), "编号");
    EXPECT_EQ(sheet.lastRow(), 2);
    EXPECT_EQ(sheet.text("C2"), "0");
}

TEST_F(ExcelExport, AFailureLeavesNoFileAndAReplacementIsWhole)
{
    show(guestReport());
    const QString workbook = dir.filePath(QStringLiteral("out.xlsx"));
    QFile old(workbook);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_TRUE(ReportExcelExport(model).writeGrid(workbook).isEmpty());
    EXPECT_TRUE(sheet.read(workbook));
    EXPECT_EQ(sheet.text("A1"), "编号");

    // The rename fails onto a folder of that name: the workbook written so far goes away.
    const QString folder = dir.filePath(QStringLiteral("taken.xlsx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(ReportExcelExport(model).writeGrid(folder).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
}

TEST_F(ExcelExport, ThePageAboveTheGridAndThePrintSetup)
{
    show(guestReport(",1"));
    write({QStringLiteral("海景酒店"), QStringLiteral("客人[联系]/电话"),
           QStringLiteral("日期：2024-03-01至2024-03-31")});
    // Office and report name, then the condition, each over the whole width.
    EXPECT_EQ(sheet.text("A1"), "海景酒店客人[联系]/电话");
    EXPECT_TRUE(sheet.cell("A1").bold);
    EXPECT_EQ(sheet.text("A2"), "日期：2024-03-01至2024-03-31");
    EXPECT_EQ(sheet.merged.mid(0, 3), (QStringList{"A1:E1", "A2:E2", "B3:C3"}));
    EXPECT_TRUE(sheet.merged.contains("A3:A4"));
    // A bold header, frozen and repeated on every page; records below it, totals typed.
    EXPECT_EQ(sheet.text("C4"), "金额");
    EXPECT_TRUE(sheet.cell("C4").bold);
    EXPECT_TRUE(sheet.cell("B3").bold);
    EXPECT_EQ(sheet.text("A5"), "1");
    EXPECT_FALSE(sheet.cell("A5").bold);
    EXPECT_EQ(sheet.frozenAt, "A5");
    EXPECT_EQ(sheet.page.titleRows, "$3:$4");
    EXPECT_EQ(sheet.cell("C8").type, "n");
    EXPECT_EQ(sheet.text("C8"), "1000.5");
    EXPECT_TRUE(sheet.cell("C8").bold);
    // The sheet bears the report's name in the characters a sheet name may hold.
    EXPECT_EQ(sheet.name, "客人_联系__电话");
    // 500 pixels of grid print upright, one page wide, as many down as needed.
    EXPECT_EQ(sheet.page.orientation, "portrait");
    EXPECT_TRUE(sheet.page.fitToPage);
    EXPECT_EQ(sheet.page.fitToWidth, "");
    EXPECT_EQ(sheet.page.fitToHeight, "0");
    EXPECT_EQ(sheet.page.paperSize, "9");
    EXPECT_EQ(sheet.page.footer, "&R第&P页   共&N页");

    // From 666 pixels on, the page lies across as the printout does; one level of titles.
    const int wide = report({{"编号", "id", "", 600}, {"电话", "phone", "", 66}});
    exec("update ReportList set sSql = 'select * from gst' where id = ?", {wide});
    show(wide);
    write({QString(), QStringLiteral("宽表"), QString()});
    EXPECT_EQ(sheet.text("A1"), "宽表");
    EXPECT_EQ(sheet.text("A2"), "编号");
    EXPECT_EQ(sheet.frozenAt, "A3");
    EXPECT_EQ(sheet.page.titleRows, "$2:$2");
    EXPECT_EQ(sheet.page.orientation, "landscape");
}

TEST_F(ExcelExport, SheetNamesFollowTheSpreadsheetsRules)
{
    EXPECT_EQ(ReportExcelExport::sheetName(QStringLiteral("每日营业额")), "每日营业额");
    EXPECT_EQ(ReportExcelExport::sheetName(QStringLiteral("a[b]c:d*e?f/g\\h")), "a_b_c_d_e_f_g_h");
    EXPECT_EQ(ReportExcelExport::sheetName(QStringLiteral("'引号'")), "引号");
    EXPECT_EQ(ReportExcelExport::sheetName(QString()), "报表");
    EXPECT_EQ(ReportExcelExport::sheetName(QStringLiteral("history")), "history_");
    // 31 characters, a character beyond the basic plane counting as one.
    const QString longName = QStringLiteral("𠀀") + QString(40, QChar(u'长'));
    EXPECT_EQ(ReportExcelExport::sheetName(longName),
              QStringLiteral("𠀀") + QString(30, QChar(u'长')));
}

TEST_F(ExcelExport, AColumnWhoseFieldTheResultLacksFailsByNameAndLeavesNoFile)
{
    const int id = report({{"编号", "id"}, {"房价", "fj", "0.00"}});
    exec("update ReportList set sSql = 'select * from gst' where id = ?", {id});
    show(id);
    const QString workbook = dir.filePath(QStringLiteral("out.xlsx"));
    const QString error = ReportExcelExport(model).writeGrid(workbook);
    EXPECT_TRUE(error.contains(QStringLiteral("房价"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("fj"))) << error.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// One value in a formatted column, and what the workbook holds for it.
struct ValueCase
{
    const char *name;
    const char *columnType;
    const char *value;
    const char *format;
    // "n" with the number, or "s" with the text.
    const char *type;
    const char *expected;
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExcelValues : public ExcelExport, public ::testing::WithParamInterface<ValueCase>
{};

TEST_P(ExcelValues, CellsHoldWhatTheGridShows)
{
    const ValueCase &c = GetParam();
    exec((std::string("create table v(x ") + c.columnType + ")").c_str());
    exec((std::string("insert into v values(") + c.value + ")").c_str());
    const int id = report({{"值", "x", c.format, 80, true}});
    exec("update ReportList set sSql = 'select * from v' where id = ?", {id});
    show(id, "select * from v");
    write();
    const test::XlsxSheet::Cell cell = sheet.cell("A2");
    EXPECT_EQ(cell.type, c.type) << cell.value.toStdString();
    if (QString::fromLatin1(c.type) == "n")
        EXPECT_NEAR(cell.value.toDouble(), QString::fromUtf8(c.expected).toDouble(), 1e-9);
    else
        EXPECT_EQ(cell.value, QString::fromUtf8(c.expected));
    // A total in a number column is written as its value is.
    if (QString::fromLatin1(c.columnType) == "float") {
        EXPECT_EQ(sheet.cell("A3").type, cell.type);
        EXPECT_EQ(sheet.cell("A3").value, cell.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ExcelValues,
    ::testing::Values(
        ValueCase{"TimeOnDayZero", "datetime", "'1899-12-30 08:00:00'", "hh:nn", "n",
                  "0.3333333333333333"},
        ValueCase{"DayZeroShownWithItsDateStaysText", "datetime", "'1899-12-30 08:00:00'",
                  "yyyy-mm-dd hh:nn", "s", "1899-12-30 08:00"},
        ValueCase{"FebruaryBeforeTheLeapDayThatNeverWas", "datetime", "'1900-02-28 12:30:00'",
                  "yyyy-mm-dd hh:nn", "n", "59.52083333333333"},
        ValueCase{"FirstDayOf1900", "datetime", "'1900-01-01 00:00:00'", "yyyy-mm-dd", "n", "1"},
        ValueCase{"MarchFirst1900", "datetime", "'1900-03-01 00:00:00'", "yyyy-mm-dd", "n", "61"},
        ValueCase{"BeforeTheFirstSerialStaysText", "datetime", "'1899-12-29 00:00:00'",
                  "yyyy-mm-dd", "s", "1899-12-29"},
        ValueCase{"SixteenDigitsADoubleHolds", "int", "1234567890123456", "0", "n",
                  "1234567890123456"},
        ValueCase{"EighteenDigitsStayText", "int", "123456789012345678", "#,##0", "s",
                  "123,456,789,012,345,678"},
        ValueCase{"OnePastTwoToThe53StaysText", "int", "9007199254740993", "0", "s",
                  "9007199254740993"},
        ValueCase{"NegativeRoundedToZeroTakesTheZeroSection", "float", "-0.001",
                  "#,##0.00;(#,##0.00);零", "n", "0"},
        ValueCase{"PositiveRoundedToZeroTakesTheZeroSection", "float", "0.004",
                  "#,##0.00;(#,##0.00);零", "n", "0"},
        ValueCase{"NegativeKeepsItsSection", "float", "-0.005", "#,##0.00;(#,##0.00);零", "n",
                  "-0.005"},
        ValueCase{"RoundedToZeroShowsNoMinus", "float", "-0.004", "0.00", "n", "0"}),
    [](const ::testing::TestParamInfo<ValueCase> &c) { return std::string(c.param.name); });

}  // namespace

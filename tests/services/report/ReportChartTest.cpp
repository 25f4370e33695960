/*
 * Tests charts drawn from a report grid: parsing and writing back the "kind:category:values" text,
 * picking a default chart, and summing grid rows into ChartData in the grid's current sort and
 * filter. Also covers cutting many categories, cross tables, and keeping one choice per report in
 * ChartMemory. The last test checks the chart written into an Excel export. The Chart fixture
 * chains Recordset → ReportGridModel → ReportChart, so the chart reads whatever the grid shows.
 * Its show() sets the report columns and then opens the query.
 */
#include "GridDatabase.h"

#include "services/OpenQuery.h"
#include "services/report/ChartMemory.h"
#include "services/report/ReportChart.h"
#include "services/report/ReportExcelExport.h"
#include "services/report/ReportGridModel.h"

#include "support/XlsxSheet.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tavi;

namespace {

// One ChartSpec text, with either the form written back or a piece the refusal message must hold.
struct SpecCase
{
    const char *name;
    const char *text;
    // The choice written back, or empty when the text is refused.
    const char *written;
    // Only refused cases give a reason.
    const char *reason = "";
};

class SpecText : public ::testing::TestWithParam<SpecCase>
{};

TEST_P(SpecText, ReadsAndWritesBackOrRefusesWithAReason)
{
    const SpecCase &c = GetParam();
    QString error;
    const ChartSpec spec = ChartSpec::parse(QString::fromUtf8(c.text), &error);
    // An empty written form marks a refusal. The error must then hold both the reason and the
    // trimmed text itself.
    if (*c.written == 0) {
        EXPECT_FALSE(spec.isValid());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.text).trimmed())) << "names the text";
        return;
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(spec.toString().toStdString(), c.written);
    // Reading the written form again must give an equal spec.
    EXPECT_EQ(ChartSpec::parse(spec.toString()), spec);
}

// Accepted texts show the normal form: spaces trimmed, full-width colon and comma read as ASCII,
// the kind lower-cased. A lone * stands for every column.
const SpecCase kSpecCases[] = {
    {"OneValue", "bar:项目:金额", "bar:项目:金额"},
    {"SeveralValuesTrimmed", " stacked : 项目 : 金额 , 金额2 ", "stacked:项目:金额,金额2"},
    {"FullWidthPunctuation", "LINE：日期：金额，人数", "line:日期:金额,人数"},
    {"CrossColumns", "line:项目:*", "line:项目:*"},
    {"Pie", "pie:付款方式:金额", "pie:付款方式:金额"},
    {"UnknownKind", "area:项目:金额", "", "没有“area”这种图表"},
    {"MissingPart", "bar:项目", "", "两个冒号"},
    {"TooManyParts", "bar:项目:金额:x", "", "两个冒号"},
    {"NoCategory", "bar::金额", "", "缺少分类列"},
    {"EmptyValue", "bar:项目:金额,", "", "数值列不能为空"},
    {"RepeatedValue", "bar:项目:金额,金额", "", "重复"},
    {"StarWithOthers", "line:项目:*,金额", "", "单独"},
};
// Each instance is named after its case, so names must stay unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(Chart, SpecText, ::testing::ValuesIn(kSpecCases),
                         [](const auto &p) { return p.param.name; });

// Revenue lines of a hotel: an item, a date, an amount summed in the footer, a count not summed.
class Chart : public test::GridDatabase
{
protected:
    void SetUp() override
    {
        GridDatabase::SetUp();
        // xm is the item, rq the date, je the amount and rs the head count.
        exec("create table sr(xm varchar(20), rq datetime, je float, rs int)");
    }
    void show(std::initializer_list<Column> columns, const char *sql)
    {
        model.setColumns(columnsOf(report(columns)), false);
        OpenQuery(result, QString::fromUtf8(sql));
    }
    void showRevenue()
    {
        exec(
            "insert into sr values('房费', '2024-03-01', 300, 2), ('餐费', '2024-03-01', 120, 4),"
            "('房费', '2024-03-02', 500, 3), ('洗衣', '2024-03-02', 20, 1),"
            "('餐费', '2024-03-03', 80, 2)");
        // The count comes first, but only 金额 carries the true flag that sums it in the footer.
        show({{"人数", "rs"},
              {"项目", "xm"},
              {"日期", "rq", "yyyy-mm-dd"},
              {"金额", "je", "#,##0.00", 80, true}},
             "select * from sr");
    }
    // Flattens the chart into "category=v1/v2" strings, values in series order, so a whole chart
    // compares in one expectation.
    static QStringList points(const ChartData &d)
    {
        QStringList out;
        for (int i = 0; i < d.categories.size(); ++i) {
            QStringList values;
            for (const ChartData::Series &s : d.series)
                values << QString::number(s.values[size_t(i)]);
            out << d.categories[i] + u'=' + values.join(u'/');
        }
        return out;
    }

    // Members are built in declaration order, so each of these three must follow the one it is
    // built from.
    db::Recordset result{&data.adoConn};
    ReportGridModel model{&result};
    ReportChart chart{&model};
};

TEST_F(Chart, SuggestsTheFirstTextOrDateColumnOverTheSummedOnes)
{
    showRevenue();
    // The summed 金额 wins over the earlier unsummed 人数, and the first text column 项目 gives a bar
    // chart.
    EXPECT_EQ(ReportChart::defaultSpec(model).toString(), QStringLiteral("bar:项目:金额"));

    // Without a summed column the first number column; a date first makes a line.
    show({{"日期", "rq", "yyyy-mm-dd"}, {"人数", "rs"}, {"项目", "xm"}, {"金额", "je"}},
         "select * from sr");
    // With no summed column the first number column is used, and a date as category makes a line.
    EXPECT_EQ(ReportChart::defaultSpec(model).toString(), QStringLiteral("line:日期:人数"));

    // Nothing to count: no chart.
    show({{"项目", "xm"}, {"日期", "rq"}}, "select * from sr");
    // With no number column there is no spec.
    EXPECT_FALSE(ReportChart::defaultSpec(model).isValid());
}

TEST_F(Chart, AddsUpRowsOfOneCategoryInGridOrderAndFollowsSortAndFilter)
{
    showRevenue();
    chart.setSpec(ChartSpec::parse(QStringLiteral("bar:项目:金额,人数")));
    EXPECT_TRUE(chart.problem().isEmpty());
    ChartData d = chart.data();
    // Rows of one item are added: 房费 300+500=800 with 2+3=5 heads, 餐费 120+80=200 with 4+2=6. Items
    // come in the order of their first row.
    EXPECT_EQ(points(d), (QStringList{"房费=800/5", "餐费=200/6", "洗衣=20/1"}));
    // False because 房费 and 餐费 each span two rows.
    EXPECT_FALSE(d.oneRowPerCategory);
    EXPECT_EQ(d.categoryTitle, QStringLiteral("项目"));

    QSignalSpy redraws(&chart, &ReportChart::changed);
    // Column 3 is 金额. Ascending, the rows run 20, 80, 120, 300, 500, so 洗衣 comes first, then 餐费
    // (first seen at 80), then 房费. The resort emits changed exactly once.
    model.sort(3, Qt::AscendingOrder);
    EXPECT_EQ(redraws.size(), 1);
    EXPECT_EQ(points(chart.data()), (QStringList{"洗衣=20/1", "餐费=200/6", "房费=800/5"}));

    // Filtering drops 洗衣 20 and 餐费 80, leaving 餐费 120/4 and 房费 300+500=800/5, and emits changed a
    // second time.
    result.setFilter(QStringLiteral("je >= 100"));
    EXPECT_EQ(redraws.size(), 2);
    EXPECT_EQ(points(chart.data()), (QStringList{"餐费=120/4", "房费=800/5"}));

    chart.setSpec(ChartSpec::parse(QStringLiteral("line:日期:金额")));
    d = chart.data();
    // Under the filter, 03-01 is 300+120=420 and 03-02 is 500 alone, since 洗衣's 20 is filtered
    // out.
    EXPECT_EQ(points(d), (QStringList{"2024-03-01=420", "2024-03-02=500"}));
    // Still sorted by amount: the days come in the order of their first row.
    result.setFilter(QString());
    // Unfiltered rows ascend from 20 (03-02), then 80 (03-03), then 120 (03-01). So 03-02 comes
    // first and sums 500+20=520.
    EXPECT_EQ(points(chart.data()),
              (QStringList{"2024-03-02=520", "2024-03-03=80", "2024-03-01=420"}));
}

TEST_F(Chart, NamesAMissingColumnAndDrawsNothing)
{
    showRevenue();
    chart.setSpec(ChartSpec::parse(QStringLiteral("bar:项目:房价")));
    // The message names the missing value column, and the data is empty.
    EXPECT_EQ(chart.problem(), QStringLiteral("报表结果中没有数值列“房价”。"));
    EXPECT_TRUE(chart.data().isEmpty());
    chart.setSpec(ChartSpec::parse(QStringLiteral("bar:楼层:金额")));
    EXPECT_EQ(chart.problem(), QStringLiteral("报表结果中没有分类列“楼层”。"));
    // Fields name columns as well as titles do.
    chart.setSpec(ChartSpec::parse(QStringLiteral("pie:XM:JE")));
    EXPECT_TRUE(chart.problem().isEmpty());
    EXPECT_EQ(chart.data().categories.size(), 3);
}

TEST_F(Chart, CutsMoreCategoriesThanFitToTheLargestPlusOthers)
{
    // Twenty items worth 1 … 20, in that order; a pie shows 8 slices.
    for (int i = 1; i <= 20; ++i)
        exec("insert into sr(xm, je) values(?, ?)", {QStringLiteral("项%1").arg(i), i});
    show({{"项目", "xm"}, {"金额", "je", "0", 80, true}}, "select * from sr");
    chart.setSpec(ChartSpec::parse(QStringLiteral("pie:项目:金额")));
    ChartData d = chart.data();
    // Twenty categories become eight. The seven largest, 14 to 20, stay in grid order, and 1
    // through 13 sum to 91 as 其他.
    EXPECT_EQ(points(d), (QStringList{"项14=14", "项15=15", "项16=16", "项17=17", "项18=18",
                                      "项19=19", "项20=20", "其他=91"}));
    EXPECT_FALSE(d.oneRowPerCategory);
    double total = 0;
    for (double v : d.series[0].values)
        total += v;
    // 91 + (14+…+20 = 119) = 210, the sum of 1 to 20.
    EXPECT_EQ(total, 210) << "nothing lost in the cut";

    // A line shows every point.
    chart.setSpec(ChartSpec::parse(QStringLiteral("line:项目:金额")));
    // A line is never cut, so all twenty points stay.
    EXPECT_EQ(chart.data().categories.size(), 20);
}

TEST_F(Chart, DrawsACrossTableAsOneLinePerCategoryOverItsGeneratedColumns)
{
    exec("create table ct(xm varchar(20), Tavi_Field_Tmp00 float, Tavi_Field_Tmp01 float)");
    exec("insert into ct values('房费', 300, 500), ('餐费', 120, 80), ('房费', 10, 20)");
    QList<ReportColumn> columns;
    for (const auto &[title, field] :
         {std::pair{"项目", "xm"}, std::pair{"营业额12-09", "Tavi_Field_Tmp00"},
          std::pair{"营业额12-10", "Tavi_Field_Tmp01"}}) {
        // The columns are built by hand, with lowerTitle set to the same text as title.
        ReportColumn c;
        c.title = c.lowerTitle = QString::fromUtf8(title);
        c.field = QString::fromUtf8(field);
        columns << c;
    }
    model.setColumns(columns, false);
    OpenQuery(result, QStringLiteral("select * from ct"));
    const ChartSpec spec = ReportChart::defaultSpec(model);
    // The generated value columns make the default a line over every column.
    EXPECT_EQ(spec.toString(), QStringLiteral("line:项目:*"));
    chart.setSpec(spec);
    const ChartData d = chart.data();
    // The columns' shared words name the axis, not every point.
    EXPECT_EQ(d.categories, (QStringList{"12-09", "12-10"}));
    EXPECT_EQ(d.categoryTitle, QStringLiteral("营业额"));
    ASSERT_EQ(d.series.size(), 2u);
    EXPECT_EQ(d.series[0].name, QStringLiteral("房费"));
    // Each category is a series. 房费's two rows add up per column: 300+10=310 and 500+20=520.
    EXPECT_EQ(d.series[0].values, (std::vector<double>{310, 520}));
    EXPECT_EQ(d.series[1].values, (std::vector<double>{120, 80}));
}

TEST_F(Chart, MemoryKeepsOneChartPerReportForEveryOperator)
{
    ChartMemory memory(data.adoConn, 0);
    QString error;
    bool shown = true;
    // A fresh database gives no spec, sets shown to false and reports no error.
    EXPECT_FALSE(memory.load(1, &shown, &error).isValid());
    EXPECT_FALSE(shown);
    EXPECT_TRUE(error.isEmpty()) << "no table is no chart, not a fault";
    EXPECT_TRUE(scalar(QStringLiteral("select count(*) from sqlite_master where name='%1'")
                           .arg(ChartMemory::tableName())) == QStringLiteral("0"))
        << "reading makes nothing";

    const ChartSpec line = ChartSpec::parse(QStringLiteral("line:日期:金额,人数"));
    const ChartSpec bar = ChartSpec::parse(QStringLiteral("bar:项目:金额"));
    ASSERT_TRUE(memory.save(1, line, true, &error)) << error.toStdString();
    ASSERT_TRUE(memory.save(2, bar, false, &error));
    EXPECT_EQ(memory.load(1, &shown), line);
    EXPECT_TRUE(shown);
    // A second ChartMemory reads what the first saved, so the choice lives in the database, not in
    // the object.
    EXPECT_EQ(ChartMemory(data.adoConn, 0).load(2, &shown), bar);
    EXPECT_FALSE(shown);

    ASSERT_TRUE(memory.save(1, bar, false, &error));
    EXPECT_EQ(memory.load(1), bar) << "a new choice replaces the old";
    // Saving an empty spec removes the report's choice.
    ASSERT_TRUE(memory.save(1, ChartSpec{}, false, &error));
    EXPECT_FALSE(memory.load(1).isValid()) << "an empty choice forgets";
    EXPECT_EQ(memory.load(2), bar);

    // A kept text that no longer reads is no chart.
    exec("update TaviCharts set ChartSpec='area:x:y' where ReportID=2");
    EXPECT_FALSE(memory.load(2).isValid());
}

// The workbook's chart part: its kind and the ranges its series read.
struct WorkbookChart
{
    QString kind;
    QStringList ranges;
    QString sheets;

    // Runs the external unzip tool with -p to read the archive members to stdout, so the tool must
    // be on the PATH. kind is the first chart element found, and ranges holds every <c:f> formula
    // in document order. sheets keeps workbook.xml whole so tests can look for sheet names.
    explicit WorkbookChart(const QString &file)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), file, QStringLiteral("xl/charts/chart1.xml")});
        unzip.waitForFinished();
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        kind = QRegularExpression(QStringLiteral("<c:(barChart|lineChart|pieChart)>"))
                   .match(xml)
                   .captured(1);
        for (const auto &m :
             QRegularExpression(QStringLiteral("<c:f>([^<]*)</c:f>")).globalMatch(xml))
            ranges << m.captured(1);
        // The same QProcess is started again once the first run has finished.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")});
        unzip.waitForFinished();
        sheets = QString::fromUtf8(unzip.readAllStandardOutput());
    }
};

TEST_F(Chart, AWorkbookChartReadsTheExportedCellsOrItsOwnTable)
{
    exec("insert into sr(xm, je, rs) values('房费', 800, 5), ('餐费', 200, 6), ('洗衣', 20, 1)");
    show({{"项目", "xm"}, {"金额", "je", "#,##0.00", 80, true}, {"人数", "rs"}},
         "select * from sr");
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("收入.xlsx"));

    // One row per item and number cells: the series read the grid's rows 3 to 5.
    chart.setSpec(ChartSpec::parse(QStringLiteral("bar:项目:金额")));
    // Each item has exactly one row here.
    EXPECT_TRUE(chart.data().oneRowPerCategory);
    ReportExcelExport cells(model, {QString(), QStringLiteral("收入"), QString()});
    cells.setChart(chart.data(), QStringLiteral("收入"));
    ASSERT_EQ(cells.writeGrid(book), QString());
    WorkbookChart onCells(book);
    EXPECT_EQ(onCells.kind, QStringLiteral("barChart"));
    // Row 1 holds the report name and row 2 the titles, so records fill rows 3 to 5. The
    // categories come from column A and 金额 from column B.
    EXPECT_EQ(onCells.ranges, (QStringList{"'收入'!$A$3:$A$5", "'收入'!$B$3:$B$5"}));
    test::XlsxSheet sheet;
    ASSERT_TRUE(sheet.read(book));
    EXPECT_EQ(sheet.cells[QStringLiteral("A3")].value, QStringLiteral("房费"));
    // 金额 has a format, so its cells are numbers a chart can read.
    EXPECT_EQ(sheet.cells[QStringLiteral("B5")].type, QStringLiteral("n"));
    EXPECT_FALSE(onCells.sheets.contains(QStringLiteral("图表数据")));

    // A column of text cells (no format) cannot feed a chart: its own table does, with a line
    // per series.
    chart.setSpec(ChartSpec::parse(QStringLiteral("line:项目:金额,人数")));
    ReportExcelExport table(model, {QString(), QStringLiteral("收入"), QString()});
    table.setChart(chart.data(), QStringLiteral("收入"));
    ASSERT_EQ(table.writeGrid(book), QString());
    WorkbookChart own(book);
    EXPECT_EQ(own.kind, QStringLiteral("lineChart"));
    EXPECT_EQ(own.ranges, (QStringList{"'图表数据'!$A$2:$A$4", "'图表数据'!$B$2:$B$4",
                                       "'图表数据'!$A$2:$A$4", "'图表数据'!$C$2:$C$4"}));
    EXPECT_TRUE(own.sheets.contains(QStringLiteral("图表数据")));
}

}  // namespace

/*
 * Checks that ReportTextExport's CSV puts an apostrophe before cell texts that begin with =, +, -,
 * @, a tab or a carriage return, while number cells stay plain, negative ones included. Each case
 * stores one row of text and number, reports it with a note column and a totalled amount column,
 * and splits the CSV into its title, record and totals lines. Quotes inside a text are still
 * doubled, and a text containing a carriage return is still enclosed in quotes.
 */
#include "GridDatabase.h"

#include "services/OpenQuery.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportTextExport.h"

using namespace tavi;

namespace {

// A text cell, a number cell and what their CSV line holds.
struct CsvCase
{
    const char *name;
    const char *text;
    double number;
    const char *line;
};

void PrintTo(const CsvCase &c, std::ostream *os)
{
    *os << c.name;
}

class CsvCells : public test::GridDatabase, public ::testing::WithParamInterface<CsvCase>
{
protected:
    // The CSV of one record: the title line, the record, the totals.
    QStringList csv(const char *sql)
    {
        exec("create table t(note varchar(50), amount float)");
        exec("insert into t values(?, ?)", {QString::fromUtf8(GetParam().text), GetParam().number});
        // The amount column has a total, so the totals line ends with a number to compare.
        const int id = report({{"备注", "note"}, {"金额", "amount", "0.##", 80, true}});
        db::Recordset result(&data.adoConn);
        OpenQuery(result, QString::fromUtf8(sql));
        ReportGridModel model(&result);
        model.setColumns(columnsOf(id), false);
        // The first character of the CSV is dropped before the text is split on CRLF line ends.
        const QString text = QString::fromUtf8(ReportTextExport(model).toCsv()).mid(1);
        return text.split(QStringLiteral("\r\n"));
    }
};

TEST_P(CsvCells, TextsThatWouldBeFormulasAreMarkedAndNumbersStayNumbers)
{
    const QStringList lines = csv("select * from t");
    ASSERT_GE(lines.size(), 3);
    // In the minus case, the text "-2+3" is marked while the number -5 beside it is not.
    EXPECT_EQ(lines[1], QString::fromUtf8(GetParam().line));
    // The total of the number column is a number too.
    EXPECT_EQ(lines[2].section(u',', -1), QString::fromUtf8(GetParam().line).section(u',', -1));
}

// The test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(
    Injection, CsvCells,
    ::testing::Values(CsvCase{"CommandCall", "=cmd|' /C calc'!A0", 1, "'=cmd|' /C calc'!A0,1"},
                      CsvCase{"Sum", "=1+1", 2, "'=1+1,2"}, CsvCase{"Plus", "+1+1", 3, "'+1+1,3"},
                      CsvCase{"MinusTextBesideANegativeNumber", "-2+3", -5, "'-2+3,-5"},
                      CsvCase{"At", "@SUM(A1)", 4.5, "'@SUM(A1),4.5"},
                      CsvCase{"Tab", "\tx", 6, "'\tx,6"},
                      CsvCase{"CarriageReturnQuoted", "\rx", 7, "\"'\rx\",7"},
                      CsvCase{"OrdinaryTextUntouched", "a=1", -0.5, "a=1,-0.5"},
                      CsvCase{"QuotesStillDoubled", "=\"x\"", 8, "\"'=\"\"x\"\"\",8"}),
    [](const ::testing::TestParamInfo<CsvCase> &c) { return std::string(c.param.name); });

}  // namespace

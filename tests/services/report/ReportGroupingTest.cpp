/*
 * Tests how ReportGrouping splits the rows of a ReportGridModel into groups by one field's shown
 * value. The grouping has to stay in step with sorting, filtering, edits and reopening, and it
 * carries its groups into CSV and workbook exports. The fixture opens the bills ordered by id
 * under four columns and renders each group as one text line, so a case can compare the whole
 * group list at once. The recordset, model and grouping are chained by pointer, so a change made
 * on the recordset or the model has to show in the grouping without calling it again.
 */
#include "GridDatabase.h"

#include "services/OpenQuery.h"
#include "services/report/ReportExcelExport.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "services/report/ReportTextExport.h"

#include "support/XlsxSheet.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tavi;

namespace {

// Bills grouped: each group as "shown value|count|bill ids|amount subtotal|count subtotal".
class Grouping : public test::GridDatabase
{
protected:
    void SetUp() override
    {
        GridDatabase::SetUp();
        addGuestsAndBills();
        // Column 0 is the amount, which groups() reads for the first subtotal. Column 2 holds the
        // bill id that groups() lists for each row.
        model.setColumns(columnsOf(report({{"金额", "amount", "#,##0.00", 80, true},
                                           {"客人", "kh", "[SQL:select name from kh where id={1}]"},
                                           {"编号", "id"},
                                           {"备注", "note"}})),
                         false);
        OpenQuery(result, QStringLiteral("select * from xf order by id"));
    }
    QStringList groups() const
    {
        QStringList out;
        for (int g = 0; g < grouping.groupCount(); ++g) {
            const ReportGrouping::Group &group = grouping.group(g);
            QStringList ids;
            // Ids are read through the model, so they follow the model's row order inside each
            // group; a sort shows up as a reordered id list.
            for (int row : group.rows)
                ids << model.data(model.index(row, 2)).toString();
            out << QStringList{group.text, QString::number(group.rows.size()), ids.join(','),
                               grouping.subtotalText(g, 0), grouping.subtotalText(g, 1)}
                       .join('|');
        }
        return out;
    }

    // Members are built in declaration order, so the recordset exists before the model that points
    // at it, and the model exists before the grouping.
    db::Recordset result{&data.adoConn};
    ReportGridModel model{&result};
    ReportGrouping grouping{&model};
};

struct GroupCase
{
    const char *name;
    const char *field;
    int sortColumn;  // -1 for the statement's order
    Qt::SortOrder order;
    const char *filter;
    QStringList expected;
};

class GroupTable : public Grouping, public ::testing::WithParamInterface<GroupCase>
{};

TEST_P(GroupTable, GroupsFollowTheValueThenTheGridOrderWithFooterSubtotals)
{
    const GroupCase &c = GetParam();
    grouping.setGroupField(QString::fromUtf8(c.field));
    // A negative sortColumn skips sorting, so the rows keep the statement's id order.
    if (c.sortColumn >= 0)
        model.sort(c.sortColumn, c.order);
    // The filter is applied after the group field and the sort, so each expected list also shows
    // that the grouping follows a filter set later.
    result.setFilter(QString::fromUtf8(c.filter));
    EXPECT_EQ(groups(), c.expected);
}

// Amount subtotals add up a group's amounts: group a holds bills 3 and 5, so 1,000.00 + 0.25 =
// 1,000.25. Bill 4 has no amount, so its group shows 0.00. Sorting by column 0 reorders ids inside
// a group but keeps the group order. Sorting by the group column itself turns the groups around.
const GroupCase kGroupCases[] = {
    {"NullTextLeads",
     "note",
     -1,
     Qt::AscendingOrder,
     "",
     {"（空）|1|2|-200.00|共计1条记录", "a|2|3,5|1,000.25|共计2条记录",
      "b|1|1|1,200.50|共计1条记录", "c|1|4|0.00|共计1条记录"}},
    {"LookupGroupsByShownName",
     "KH",
     -1,
     Qt::AscendingOrder,
     "",
     {"（空）|1|4|0.00|共计1条记录", "李四|1|2|-200.00|共计1条记录",
      "张三|3|1,3,5|2,200.75|共计3条记录"}},
    {"SortOrdersWithinGroups",
     "kh",
     0,
     Qt::DescendingOrder,
     "",
     {"（空）|1|4|0.00|共计1条记录", "李四|1|2|-200.00|共计1条记录",
      "张三|3|1,3,5|2,200.75|共计3条记录"}},
    {"SortWithinGroupsAscending",
     "note",
     0,
     Qt::AscendingOrder,
     "",
     {"（空）|1|2|-200.00|共计1条记录", "a|2|5,3|1,000.25|共计2条记录",
      "b|1|1|1,200.50|共计1条记录", "c|1|4|0.00|共计1条记录"}},
    {"SortByTheGroupColumnTurnsTheGroups",
     "note",
     3,
     Qt::DescendingOrder,
     "",
     {"c|1|4|0.00|共计1条记录", "b|1|1|1,200.50|共计1条记录", "a|2|3,5|1,000.25|共计2条记录",
      "（空）|1|2|-200.00|共计1条记录"}},
    {"FilterLeavesOnlyShownRows",
     "note",
     -1,
     Qt::AscendingOrder,
     "amount > 0",
     {"a|2|3,5|1,000.25|共计2条记录", "b|1|1|1,200.50|共计1条记录"}},
    {"NumbersGroupByValue",
     "amount",
     -1,
     Qt::AscendingOrder,
     "id <> 4",
     {"-200.00|1|2|-200.00|共计1条记录", "0.25|1|5|0.25|共计1条记录",
      "1,000.00|1|3|1,000.00|共计1条记录", "1,200.50|1|1|1,200.50|共计1条记录"}},
    {"EmptyResultHasNoGroups", "note", -1, Qt::AscendingOrder, "id > 100", {}},
    {"UnknownFieldGroupsNothing", "nosuch", -1, Qt::AscendingOrder, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupTable, ::testing::ValuesIn(kGroupCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(Grouping, TellsWhetherAFieldOfTheResultIsGrouped)
{
    EXPECT_FALSE(grouping.isGrouped());
    grouping.setGroupField(QStringLiteral("nosuch"));
    EXPECT_FALSE(grouping.isGrouped());
    grouping.setGroupField(QStringLiteral("rq"));
    EXPECT_TRUE(grouping.isGrouped());
    EXPECT_EQ(grouping.groupColumn(), -1);
    // Field rq is in the result but among none of the four columns, so it is grouped with no
    // column index. Its five groups match the five bills.
    EXPECT_EQ(grouping.groupCount(), 5);
    grouping.setGroupField(QStringLiteral("note"));
    EXPECT_EQ(grouping.groupColumn(), 3);
}

TEST_F(Grouping, FoldStateFollowsTheValueThroughSortFilterAndRuns)
{
    grouping.setGroupField(QStringLiteral("note"));
    QSignalSpy changed(&grouping, &ReportGrouping::changed);
    grouping.setFolded(1, true);  // a
    EXPECT_EQ(changed.count(), 1);
    const auto folded = [this] {
        QStringList texts;
        for (int g = 0; g < grouping.groupCount(); ++g)
            if (grouping.isFolded(g))
                texts << grouping.group(g).text;
        return texts;
    };
    // Group a moves from index 1 to index 2 under the descending note sort, and its fold mark
    // moves with it, so folds are kept by value, not by index.
    model.sort(3, Qt::DescendingOrder);
    EXPECT_EQ(folded(), QStringList{"a"});
    EXPECT_EQ(grouping.group(2).text, "a");
    // While the filter hides a, no shown group is folded. Clearing the filter or reopening the
    // query brings the mark back.
    result.setFilter(QStringLiteral("note = 'b'"));
    EXPECT_EQ(folded(), QStringList());
    result.setFilter(QString());
    EXPECT_EQ(folded(), QStringList{"a"});
    OpenQuery(result, QStringLiteral("select * from xf order by id"));
    EXPECT_EQ(folded(), QStringList{"a"});

    grouping.setAllFolded(true);
    EXPECT_EQ(folded().size(), 4);
    grouping.setAllFolded(false);
    EXPECT_EQ(folded(), QStringList());
    grouping.setFolded(0, true);
    grouping.setGroupField(QStringLiteral("kh"));
    grouping.setGroupField(QStringLiteral("note"));
    EXPECT_EQ(folded(), QStringList()) << "another grouping starts unfolded";
}

TEST_F(Grouping, AChangedValueMovesItsRowAndSubtotal)
{
    grouping.setGroupField(QStringLiteral("note"));
    result.setPosition(0);  // bill 1, note b
    result.setValue(QStringLiteral("note"), QStringLiteral("a"));
    result.post();
    // Bill 1 joins a and the b group disappears. The ids in a follow grid order 1,3,5, and its
    // subtotal is 1,200.50 + 1,000.00 + 0.25 = 2,200.75.
    EXPECT_EQ(groups(), QStringList({"（空）|1|2|-200.00|共计1条记录",
                                     "a|3|1,3,5|2,200.75|共计3条记录", "c|1|4|0.00|共计1条记录"}));
}

TEST_F(Grouping, CsvHasAHeaderRowTheRowsAndASubtotalRowPerGroup)
{
    grouping.setGroupField(QStringLiteral("note"));
    grouping.setFolded(0, true);  // folding hides rows on screen only
    const QByteArray bytes = ReportTextExport(model, &grouping).toCsv();
    // The CSV starts with the UTF-8 byte order mark, which is cut off before the text is compared.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString csv = QString::fromUtf8(bytes.mid(3));
    // Each group gives a caption row padded to four cells, then its rows, then a subtotal row.
    // Values containing a comma are quoted. The grand total 2,000.75 covers all five bills, and
    // the final CRLF leaves an empty piece after the split.
    EXPECT_EQ(
        csv.split(QStringLiteral("\r\n")),
        QStringList({"金额,客人,编号,备注", "备注：（空）（1条）,,,", "-200.00,李四,2,",
                     "-200.00,共计1条记录,,", "备注：a（2条）,,,", "\"1,000.00\",张三,3,a",
                     "0.25,张三,5,a", "\"1,000.25\",共计2条记录,,", "备注：b（1条）,,,",
                     "\"1,200.50\",张三,1,b", "\"1,200.50\",共计1条记录,,", "备注：c（1条）,,,",
                     ",,4,c", "0.00,共计1条记录,,", "\"2,000.75\",共计5条记录,,", ""}));
}

TEST_F(Grouping, WorkbookIsAnOutlineWithTypedSubtotalsAndFoldedGroupsHidden)
{
    grouping.setGroupField(QStringLiteral("note"));
    grouping.setFolded(1, true);  // a
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("g.xlsx"));
    ASSERT_EQ(ReportExcelExport(model, {}, &grouping).writeGrid(workbook), QString());
    test::XlsxSheet sheet;
    ASSERT_TRUE(sheet.read(workbook));
    // Each row below the titles: its first two cells, outline level, hidden and folded marks.
    QStringList rows;
    int row = 1;
    // Title rows come first. The loop looks for the first group caption and fails once it would
    // look past row 5.
    while (!sheet.text(QStringLiteral("A%1").arg(row)).startsWith(QStringLiteral("备注：")))
        ASSERT_LE(++row, 5);
    for (; row <= sheet.lastRow(); ++row) {
        const test::XlsxSheet::Row r = sheet.rows.value(row);
        const test::XlsxSheet::Cell a = sheet.cell(QStringLiteral("A%1").arg(row));
        rows << QStringLiteral("%1:%2 %3 %4%5%6")
                    .arg(a.type, a.value, sheet.text(QStringLiteral("B%1").arg(row)))
                    .arg(r.level)
                    .arg(r.hidden ? " hidden" : "", r.collapsed ? " folded" : "");
    }
    // Captions and subtotals sit at outline level 0 and bill rows at level 1. Amounts are stored
    // as plain numbers such as 1000, not as formatted text. Folded group a has its rows hidden and
    // its subtotal row marked collapsed. Bill 4's empty amount cell has no type.
    EXPECT_EQ(rows,
              QStringList({"s:备注：（空）（1条）  0", "n:-200 李四 1", "n:-200 共计1条记录 0",
                           "s:备注：a（2条）  0", "n:1000 张三 1 hidden", "n:0.25 张三 1 hidden",
                           "n:1000.25 共计2条记录 0 folded", "s:备注：b（1条）  0",
                           "n:1200.5 张三 1", "n:1200.5 共计1条记录 0", "s:备注：c（1条）  0",
                           ":  1", "n:0 共计1条记录 0", "n:2000.75 共计5条记录 0"}));
}

}  // namespace

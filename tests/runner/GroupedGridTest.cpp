/*
 * Tests the report grid when its rows are grouped by a field. There are three kinds of line:
 * header lines that fold, record lines, and subtotal lines. Each test builds a six-bill report
 * with billsReport() and opens it, then reads the shown lines through the view's model, and maps
 * them back to grid-model rows by bill id. The tests cover layout, totals and painting, folding by
 * click, key and menu, and regrouping from the title menu. They also cover how the current row,
 * find, copy, double clicks and ticks land on records, and edit, delete and pick keys on a group
 * line. A final test runs Qt's model checker over a series of changes.
 */
#include "DemoRunner.h"

#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "ui/ReportGridView.h"
#include "ui/ReportGroupedModel.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>

using namespace tavi;
using Kind = ReportGrouping::Line::Kind;

namespace {

// Six bills of three buildings, grouped by the building: 1号楼 bills 1, 3, 6 (140.00),
// 2号楼 bills 2, 5 (70.00), 3号楼 bill 4 (200.00).
class GroupedGridTest : public test::DemoRunner
{
protected:
    // Type selects the kind of report (0 here, 1 base data, 2 a selection list); groupField is
    // stored as the report's saved grouping.
    int billsReport(int type = 0, const char *groupField = "楼")
    {
        data.adoConn.execute(
            QStringLiteral("create table 流水(id int, 楼 varchar(10), 金额 float)"));
        data.adoConn.execute(QStringLiteral(
            "insert into 流水 values(1, '1号楼', 100), (2, '2号楼', 50), (3, '1号楼', 30), "
            "(4, '3号楼', 200), (5, '2号楼', 20), (6, '1号楼', 10)"));
        const int id =
            addReport(QStringLiteral("分楼流水"), type,
                      QStringLiteral("select id, 楼, 金额 from 流水 order by id"), {},
                      {QStringLiteral("楼"), QStringLiteral("id"), QStringLiteral("金额")});
        // An HJFlag of -1 gives the amount column a total and subtotals, formatted with two
        // decimals.
        data.adoConn.execute(QStringLiteral("update ReportField set HJFlag = -1, FieldFormat = "
                                            "'0.00' where ReportID = ? and Field = '金额'"),
                             {id});
        data.adoConn.execute(QStringLiteral("update ReportList set groupfield = ? where id = ?"),
                             {QString::fromUtf8(groupField), id});
        return id;
    }

    static QTableView *table(const TfrmReportShow &w) { return w.grid()->table(); }
    // The view's model: the grouped model while grouping is on, the grid model itself when it is
    // off.
    static QAbstractItemModel *shown(const TfrmReportShow &w) { return table(w)->model(); }
    static Kind kindOf(const TfrmReportShow &w, int row)
    {
        return Kind(shown(w)->index(row, 0).data(ReportGroupedModel::LineKindRole).toInt());
    }
    // The grid's rows as shown: "楼：1号楼（3条）" for a header, the bill id for a row, and
    // "小计 …" with the count and amount subtotals for a subtotal row.
    static QStringList lines(const TfrmReportShow &w)
    {
        QStringList out;
        const QAbstractItemModel *m = shown(w);
        for (int r = 0; r < m->rowCount(); ++r) {
            // Reads a column of the current shown line as display text.
            const auto text = [&](int c) { return m->index(r, c).data().toString(); };
            switch (kindOf(w, r)) {
            case Kind::Header:
                out << text(0);
                break;
            case Kind::Row:
                // Column 1 holds the bill id while the columns are in their stored order.
                out << text(1);
                break;
            case Kind::Subtotal:
                // The count is in the first column and the amount subtotal in the third, e.g. "小计
                // 共计3条记录 140.00".
                out << QStringLiteral("小计 %1 %2").arg(text(0), text(2));
                break;
            }
        }
        return out;
    }
    static int rowOf(const TfrmReportShow &w, const QString &line)
    {
        // -1 when no shown line matches.
        return int(lines(w).indexOf(line));
    }
    static int gridRowOfBill(const TfrmReportShow &w, int bill)
    {
        // Searches the ungrouped grid model, so the result is a record row, not a shown line.
        for (int r = 0; r < w.gridModel()->rowCount(); ++r) {
            if (w.gridModel()->data(w.gridModel()->index(r, 1)).toInt() == bill)
                return r;
        }
        return -1;
    }
    static void clickRow(const TfrmReportShow &w, int row, int column = 1)
    {
        // Clicks the middle of the cell; column 1 by default, away from the first column.
        QTest::mouseClick(table(w)->viewport(), Qt::LeftButton, {},
                          table(w)->visualRect(shown(w)->index(row, column)).center());
    }
    static void keyOn(const TfrmReportShow &w, int row, Qt::Key key)
    {
        // Places the cursor in the line's first cell before the key is sent.
        table(w)->setCurrentIndex(shown(w)->index(row, 0));
        QTest::keyClick(table(w), key);
    }
    static void clickTitle(const TfrmReportShow &w, int column)
    {
        QHeaderView *titles = table(w)->horizontalHeader();
        // Clicks 20 pixels into the column's title, which sorts by that column.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(column) + 20, 8));
    }
    static void trigger(ReportGridView *grid, int column, const char *action)
    {
        // The caller owns the menu, so it is deleted once the action has run.
        QMenu *menu = grid->titleMenu(column);
        auto *a = menu->findChild<QAction *>(QString::fromLatin1(action));
        if (!a) {
            // Falls back to scanning the menu's own actions when the action is not found as a
            // child object.
            for (QAction *each : menu->actions())
                if (each->objectName() == QLatin1String(action))
                    a = each;
        }
        ASSERT_NE(a, nullptr) << action;
        // A disabled action would do nothing, so the test stops here.
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        delete menu;
    }
    static bool enabled(ReportGridView *grid, int column, const char *action)
    {
        std::unique_ptr<QMenu> menu(grid->titleMenu(column));
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                return a->isEnabled() && a->isVisible();
        return false;
    }
    static void click(const TfrmReportShow &w, const char *button)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    // Expanded layout in id order within each group, with subtotals 100+30+10=140, 50+20=70 and
    // 200.
    const QStringList kAll{"楼：1号楼（3条）",
                           "1",
                           "3",
                           "6",
                           "小计 共计3条记录 140.00",
                           "楼：2号楼（2条）",
                           "2",
                           "5",
                           "小计 共计2条记录 70.00",
                           "楼：3号楼（1条）",
                           "4",
                           "小计 共计1条记录 200.00"};
};

TEST_F(GroupedGridTest, TheStoredGroupFieldGroupsTheRowsWithSubtotalsAndTheTotalStaysBelow)
{
    auto w = open(billsReport());
    ASSERT_EQ(w->gridModel()->rowCount(), 6);
    EXPECT_EQ(lines(*w), kAll);
    // The footer totals ignore grouping: six records and 100+50+30+200+20+10=410.
    EXPECT_EQ(w->gridModel()->footerText(0), QStringLiteral("共计6条记录"));
    EXPECT_EQ(w->gridModel()->footerText(2), QStringLiteral("410.00"));
    // Group rows are no records: never selectable, never editable, and painted apart.
    for (const int row : {0, 4}) {
        const QModelIndex cell = shown(*w)->index(row, 2);
        // Checks one header and one subtotal line.
        EXPECT_EQ(cell.flags() & (Qt::ItemIsSelectable | Qt::ItemIsEditable), Qt::NoItemFlags);
        EXPECT_TRUE(cell.data(Qt::BackgroundRole).isValid());
    }
    // Writing into a subtotal cell is refused.
    EXPECT_FALSE(shown(*w)->setData(shown(*w)->index(4, 2), 5));
    EXPECT_EQ(shown(*w)->index(4, 2).data(Qt::TextAlignmentRole),
              w->gridModel()->index(0, 2).data(Qt::TextAlignmentRole));

    // A count cut by a narrow column runs on over the empty cell beside it.
    table(*w)->horizontalHeader()->resizeSection(0, 40);
    // Narrows the first column to 40 pixels and grabs the empty middle cell of the first subtotal
    // line, inset by 2 pixels.
    const QRect beside = table(*w)->visualRect(shown(*w)->index(4, 1)).adjusted(2, 2, -2, -2);
    const QImage besideCount = table(*w)->viewport()->grab(beside).toImage();
    int ink = 0;
    for (int y = 0; y < besideCount.height(); ++y)
        for (int x = 0; x < besideCount.width(); ++x)
            ink += qGray(besideCount.pixel(x, y)) < 128;
    // More than ten dark pixels there means the cut count text ran on into the empty cell.
    EXPECT_GT(ink, 10);

    // Sorting sorts within the groups; sorting the grouped column orders the groups.
    clickTitle(*w, 2);
    // Sorting by amount reorders the bills within each group but keeps the groups in place.
    EXPECT_EQ(lines(*w), (QStringList{"楼：1号楼（3条）", "6", "3", "1", "小计 共计3条记录 140.00",
                                      "楼：2号楼（2条）", "5", "2", "小计 共计2条记录 70.00",
                                      "楼：3号楼（1条）", "4", "小计 共计1条记录 200.00"}));
    clickTitle(*w, 0);
    // Two clicks sort the grouped column descending, which reverses the group order.
    clickTitle(*w, 0);
    EXPECT_EQ(lines(*w).first(), QStringLiteral("楼：3号楼（1条）"));
    EXPECT_EQ(lines(*w).last(), QStringLiteral("小计 共计3条记录 140.00"));

    // A moved column takes its subtotals along; the header still names the group's column.
    table(*w)->horizontalHeader()->moveSection(2, 0);
    // Moving the header section reorders the grid model's columns, so the amount becomes column 0.
    ASSERT_EQ(w->gridModel()->column(0).field, QStringLiteral("金额"));
    const QAbstractItemModel *m = shown(*w);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("楼：3号楼（1条）"));
    EXPECT_EQ(m->index(2, 0).data().toString(), QStringLiteral("200.00"));
    EXPECT_EQ(m->index(2, 1).data().toString(), QStringLiteral("共计1条记录"));
    EXPECT_EQ(m->index(2, 2).data().toString(), QString());
    // The view's visual order is reset to match the reordered model.
    EXPECT_EQ(table(*w)->horizontalHeader()->visualIndex(0), 0);
}

TEST_F(GroupedGridTest, GroupsFoldByClickKeysAndMenuAndStayFoldedThroughSortAndFilter)
{
    auto w = open(billsReport());
    const QStringList secondFolded{"楼：1号楼（3条）",
                                   "1",
                                   "3",
                                   "6",
                                   "小计 共计3条记录 140.00",
                                   "楼：2号楼（2条）",
                                   "小计 共计2条记录 70.00",
                                   "楼：3号楼（1条）",
                                   "4",
                                   "小计 共计1条记录 200.00"};
    // Clicking the 2号楼 header folds its group, hiding bills 2 and 5.
    clickRow(*w, 5);
    EXPECT_EQ(lines(*w), secondFolded);
    // A double click is one fold, not a fold and an unfold.
    QTest::mouseDClick(table(*w)->viewport(), Qt::LeftButton, {},
                       table(*w)->visualRect(shown(*w)->index(5, 1)).center());
    EXPECT_EQ(lines(*w), secondFolded);
    clickRow(*w, 5);
    EXPECT_EQ(lines(*w), kAll);

    struct KeyCase
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool folded;
    };
    const KeyCase keys[] = {
        {Qt::Key_Space, {}, true},
        {Qt::Key_Space, {}, false},
        {Qt::Key_Minus, Qt::KeypadModifier, true},
        {Qt::Key_Minus, {}, true},
        {Qt::Key_Plus, Qt::ShiftModifier, false},
        {Qt::Key_Minus, Qt::ControlModifier, false},
        {Qt::Key_Return, {}, true},
    };
    // The cases run in sequence on the same header, each starting from the last one's state: Space
    // folds, Space unfolds, keypad minus folds, minus keeps it folded, Shift+plus unfolds,
    // Ctrl+minus leaves it open, Return folds.
    for (const KeyCase &k : keys) {
        SCOPED_TRACE(k.key);
        table(*w)->setCurrentIndex(
            shown(*w)->index(rowOf(*w, QStringLiteral("楼：2号楼（2条）")), 0));
        QTest::keyClick(table(*w), k.key, k.modifiers);
        EXPECT_EQ(lines(*w), k.folded ? secondFolded : kAll);
    }
    // The cursor stays on the header it folded.
    EXPECT_EQ(table(*w)->currentIndex().row(), 5);

    // A sort and a filter keep the fold.
    clickTitle(*w, 2);
    w->resultSet().setFilter(QStringLiteral("id <> 3"));
    // After filtering out bill 3, the 1号楼 group holds 6 and 1 with subtotal 10+100=110, and 2号楼
    // stays folded.
    EXPECT_EQ(lines(*w), (QStringList{"楼：1号楼（2条）", "6", "1", "小计 共计2条记录 110.00",
                                      "楼：2号楼（2条）", "小计 共计2条记录 70.00",
                                      "楼：3号楼（1条）", "4", "小计 共计1条记录 200.00"}));

    QAction *collapse = w->grid()->collapseAllAction();
    QAction *expand = w->grid()->expandAllAction();
    // The collapse action is on the table itself, so it can be reached from the table's menu or
    // shortcut.
    ASSERT_TRUE(table(*w)->actions().contains(collapse));
    EXPECT_TRUE(collapse->isVisible());
    collapse->trigger();
    EXPECT_EQ(lines(*w), (QStringList{"楼：1号楼（2条）", "小计 共计2条记录 110.00",
                                      "楼：2号楼（2条）", "小计 共计2条记录 70.00",
                                      "楼：3号楼（1条）", "小计 共计1条记录 200.00"}));
    w->resultSet().setFilter(QString());
    clickTitle(*w, 2);
    // With the filter and sort reverted, all groups stay folded: three headers and three
    // subtotals.
    EXPECT_EQ(lines(*w).size(), 6);
    // So does a new run.
    w->RunQuery();
    settle(*w);
    EXPECT_EQ(lines(*w).size(), 6);
    expand->trigger();
    EXPECT_EQ(lines(*w), kAll);
}

TEST_F(GroupedGridTest, TheTitleMenuRegroupsAndUngroupsThisWindowOnly)
{
    const int id = billsReport();
    auto w = open(id);
    ReportGridView *grid = w->grid();
    // Grouping by the column already grouped on is disabled.
    EXPECT_FALSE(enabled(grid, 0, "actGroupBy")) << "already grouped by it";
    EXPECT_TRUE(enabled(grid, 0, "actUngroup"));
    EXPECT_TRUE(enabled(grid, 0, "actCollapseAll"));

    w->grid()->setCurrentRow(gridRowOfBill(*w, 5));
    trigger(grid, 2, "actGroupBy");
    EXPECT_EQ(grid->grouping()->groupField(), QStringLiteral("金额"));
    // All six amounts differ, so grouping by amount gives six groups.
    EXPECT_EQ(grid->grouping()->groupCount(), 6);
    EXPECT_EQ(lines(*w).first(), QStringLiteral("金额：10.00（1条）"));
    // Regrouping keeps the current record on bill 5.
    EXPECT_EQ(w->gridModel()->data(w->gridModel()->index(grid->currentRow(), 1)).toInt(), 5);

    trigger(grid, 1, "actUngroup");
    // Ungrouping swaps the grid model back in as the view's model.
    EXPECT_EQ(shown(*w), w->gridModel()) << "the plain rows";
    EXPECT_FALSE(enabled(grid, 1, "actUngroup"));
    EXPECT_FALSE(enabled(grid, 1, "actExpandAll"));
    EXPECT_FALSE(w->grid()->collapseAllAction()->isVisible());
    EXPECT_EQ(w->gridModel()->data(w->gridModel()->index(grid->currentRow(), 1)).toInt(), 5);

    trigger(grid, 0, "actGroupBy");
    EXPECT_EQ(lines(*w), kAll);
    // The stored group field is unchanged: regrouping from the menu affects this window only.
    EXPECT_EQ(scalar(QStringLiteral("select groupfield from ReportList where id=%1").arg(id)),
              QStringLiteral("楼"));
}

TEST_F(GroupedGridTest, TheCurrentRowFindCopyAndPicksStayOnRecords)
{
    auto w = open(billsReport());
    ReportGridView *grid = w->grid();
    QSignalSpy picked(grid, &ReportGridView::rowDoubleClicked);

    // A row of a folded group made current leaves the cursor on the group's header; the group
    // opens only when asked.
    grid->collapseAllAction()->trigger();
    const int five = gridRowOfBill(*w, 5);
    // Bill 5 lies in a folded group, so the cursor stops on its header and no record is current.
    grid->setCurrentRow(five);
    EXPECT_EQ(table(*w)->currentIndex().row(), rowOf(*w, QStringLiteral("楼：2号楼（2条）")));
    EXPECT_EQ(grid->currentRow(), -1);
    // Plus unfolds the group, after which the same call reaches the record and the result set
    // follows it.
    keyOn(*w, rowOf(*w, QStringLiteral("楼：2号楼（2条）")), Qt::Key_Plus);
    grid->setCurrentRow(five);
    EXPECT_EQ(grid->currentRow(), five);
    EXPECT_EQ(w->resultSet().position(), five);
    EXPECT_EQ(lines(*w).indexOf(QStringLiteral("5")), table(*w)->currentIndex().row());

    // On a header the record stays the one before.
    clickRow(*w, rowOf(*w, QStringLiteral("楼：1号楼（3条）")));
    EXPECT_TRUE(grid->onGroupLine());
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_EQ(w->resultSet().position(), five);

    // A double click on a row names its record; on a subtotal it names none.
    const int three = rowOf(*w, QStringLiteral("3"));
    clickRow(*w, three);
    QTest::mouseDClick(table(*w)->viewport(), Qt::LeftButton, {},
                       table(*w)->visualRect(shown(*w)->index(three, 1)).center());
    // The signal carries the grid-model row of the record, not the shown line.
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), gridRowOfBill(*w, 3));
    const int subtotal = rowOf(*w, QStringLiteral("小计 共计3条记录 140.00"));
    clickRow(*w, subtotal);
    QTest::mouseDClick(table(*w)->viewport(), Qt::LeftButton, {},
                       table(*w)->visualRect(shown(*w)->index(subtotal, 1)).center());
    // A double click on a subtotal adds no signal.
    EXPECT_EQ(picked.count(), 1);

    // Find goes through the rows as shown and opens a folded group to show what it found.
    keyOn(*w, rowOf(*w, QStringLiteral("楼：3号楼（1条）")), Qt::Key_Minus);
    grid->setCurrentRow(gridRowOfBill(*w, 6));
    // Starting at bill 6, "200" matches bill 4's amount in the folded group, which find opens.
    ASSERT_TRUE(grid->findNext(QStringLiteral("200")));
    EXPECT_EQ(grid->currentRow(), gridRowOfBill(*w, 4));
    EXPECT_TRUE(lines(*w).contains(QStringLiteral("4")));
    ASSERT_TRUE(grid->findNext(QStringLiteral("号楼")));
    // From the last group, a forward search wraps to bill 1 in the first group.
    EXPECT_EQ(grid->currentRow(), gridRowOfBill(*w, 1)) << "round to the first group";
    // A backward search from bill 1 wraps to bill 4.
    ASSERT_TRUE(grid->findNext(QStringLiteral("号楼"), true));
    EXPECT_EQ(grid->currentRow(), gridRowOfBill(*w, 4)) << "back to the last group";

    // A copy takes the chosen records, not the group rows between them.
    clickRow(*w, rowOf(*w, QStringLiteral("6")));
    QItemSelectionModel *selection = table(*w)->selectionModel();
    // Adds bill 2's line, then a block from the first header to the first subtotal; only the
    // records count, each once.
    selection->select(shown(*w)->index(rowOf(*w, QStringLiteral("2")), 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(QItemSelection(shown(*w)->index(0, 0), shown(*w)->index(4, 2)),
                      QItemSelectionModel::Select);
    // A line of column titles comes first, then the records in shown order, tab separated.
    EXPECT_EQ(grid->selectionText(),
              QStringLiteral("楼\tid\t金额\n1号楼\t1\t100.00\n1号楼\t3\t30.00\n1号楼\t6\t10.00\n"
                             "2号楼\t2\t50.00\n"));

    // The chosen records stay chosen through a sort and a filter.
    clickTitle(*w, 2);
    // After sorting by amount and dropping bill 1, the chosen bills 6, 3 and 2 stay chosen in
    // their new order.
    w->resultSet().setFilter(QStringLiteral("id <> 1"));
    EXPECT_EQ(grid->selectionText(),
              QStringLiteral("楼\tid\t金额\n1号楼\t6\t10.00\n1号楼\t3\t30.00\n2号楼\t2\t50.00\n"));
}

TEST_F(GroupedGridTest, KeysOnAGroupRowNeitherEditDeleteNorPick)
{
    auto base = open(billsReport(1));
    ASSERT_EQ(base->definition().type(), ReportType::BaseData);
    base->grid()->setCurrentRow(gridRowOfBill(*base, 3));
    // Starting from bill 3, Up twice lands on the first header, since bill 1 lies in between.
    keyOn(*base, 1, Qt::Key_Up);
    ASSERT_TRUE(base->grid()->onGroupLine());
    // An unexpected question or message fails.
    click(*base, "btnDel");
    click(*base, "btnEdit");
    keyOn(*base, 0, Qt::Key_Down);
    // Back on bill 1, delete asks and names the record by its first column; the answer no keeps
    // it.
    ui.expectQuestion(QStringLiteral("您确定要删除记录“1号楼”吗？"), false);
    click(*base, "btnDel");
    ui.verify();
    base.reset();

    data.adoConn.execute(QStringLiteral("drop table 流水"));
    // Drops this report's table and row so billsReport can make them again as a list.
    data.adoConn.execute(QStringLiteral("delete from ReportList where title = '分楼流水'"));
    auto list = open(billsReport(2), QStringLiteral("NONULTI"));
    keyOn(*list, rowOf(*list, QStringLiteral("楼：2号楼（2条）")), Qt::Key_Return);
    // Return on a header folds its group and leaves the window open.
    EXPECT_TRUE(list->isVisible()) << "Enter on a header folds, it picks nothing";
    EXPECT_EQ(rowOf(*list, QStringLiteral("5")), -1);
    keyOn(*list, rowOf(*list, QStringLiteral("3")), Qt::Key_Return);
    // Return on a record closes the list, accepted, with that bill's id as its result.
    EXPECT_EQ(list->result(), QDialog::Accepted);
    EXPECT_EQ(list->ResultText(), QStringLiteral("3"));
}

// In a grouped multi-selection list a click in a record's tick cell ticks that record; the
// header row's tick cell folds its group instead.
TEST_F(GroupedGridTest, TicksInAGroupedListMarkTheirRecords)
{
    auto list = open(billsReport(2));
    ASSERT_TRUE(list->isMultiSelection());
    // The first shown column is the tick column, so the id moves to the third column, which
    // rowOfBill reads.
    ASSERT_TRUE(list->gridModel()->column(0).checkColumn);
    const QAbstractItemModel *m = shown(*list);
    const auto rowOfBill = [&](const char *bill) {
        for (int r = 0; r < m->rowCount(); ++r) {
            if (kindOf(*list, r) == Kind::Row && m->index(r, 2).data().toString() == bill)
                return r;
        }
        return -1;
    };
    const auto clickTick = [&](int row) {
        QTest::mouseClick(table(*list)->viewport(), Qt::LeftButton, {},
                          table(*list)->visualRect(m->index(row, 0)).center());
    };
    clickTick(rowOfBill("5"));
    clickTick(rowOfBill("3"));
    // Bill 2 is the first record of its group, so the line above it is that group's header.
    const int header = rowOfBill("2") - 1;
    ASSERT_EQ(kindOf(*list, header), Kind::Header);
    clickTick(header);
    EXPECT_EQ(rowOfBill("2"), -1) << "folded";
    // Folding the header did not touch the ticks already made.
    EXPECT_EQ(m->index(rowOfBill("3"), 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    click(*list, "btnSel");
    EXPECT_EQ(list->result(), QDialog::Accepted);
    // Bill 5's tick survives the folding of its group, so both ticked bills are returned.
    EXPECT_EQ(list->ResultText(), QStringLiteral("3,5"));
}

// Qt's model checker watches the grouped rows through every kind of change a window makes.
TEST_F(GroupedGridTest, TheGroupedRowsKeepTheItemModelRulesThroughEveryChange)
{
    // Static because a capture-free lambda is needed to convert to a message handler.
    static QStringList complaints;
    complaints.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            // The checker logs its failures as warnings whose text contains "FAIL"; only those are
            // kept.
            if (text.contains(QStringLiteral("FAIL")))
                complaints << text;
        });
    // Puts the previous handler back however the test ends.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    auto w = open(billsReport());
    QAbstractItemModelTester checker(shown(*w),
                                     QAbstractItemModelTester::FailureReportingMode::Warning);
    ReportGrouping *groups = w->grid()->grouping();
    // Sort, fold, filter, fold all, unfilter, move a column, unfold, regroup, rerun, delete a row
    // and ungroup each change the shown rows in a different way.
    clickTitle(*w, 2);
    groups->setFolded(1, true);
    w->resultSet().setFilter(QStringLiteral("id <> 3"));
    groups->setAllFolded(true);
    w->resultSet().setFilter(QString());
    table(*w)->horizontalHeader()->moveSection(2, 0);
    groups->setAllFolded(false);
    groups->setGroupField(QStringLiteral("id"));
    w->RunQuery();
    settle(*w);
    w->resultSet().setPosition(2);
    w->resultSet().deleteRow();
    groups->setGroupField(QString());
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
}

}  // namespace

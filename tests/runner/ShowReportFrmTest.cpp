/*
 * Drives the report runner window TfrmReportShow through the DemoRunner fixture: each test opens a
 * report by name or id, works its buttons, shortcuts, grid model and query panel, then checks the
 * visible controls, the result set, the dialog result and the picked ids. Message boxes and
 * questions go through the fixture's `ui` platform, so each expectMessage or expectQuestion must
 * be queued before the action that raises it. settle lets queued work and running statements
 * finish before the checks. Tests that swap the record editor seam or the UI platform instance set
 * them back before their checks.
 */
#include "DemoRunner.h"
#include "runner/FetchingRows.h"
#include "runner/RunnerRegistration.h"
#include "services/Session.h"
#include "services/report/ParameterMemory.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "ui/ButtonEdit.h"
#include "ui/QtUiPlatform.h"
#include "ui/RecordEditorSeam.h"
#include "ui/ReportFindDialog.h"
#include "ui/ReportGridView.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace tavi;

namespace {

// Fixture helpers shared by every test; all find controls by object name, so a renamed widget
// shows up as a failure here rather than as a silent pass.
class RunnerWindowTest : public test::DemoRunner
{
protected:
    // A missing child adds a non-fatal failure and reads as hidden, so an EXPECT_FALSE on a
    // misspelled name still fails instead of passing as "hidden".
    static bool visible(const QWidget &w, const char *name)
    {
        const QWidget *c = w.findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c && c->isVisible();
    }
    // Checks each named control in `shown` is visible and each in `hidden` is not; the name is
    // streamed so a failure says which control was wrong.
    static void expectVisible(const QWidget &w, std::initializer_list<const char *> shown,
                              std::initializer_list<const char *> hidden)
    {
        for (const char *name : shown)
            EXPECT_TRUE(visible(w, name)) << name << " should show";
        for (const char *name : hidden)
            EXPECT_FALSE(visible(w, name)) << name << " should be hidden";
    }
    // Clicks the named button and, only when the widget is a runner window, waits for the work the
    // click started, so checks after a click that starts a run see its result.
    static void click(const QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        // ASSERT_NE returns from this void helper at once, so a missing button is never clicked.
        ASSERT_NE(b, nullptr) << name;
        b->click();
        if (const auto *runner = qobject_cast<const TfrmReportShow *>(&w))
            settle(*runner);
    }
    // Ticks a row the way a click on its check box would, through the model's setData with
    // CheckStateRole; asserting the check column first keeps a single-selection window from being
    // ticked by mistake.
    static void tick(TfrmReportShow &w, int row)
    {
        ReportGridModel *m = w.gridModel();
        ASSERT_TRUE(m->column(0).checkColumn);
        EXPECT_TRUE(m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    // Reads the "id" field at a result-set row as text. The tests use this row number as the grid
    // row, including after a sort or a filter.
    static QString idAt(TfrmReportShow &w, int row)
    {
        const int id = w.resultSet().fieldIndex(QStringLiteral("id"));
        return db::Recordset::textOf(w.resultSet().valueAt(row, id));
    }
    // Fires the window's shortcut for a single key by emitting activated directly, so focus and
    // key routing play no part; the first shortcut with that key is used, and a key with none
    // records a failure instead of passing quietly.
    static void press(TfrmReportShow &w, Qt::Key key)
    {
        for (QShortcut *s : w.findChildren<QShortcut *>()) {
            if (s->key() == QKeySequence(key)) {
                Q_EMIT s->activated();
                settle(w);
                return;
            }
        }
        ADD_FAILURE() << "no shortcut for key " << key;
    }
};

// One window per report kind: an ordinary report, base data, a selection list, the same list in
// single selection, and a report printed from a template.
TEST_F(RunnerWindowTest, EachReportTypeShowsItsOwnControls)
{
    // Tool-bar buttons an ordinary report must show.
    const char *tools[] = {"ToolBar1",    "ToolButton4",  "ToolButton1",  "ToolButton3",
                           "ToolButton8", "ToolButton10", "ToolButton11", "ToolButton5"};

    auto ordinary = open(QStringLiteral("客人住宿明细"));
    EXPECT_EQ(ordinary->windowTitle(), QStringLiteral("客人住宿明细"));
    EXPECT_TRUE(ordinary->windowState() & Qt::WindowMaximized);
    for (const char *name : tools)
        EXPECT_TRUE(visible(*ordinary, name)) << name;
    // An ordinary report keeps the editing buttons, the selection panel and the test panel hidden.
    expectVisible(*ordinary, {"pnlMain", "pnlQuery", "btnSearch", "dbGrid"},
                  {"btnAdd", "btnEdit", "btnDel", "ToolButton2", "pnlLeft", "pnlSel", "pnlTest"});
    EXPECT_GT(ordinary->resultSet().recordCount(), 0);
    // The output buttons are enabled after the first run and each carries a tooltip.
    for (const char *output : {"ToolButton3", "ToolButton8", "ToolButton10"}) {
        EXPECT_TRUE(child<QToolButton>(*ordinary, output)->isEnabled()) << output;
        EXPECT_FALSE(child<QToolButton>(*ordinary, output)->toolTip().isEmpty()) << output;
    }
    EXPECT_EQ(child<QToolButton>(*ordinary, "ToolButton4")->size(), QSize(61, 35));
    EXPECT_EQ(child<QPushButton>(*ordinary, "btnSearch")->text(), QStringLiteral("查询(&Q)"));
    test::DemoRunner::saveShot(*ordinary, QStringLiteral("runner-ordinary"));

    // Base data shows the add, change and delete buttons on top of the grid.
    auto base = open(QStringLiteral("商品资料"));
    EXPECT_TRUE(base->windowState() & Qt::WindowMaximized);
    expectVisible(*base, {"btnAdd", "btnEdit", "btnDel", "ToolButton4", "dbGrid"},
                  {"pnlSel", "ToolButton2"});
    EXPECT_GT(base->resultSet().recordCount(), 0);
    test::DemoRunner::saveShot(*base, QStringLiteral("runner-base-data"));

    // A selection list is not maximized: it keeps 480 by 480 and is centred on a 1024 by 768
    // screen, so its corner is at ((1024 − 480)/2, (768 − 480)/2) = (272, 144).
    auto list = open(QStringLiteral("客人选择"));
    EXPECT_FALSE(list->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(list->size(), QSize(480, 480));
    EXPECT_EQ(list->pos(), QPoint((1024 - 480) / 2, (768 - 480) / 2));
    expectVisible(*list,
                  {"pnlSel", "btnSel", "btnReflash", "btnSelAll", "btnSelNone", "lblSelCount",
                   "btnCancel", "dbGrid", "pnlQuery"},
                  {"ToolBar1", "btnSelAdd", "pnlTest"});
    auto *cancel = child<QPushButton>(*list, "btnCancel");
    // geometry().right() is x + width − 1, so 471 puts the cancel button's right edge 8 pixels
    // inside the 480-wide window, matching btnSel's left margin of 8.
    EXPECT_EQ(cancel->geometry().right(), 480 - 8 - 1);
    EXPECT_EQ(child<QPushButton>(*list, "btnSel")->x(), 8);
    // Select-all is a plain push button, not a toggle; a later test relies on it ticking every row
    // on each click.
    EXPECT_FALSE(child<QPushButton>(*list, "btnSelAll")->isCheckable());
    EXPECT_TRUE(list->gridModel()->column(0).checkColumn);
    EXPECT_EQ(list->gridModel()->column(0).title, QStringLiteral("选择"));
    test::DemoRunner::saveShot(*list, QStringLiteral("runner-selection"));

    // With "NONULTI" the list is single selection: no tick column and no select-all, select-none
    // or count.
    auto single = open(QStringLiteral("客人选择"), QStringLiteral("NONULTI"));
    expectVisible(*single, {"btnSel", "btnCancel"}, {"btnSelAll", "btnSelNone", "lblSelCount"});
    EXPECT_FALSE(single->gridModel()->column(0).checkColumn);

    // A report whose definition gives no template file; the message must be expected before open,
    // and verify confirms it was shown.
    const int templ = addReport(QStringLiteral("入住登记单"), 3,
                                QStringLiteral("select * from 客人"), {}, {"姓名"});
    // It names no template file: the run says so.
    ui.expectMessage(QStringLiteral("报表模板文件不存在，请检查"));
    auto printed = open(templ);
    ui.verify();
    EXPECT_TRUE(printed->windowState() & Qt::WindowMaximized);
    // A template report shows the preview rmPrv in place of the grid.
    expectVisible(*printed, {"ToolButton2", "rmPrv"}, {"dbGrid", "pnlSel"});
    EXPECT_TRUE(child<QToolButton>(*printed, "ToolButton2")->isEnabled());
    test::DemoRunner::saveShot(*printed, QStringLiteral("runner-template"));
}

TEST_F(RunnerWindowTest, CaptionSizeAndMissingReport)
{
    // SalesWord replaces the first "销售" in the report name: "销售日报销售" becomes "客房日报销售", and the
    // second occurrence stays.
    session().SysInfo.SalesWord = QStringLiteral("客房");
    const int sales = addReport(QStringLiteral("销售日报销售"), 2,
                                QStringLiteral("select id, 姓名 from 客人"), {}, {"姓名"});
    auto w = open(sales);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客房日报销售"));
    // The window refuses to shrink below its minimum, so asking for 300 by 200 leaves it at 480 by
    // 480.
    w->resize(300, 200);
    EXPECT_EQ(w->size(), QSize(480, 480));
    EXPECT_EQ(w->minimumSize(), QSize(480, 480));

    // No report has this id: the window falls back to the title "报表", hides the query panel, and
    // running it opens no result set.
    auto missing = open(987654);
    EXPECT_EQ(missing->windowTitle(), QStringLiteral("报表"));
    EXPECT_TRUE(missing->queryPanel()->isHidden());
    click(*missing, "ToolButton4");
    EXPECT_FALSE(missing->resultSet().isOpen());

    // The base dialog's colour 16774892 in blue-green-red order, and its font.
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(236, 246, 255));
    // The window font is 12-pixel 宋体.
    EXPECT_EQ(w->font().pixelSize(), 12);
    EXPECT_TRUE(w->font().families().contains(QStringLiteral("宋体")));
}

// Ticks are kept per record: rows ticked out of order come back in the statement's order, even
// after the grid is sorted the other way.
TEST_F(RunnerWindowTest, TicksStayWithTheirRowsAndComeBackInStatementOrder)
{
    auto w = open(QStringLiteral("客人选择"));
    ASSERT_EQ(w->resultSet().recordCount(), 40);
    // Ticks on rows 11, 6 and 8; the id at each row is row + 1 in this data, giving 12, 7 and 9.
    tick(*w, 11);
    tick(*w, 6);
    tick(*w, 8);
    const QString expected = idAt(*w, 6) + "," + idAt(*w, 8) + "," + idAt(*w, 11);
    EXPECT_EQ(expected, QStringLiteral("7,9,12"));

    ReportGridModel *m = w->gridModel();
    // Two toggles on one column go ascending then descending.
    ASSERT_TRUE(m->toggleSort(1));
    ASSERT_TRUE(m->toggleSort(1));
    EXPECT_EQ(m->sortOrder(), Qt::DescendingOrder);
    int ticked = 0;
    // After the sort exactly the three ticked records still show ticked, wherever they now sit.
    for (int row = 0; row < m->rowCount(); ++row) {
        const bool on = m->data(m->index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
        const QString id = idAt(*w, row);
        EXPECT_EQ(on, id == "7" || id == "9" || id == "12") << id.toStdString();
        ticked += on;
    }
    EXPECT_EQ(ticked, 3);
    // With rows ticked, the current row is not what gets picked; the result is the ticked ids in
    // statement order, "7,9,12", though the grid now runs descending.
    w->grid()->setCurrentRow(0);
    click(*w, "btnSel");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->ResultText(), expected);
}

// The grid's selection owns the current row: ticking leaves it and a chosen block of rows
// alone, and sorting or filtering keeps the same records chosen and the view where it was.
TEST_F(RunnerWindowTest, TickingSortingAndFilteringKeepTheChosenRowsAndTheScrollPosition)
{
    auto w = open(QStringLiteral("客人选择"));
    w->resize(480, 300);
    QTableView *table = w->grid()->table();
    ReportGridModel *m = w->gridModel();
    // Sorted ids of the whole rows selected in the view, so two selections compare regardless of
    // row order.
    const auto chosenIds = [&] {
        QStringList ids;
        for (const QModelIndex &i : table->selectionModel()->selectedRows())
            ids << idAt(*w, i.row());
        ids.sort();
        return ids;
    };
    w->grid()->setCurrentRow(20);
    // Selects rows 20 to 22 across every column as whole rows, holding ids 21 to 23 before any
    // sort.
    table->selectionModel()->select(
        QItemSelection(m->index(20, 0), m->index(22, m->columnCount() - 1)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList chosen = chosenIds();
    ASSERT_EQ(chosen.size(), 3);
    const QString current = idAt(*w, w->grid()->currentRow());
    // The view must have scrolled down to row 20 for the later scroll check to mean anything.
    const int scrolled = table->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // A tick on row 2, outside the chosen block, changes neither the selection nor the current
    // record.
    tick(*w, 2);
    EXPECT_EQ(chosenIds(), chosen) << "a tick keeps the chosen rows";
    EXPECT_EQ(idAt(*w, w->grid()->currentRow()), current);
    EXPECT_EQ(w->resultSet().position(), 20) << "and the current record";

    // One toggle sorts ascending on column 1 and moves records between rows, yet the same ids stay
    // chosen and the scroll bar stays put.
    ASSERT_TRUE(m->toggleSort(1));
    EXPECT_EQ(chosenIds(), chosen) << "a sort keeps the same records chosen";
    EXPECT_EQ(idAt(*w, w->grid()->currentRow()), current);
    EXPECT_EQ(idAt(*w, w->resultSet().position()), current);
    EXPECT_EQ(table->verticalScrollBar()->value(), scrolled);

    // Filtering out ids 1 to 5 leaves 35 of 40 rows; ids 21 to 23 and the current record all pass
    // it.
    w->resultSet().setFilter(QStringLiteral("id > 5"));
    EXPECT_EQ(m->rowCount(), 35);
    EXPECT_EQ(chosenIds(), chosen) << "chosen records the filter keeps stay chosen";
    EXPECT_EQ(idAt(*w, w->grid()->currentRow()), current) << "and so does the current one";
}

TEST_F(RunnerWindowTest, SelectionWithoutTicksEmptyOrCancelled)
{
    // With nothing ticked, a double-click accepts with the double-clicked row's id: row 4 holds id
    // 5.
    auto none = open(QStringLiteral("客人选择"));
    none->grid()->setCurrentRow(4);
    Q_EMIT none->grid()->rowDoubleClicked(4);
    EXPECT_EQ(none->result(), QDialog::Accepted);
    EXPECT_EQ(none->ResultText(), QStringLiteral("5"));

    auto all = open(QStringLiteral("客人选择"));
    // Select-all reaches the last row too: row 39 of 40.
    click(*all, "btnSelAll");
    EXPECT_EQ(all->gridModel()->data(all->gridModel()->index(39, 0), Qt::CheckStateRole).toInt(),
              Qt::Checked);
    // Clearing then selecting all again, then picking, returns all 40 ids.
    click(*all, "btnSelNone");
    click(*all, "btnSelAll");
    click(*all, "btnSel");
    EXPECT_EQ(all->ResultText().split(u',').size(), 40);
    // Once every tick is removed the pick falls back to the current row: row 1 gives id 2.
    auto cleared = open(QStringLiteral("客人选择"));
    click(*cleared, "btnSelAll");
    click(*cleared, "btnSelNone");
    cleared->grid()->setCurrentRow(1);
    click(*cleared, "btnSel");
    EXPECT_EQ(cleared->ResultText(), QStringLiteral("2"));

    auto empty = open(QStringLiteral("客人选择"));
    // A name no guest has makes the refreshed result open but empty; picking still accepts, with
    // empty text.
    child<QLineEdit>(*empty, paramName("QEdt_ZDY", paramId(*empty, "文本型")))
        ->setText(QStringLiteral("没有这个人"));
    click(*empty, "btnReflash");
    ASSERT_TRUE(empty->resultSet().isOpen());
    EXPECT_EQ(empty->resultSet().recordCount(), 0);
    click(*empty, "btnSel");
    EXPECT_EQ(empty->result(), QDialog::Accepted);
    EXPECT_TRUE(empty->ResultText().isEmpty());

    // Cancel rejects and drops any ticks from the result text; closing the window rejects the same
    // way.
    auto cancelled = open(QStringLiteral("客人选择"));
    tick(*cancelled, 0);
    click(*cancelled, "btnCancel");
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled->ResultText().isEmpty());

    auto closed = open(QStringLiteral("客人选择"));
    closed->close();
    EXPECT_EQ(closed->result(), QDialog::Rejected);
    EXPECT_FALSE(closed->isVisible());

    // Only a selection list selects.
    auto report = open(QStringLiteral("客人资料查询"));
    Q_EMIT report->grid()->rowDoubleClicked(0);
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(report->ResultText().isEmpty());
}

TEST_F(RunnerWindowTest, AStatementTheDatabaseRefusesSaysSoInChineseWithTheEnginesText)
{
    // A statement naming a column the table lacks; the message is expected with the error icon
    // before opening.
    const int id =
        addReport(QStringLiteral("坏语句"), 0, QStringLiteral("select 没有这列 from 客人"), {},
                  {QStringLiteral("姓名")});
    // The expected text is the sentence and its line break; the engine's own text follows it in
    // the shown message.
    ui.expectMessage(QStringLiteral("报表语句有错误，请与管理员联系\n"), UiPlatform::Icon::Error);
    auto w = open(id);
    ASSERT_FALSE(ui.shown().empty());
    const QString text = ui.shown().back().text;
    // The sentence first, the engine's text naming the column under it.
    EXPECT_TRUE(text.section(u'\n', 1).contains(QStringLiteral("没有这列"))) << text.toStdString();
}

// Ticks survive searches that hide their rows, the count label counts every tick, and Enter picks
// the ticked rows.
TEST_F(RunnerWindowTest, TicksOutliveSearchesTheCountFollowsAndEnterPicks)
{
    auto w = open(QStringLiteral("客人选择"));
    auto *count = child<QLabel>(*w, "lblSelCount");
    auto *name = child<QLineEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "文本型")));
    // Reads the 姓名 field of a result-set row, for the names returned with the ids.
    const auto nameOf = [&](int row) {
        return db::Recordset::textOf(
            w->resultSet().valueAt(row, w->resultSet().fieldIndex(QStringLiteral("姓名"))));
    };
    // Sorted ids of the rows shown ticked, by reading each row's check state.
    const auto tickedIds = [&] {
        QStringList ids;
        for (int row = 0; row < w->gridModel()->rowCount(); ++row) {
            if (w->gridModel()->data(w->gridModel()->index(row, 0), Qt::CheckStateRole) ==
                Qt::Checked)
                ids << idAt(*w, row);
        }
        ids.sort();
        return ids;
    };
    EXPECT_EQ(count->text(), QStringLiteral("已选0条"));
    // Rows 2 and 4 hold ids 3 and 5; their names are kept for the later ResultNames check.
    tick(*w, 2);
    tick(*w, 4);
    EXPECT_EQ(count->text(), QStringLiteral("已选2条"));
    const QString names35 = nameOf(2) + "," + nameOf(4);
    const QString other = nameOf(30);

    // A search that does not show them keeps them; a tick there adds to them.
    name->setText(other);
    // Searching for the guest at row 30 hides id 3, yet the label still counts its two ticks.
    click(*w, "btnReflash");
    ASSERT_GE(w->resultSet().recordCount(), 1);
    ASSERT_FALSE(tickedIds().contains(QStringLiteral("3")));
    EXPECT_EQ(count->text(), QStringLiteral("已选2条"));
    // A tick on the found guest adds to those outside the search, making three.
    tick(*w, 0);
    const QString otherId = idAt(*w, 0);
    EXPECT_EQ(count->text(), QStringLiteral("已选3条"));

    // Back to every row: all three stand ticked, and an untick there is an untick.
    name->clear();
    // A fresh search over every row shows ids 3, 5 and the found guest ticked, and unticking id 3
    // there drops the count to two.
    click(*w, "btnReflash");
    QStringList expected = {QStringLiteral("3"), QStringLiteral("5"), otherId};
    expected.sort();
    EXPECT_EQ(tickedIds(), expected);
    ReportGridModel *m = w->gridModel();
    EXPECT_TRUE(m->setData(m->index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(count->text(), QStringLiteral("已选2条"));

    // 全选 is an action: after an untick it ticks every row again.
    click(*w, "btnSelAll");
    EXPECT_TRUE(m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(count->text(), QStringLiteral("已选39条"));
    click(*w, "btnSelAll");
    EXPECT_EQ(count->text(), QStringLiteral("已选40条"));
    click(*w, "btnSelNone");
    EXPECT_EQ(count->text(), QStringLiteral("已选0条"));
    // After clearing, only id 5 is ticked, and it lies outside the next search.
    tick(*w, 4);

    // Enter on a row picks: the rows shown first, then those ticked in earlier searches.
    name->setText(other);
    click(*w, "btnReflash");
    tick(*w, 0);
    // Enter picks the ticked rows the search shows first, then ticks from earlier searches: the
    // found guest's id, then 5, with names in the same order.
    QTest::keyClick(w->grid()->table(), Qt::Key_Return);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->ResultText(), otherId + QStringLiteral(",5"));
    EXPECT_EQ(w->ResultNames(), other + "," + names35.section(u',', 1));

    // In a single selection Enter picks the current row.
    auto single = open(QStringLiteral("客人选择"), QStringLiteral("NONULTI"));
    single->grid()->setCurrentRow(6);
    QTest::keyClick(single->grid()->table(), Qt::Key_Enter);
    EXPECT_EQ(single->ResultText(), QStringLiteral("7"));
}

TEST_F(RunnerWindowTest, SingleSelectionNarrowedByThePreFilter)
{
    // The statement ends in "where 1=1" and the third open argument narrows it to ids 3 and 5.
    const int id = addReport(QStringLiteral("客人单选"), 2,
                             QStringLiteral("select id, 姓名 from 客人 where 1=1"), {}, {"姓名"});
    auto w = open(id, QStringLiteral("NONULTI"), QStringLiteral("id in (3,5)"));
    ASSERT_EQ(w->resultSet().recordCount(), 2);
    EXPECT_FALSE(w->isMultiSelection());
    // Row 1 of the two narrowed rows is id 5.
    w->grid()->setCurrentRow(1);
    click(*w, "btnSel");
    EXPECT_EQ(w->ResultText(), QStringLiteral("5"));

    // A condition without " in " filters the fetched rows.
    auto filtered =
        open(QStringLiteral("客人选择"), QStringLiteral("NONULTI"), QStringLiteral("id=3 or id=5"));
    EXPECT_EQ(filtered->resultSet().recordCount(), 2);
}

TEST_F(RunnerWindowTest, BaseDataDeletesOnlyWhenConfirmed)
{
    // The database count is read before and after, so a declined delete is shown to touch neither
    // the table nor the grid.
    const QString count = QStringLiteral("select count(*) from 商品");
    const int before = scalar(count).toInt();
    auto w = open(QStringLiteral("商品资料"));
    w->grid()->setCurrentRow(2);
    const QString id = idAt(*w, 2);
    // The question quotes the text shown in the grid's first column for the current row.
    const QString shown = w->gridModel()->data(w->gridModel()->index(2, 0)).toString();
    ASSERT_FALSE(shown.isEmpty());

    // Declining leaves the table and the result set at their first counts.
    ui.expectQuestion(QStringLiteral("您确定要删除记录“%1”吗？").arg(shown), false);
    click(*w, "btnDel");
    EXPECT_EQ(scalar(count).toInt(), before);
    EXPECT_EQ(w->resultSet().recordCount(), before);

    // Confirming removes the row from the table and from the result set; the id lookup then finds
    // nothing.
    ui.expectQuestion(QStringLiteral("您确定要删除记录“%1”吗？").arg(shown), true);
    click(*w, "btnDel");
    EXPECT_EQ(scalar(count).toInt(), before - 1);
    EXPECT_EQ(w->resultSet().recordCount(), before - 1);
    EXPECT_TRUE(scalar(QStringLiteral("select id from 商品 where id=") + id).isEmpty());

    // Record editing is not offered yet; the buttons say so.
    ui.expectMessage(QStringLiteral("还不能添加或修改记录"));
    click(*w, "btnAdd");
    ui.expectMessage(QStringLiteral("还不能添加或修改记录"));
    // A double-click in base data would change the row, so it gives the same message.
    Q_EMIT w->grid()->rowDoubleClicked(0);

    // Changing needs a chosen category; adding needs a category to add to.
    auto *tree = child<QTreeWidget>(*w, "trvLB");
    // With no category chosen the tree filters nothing, so all remaining rows stay.
    tree->setCurrentItem(nullptr);
    settle(*w);
    EXPECT_EQ(w->resultSet().recordCount(), before - 1) << "no category filters nothing";
    ui.expectMessage(QStringLiteral("请先选中类别"));
    click(*w, "btnEdit");
    // With every category deleted, a newly opened window refuses to add.
    data.adoConn.execute(QStringLiteral("delete from 商品类别"));
    auto bare = open(QStringLiteral("商品资料"));
    ui.expectMessage(QStringLiteral("请先添加类别"));
    click(*bare, "btnAdd");
}

TEST_F(RunnerWindowTest, AddAndChangeGoThroughTheRecordEditorSeam)
{
    std::vector<RecordEditorRequest> requests;
    RecordEditorSeam::setEditor([&requests](const RecordEditorRequest &r) {
        requests.push_back(r);
        return 0;
    });
    auto w = open(QStringLiteral("商品资料"));
    w->grid()->setCurrentRow(3);
    const QString id = idAt(*w, 3);
    click(*w, "btnAdd");
    click(*w, "btnEdit");
    RecordEditorSeam::setEditor({});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].addMode);
    EXPECT_FALSE(requests[1].addMode);
    // The change request names the table, the report and the window's own result set, positioned
    // on the current row, row 3.
    EXPECT_EQ(requests[1].tableName, QStringLiteral("商品"));
    EXPECT_EQ(requests[1].reportId, w->reportId());
    ASSERT_EQ(requests[1].resultSet, &w->resultSet());
    EXPECT_EQ(w->resultSet().asString(QStringLiteral("id")), id)
        << "the editor works on the current row";
}

TEST_F(RunnerWindowTest, TheKeyboardReachesTheConditionsFirstAndEditsBaseData)
{
    auto w = open(QStringLiteral("客人住宿明细"));
    // After opening, and after the first run, focus sits in the first query input.
    QWidget *first = w->queryPanel()->firstInput();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w->focusWidget(), first) << "after the first run too";

    // Tab from the first condition: every condition, then the grid, then the tool bar; the
    // controls 恢复默认条件 makes anew too.
    const auto expectTabOrder = [&] {
        // Walks the focus chain from the first input, keeping widgets that take Tab focus and are
        // visible in the window; it stops on coming back to the start, or after 500 widgets in
        // case the chain never returns.
        QWidget *start = w->queryPanel()->firstInput();
        QList<QWidget *> order;
        QWidget *at = start;
        do {
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(w.get()))
                order << at;
            at = at->nextInFocusChain();
        } while (at != start && order.size() < 500);
        const qsizetype grid = order.indexOf(w->grid()->table());
        const qsizetype tools = order.indexOf(child<QToolButton>(*w, "ToolButton4"));
        ASSERT_GE(grid, 0);
        ASSERT_GE(tools, 0);
        // Every query input must come before the grid, and the grid before the run button.
        for (QWidget *input : w->queryPanel()->focusChain())
            EXPECT_LT(order.indexOf(input), grid) << input->objectName().toStdString();
        EXPECT_LT(grid, tools);
    };
    expectTabOrder();
    // Restoring defaults rebuilds the query controls; focus and tab order must follow the new
    // ones.
    click(*w, "btnDefaults");
    EXPECT_EQ(w->focusWidget(), w->queryPanel()->firstInput());
    expectTabOrder();

    // 查找 opens the grid's find dialog.
    click(*w, "btnFind");
    ASSERT_NE(w->grid()->findDialog(), nullptr);
    EXPECT_TRUE(w->grid()->findDialog()->isVisible());
    // Ins, F2 and Del do nothing in an ordinary report (an unexpected question fails).
    press(*w, Qt::Key_Delete);
    press(*w, Qt::Key_Insert);

    std::vector<RecordEditorRequest> requests;
    // Same recording editor as above: Insert asks to add, F2 asks to change.
    RecordEditorSeam::setEditor([&requests](const RecordEditorRequest &r) {
        requests.push_back(r);
        return 0;
    });
    auto base = open(QStringLiteral("商品资料"));
    base->grid()->setCurrentRow(1);
    press(*base, Qt::Key_Insert);
    press(*base, Qt::Key_F2);
    RecordEditorSeam::setEditor({});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].addMode);
    EXPECT_FALSE(requests[1].addMode);
    const int rows = base->resultSet().recordCount();
    // Del asks before deleting; only the start of the question is given, and a yes removes one
    // row.
    ui.expectQuestion(QStringLiteral("您确定要删除记录"), true);
    press(*base, Qt::Key_Delete);
    EXPECT_EQ(base->resultSet().recordCount(), rows - 1);
}

TEST_F(RunnerWindowTest, ChangedLayoutIsSavedWhenTheUserSaysSo)
{
    const int id = reportId(QStringLiteral("客人住宿明细"));
    // The stored width of the 房号 column in the report's layout.
    const QString width =
        QStringLiteral("select width from reportfield where reportid=%1 and field='房号'").arg(id);

    // Changing a column width and rejecting raises the save question; declining keeps the stored
    // width at 60.
    auto kept = open(id);
    kept->gridModel()->setColumnWidth(0, 99);
    ui.expectQuestion(QStringLiteral("报表布局已经改变，是否保存布局？"), false);
    kept->reject();
    EXPECT_EQ(scalar(width), QStringLiteral("60"));

    auto saved = open(id);
    saved->gridModel()->setColumnWidth(0, 99);
    ui.expectQuestion(QStringLiteral("报表布局已经改变，是否保存布局？"), true);
    ui.expectMessage(QStringLiteral("报表布局保存成功"));
    // ToolButton5 closes the window with a rejected result, going through the same question;
    // saying yes stores 99 and reports success.
    click(*saved, "ToolButton5");
    EXPECT_EQ(saved->result(), QDialog::Rejected);
    EXPECT_EQ(scalar(width), QStringLiteral("99"));

    // Unchanged: no question.
    auto plain = open(id);
    // An unchanged layout raises no question, and an unexpected question fails.
    plain->reject();
}

TEST_F(RunnerWindowTest, RunsShowTheSummaryAndInTestModeTheStatement)
{
    // The fourth argument opens in test mode, which shows the test panel with the statement that
    // ran.
    auto w = open(reportId(QStringLiteral("客人住宿明细")), QString(), QString(), true);
    expectVisible(*w, {"pnlTest", "mmoTest", "pnlTJ"}, {});
    EXPECT_TRUE(
        child<QLabel>(*w, "lblTJ")->text().contains(QStringLiteral("入住日期：2024-03-10")));
    auto *memo = child<QPlainTextEdit>(*w, "mmoTest");
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("order by a.入住日期 desc")));
    // The memo holds the statement after every placeholder was filled, so no "{1}" remains.
    EXPECT_FALSE(memo->toPlainText().contains(QStringLiteral("{1}")));

    child<QLineEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "文本型")))
        ->setText(QStringLiteral("王"));
    // F5 runs a new query with the typed name: the parameter's fragment appears as like '%王%', and
    // the summary lists the condition.
    press(*w, Qt::Key_F5);
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("like '%王%'")));
    EXPECT_TRUE(visible(*w, "pnlTJ"));
    EXPECT_TRUE(child<QLabel>(*w, "lblTJ")->text().startsWith(QStringLiteral("查询条件为：")));
    EXPECT_TRUE(child<QLabel>(*w, "lblTJ")->text().contains(QStringLiteral("客人姓名：王")));

    child<QLineEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "文本型")))->clear();
    // After the name is cleared, F6 reruns with the current conditions, so 王 leaves the statement.
    press(*w, Qt::Key_F6);
    EXPECT_FALSE(memo->toPlainText().contains(QStringLiteral("王")));

    // ",2": nothing runs on opening, nor without a text condition.
    const int id = addReport(
        QStringLiteral("按姓名查客人"), 0, QStringLiteral("select * from 客人 where 1=1 {1}"),
        {{"文本型", "姓名", " and 姓名 like '%{1}%'"}}, {"姓名"}, QStringLiteral(",2"));
    // With ",2" the report opens without running, and a search with every condition empty asks for
    // one and still opens nothing.
    auto asks = open(id);
    EXPECT_FALSE(asks->resultSet().isOpen());
    ui.expectMessage(QStringLiteral("请至少输入一个查询条件！"));
    click(*asks, "btnSearch");
    EXPECT_FALSE(asks->resultSet().isOpen());
}

TEST_F(RunnerWindowTest, ARunInProgressKeepsThePreviousRowsAndCanBeCancelled)
{
    // Counting to the typed limit takes long for a large one; only the first three rows show.
    const int id = addReport(QStringLiteral("计数"), 0,
                             QStringLiteral("with recursive n(i) as (select 1 union all select "
                                            "i + 1 from n where 1=1 {1}) select i as id, i as 数 "
                                            "from n where i <= 3"),
                             {{"数字型", "上限", " and i < {1}", "", "5"}}, {"数"});
    auto w = open(id);
    ASSERT_EQ(w->resultSet().recordCount(), 3);
    auto *summary = child<QLabel>(*w, "lblTJ");
    EXPECT_EQ(summary->text(), QStringLiteral("查询条件为： 上限：5"));
    EXPECT_FALSE(visible(*w, "pnlRun"));

    // A limit of 2000000000 keeps the recursion running long enough to look at the window mid-run.
    child<QLineEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "数字型")))
        ->setText(QStringLiteral("2000000000"));
    int rowsDuringRun = -1;
    QString progress;
    bool stopShown = false;
    QTimer watch;
    watch.setInterval(5);
    // Every 5 ms, once a run is going and the run panel shows, records the rows, progress text and
    // stop button, then clicks stop; the timer stops itself so this runs once.
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        if (!w->isRunning() || !visible(*w, "pnlRun"))
            return;
        watch.stop();
        rowsDuringRun = w->gridModel()->rowCount();
        progress = child<QLabel>(*w, "lblRun")->text();
        stopShown = visible(*w, "btnStopRun");
        click(*w, "btnStopRun");
    });
    watch.start();
    // The click settles only when the run ends, here by the cancel the timer makes.
    click(*w, "ToolButton4");
    EXPECT_FALSE(w->isRunning());
    EXPECT_EQ(rowsDuringRun, 3) << "the rows stay while the run goes on";
    EXPECT_TRUE(progress.startsWith(QStringLiteral("正在查询…已用时"))) << progress.toStdString();
    EXPECT_TRUE(stopShown);

    // After the cancel the previous three rows, the old summary and a "cancelled" note stay, and
    // the stop button hides.
    EXPECT_EQ(w->resultSet().recordCount(), 3);
    EXPECT_EQ(w->gridModel()->rowCount(), 3);
    EXPECT_TRUE(visible(*w, "pnlRun"));
    EXPECT_EQ(child<QLabel>(*w, "lblRun")->text(), QStringLiteral("查询已取消"));
    EXPECT_FALSE(visible(*w, "btnStopRun"));
    EXPECT_EQ(summary->text(), QStringLiteral("查询条件为： 上限：5")) << "the old summary stays";
    EXPECT_TRUE(w->isVisible()) << "a cancel does not close the window";

    // The next run that ends replaces rows and summary and takes the note away.
    child<QLineEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "数字型")))
        ->setText(QStringLiteral("2"));
    click(*w, "ToolButton4");
    EXPECT_EQ(w->resultSet().recordCount(), 2);
    EXPECT_EQ(summary->text(), QStringLiteral("查询条件为： 上限：2"));
    EXPECT_FALSE(visible(*w, "pnlRun"));
}

// Rows show as they come: the grid reads the first ones while the rest are fetched, its
// footer says it is still counting, a cancel gives back the rows of the last run, and a run
// that ends keeps the row the user went to.
TEST_F(RunnerWindowTest, RowsShowAsTheyComeAndACancelGivesThePreviousOnesBack)
{
    const int id = addReport(QStringLiteral("流水"), 0,
                             QStringLiteral("with recursive n(i) as (select 1 union all select "
                                            "i + 1 from n where 1=1 {1}) select i as id, i as 数 "
                                            "from n"),
                             {{"数字型", "上限", " and i < {1}", "", "4"}}, {"数"});
    // Marks every field of the report for a footer; with the default limit of 4 the total of 数 is
    // 1 + 2 + 3 + 4 = 10.
    data.adoConn.execute(QStringLiteral("update ReportField set HJFlag=1 where ReportID=?"), {id});
    auto w = open(id);
    ASSERT_EQ(w->resultSet().recordCount(), 4);
    auto *limit = child<QLineEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "数字型")));

    // Sets the limit, runs, and calls onRows every 5 ms while the grid shows a model other than
    // the window's own (the rows still being fetched) and that model has rows; a true answer stops
    // the timer.
    const auto runWatching = [&](const QString &upTo, const std::function<bool()> &onRows) {
        limit->setText(upTo);
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
            if (w->isRunning() && w->grid()->model() != w->gridModel() &&
                w->grid()->model()->rowCount() > 0 && onRows())
                watch.stop();
        });
        watch.start();
        click(*w, "ToolButton4");
        settle(*w);
    };

    int shownWhileRunning = 0;
    QString footer;
    QString progress;
    bool outputsOff = false;
    // Waits for 1000 fetched rows; row 999 holds 数 = 1000, the footer reads "still counting", the
    // outputs are off, and then the run is stopped.
    runWatching(QStringLiteral("2000000000"), [&] {
        ReportGridModel *shown = w->grid()->model();
        if (shown->rowCount() < 1000 || !visible(*w, "pnlRun"))
            return false;
        shownWhileRunning = shown->rowCount();
        footer = shown->footerText(0);
        progress = child<QLabel>(*w, "lblRun")->text();
        outputsOff = !child<QWidget>(*w, "ToolButton3")->isEnabled();
        EXPECT_EQ(shown->data(shown->index(999, 0)).toString(), QStringLiteral("1000"));
        saveShot(*w, QStringLiteral("runner-rows-as-they-come"));
        click(*w, "btnStopRun");
        return true;
    });
    EXPECT_GE(shownWhileRunning, 1000);
    EXPECT_EQ(footer, QStringLiteral("统计中…"));
    EXPECT_TRUE(progress.startsWith(QStringLiteral("正在查询…已读取"))) << progress.toStdString();
    EXPECT_TRUE(outputsOff) << "the outputs would print the rows of the last run";
    EXPECT_EQ(w->grid()->model(), w->gridModel()) << "the cancel gave back the last rows";
    EXPECT_EQ(w->gridModel()->rowCount(), 4);
    EXPECT_EQ(w->gridModel()->footerText(0), QStringLiteral("10"));
    EXPECT_EQ(child<QLabel>(*w, "lblRun")->text(), QStringLiteral("查询已取消"));
    EXPECT_TRUE(child<QWidget>(*w, "ToolButton3")->isEnabled());

    // Left to end, the whole result replaces them with the current row where the user put it.
    // (Watched as the rows arrive: a fast fetch may end before a timer would look.)
    bool wentDown = false;
    // When the first fetched rows show, the current row is moved to 40 while the rest still
    // arrive.
    const QMetaObject::Connection arrived = QObject::connect(
        w->findChild<FetchingRows *>(), &FetchingRows::firstRowsShown, w.get(), [&] {
            EXPECT_NE(w->grid()->model(), w->gridModel());
            w->grid()->setCurrentRow(40);
            wentDown = true;
        });
    runWatching(QStringLiteral("400000"), [] { return true; });
    // Disconnected so later runs do not move the current row.
    QObject::disconnect(arrived);
    ASSERT_TRUE(wentDown) << "no rows were shown before the run ended";
    EXPECT_EQ(w->grid()->model(), w->gridModel());
    // With limit 400000 every value from 1 to 400000 arrives, and the footer total is 400000 ×
    // 400001 / 2 = 80000200000.
    EXPECT_EQ(w->resultSet().recordCount(), 400000);
    EXPECT_EQ(w->grid()->currentRow(), 40);
    EXPECT_EQ(w->gridModel()->footerText(0), QStringLiteral("80000200000"));

    // A grouped grid waits for its groups whole, and stays grouped.
    w->grid()->grouping()->setGroupField(QStringLiteral("数"));
    bool partial = false;
    QObject::connect(w->findChild<FetchingRows *>(), &FetchingRows::firstRowsShown, w.get(),
                     [&] { partial = true; });
    // partial becomes true only if fetched rows reach the grid before the end, through the signal
    // or through onRows, which the watcher calls only while the fetching model is shown.
    runWatching(QStringLiteral("3000"), [&] { return partial = true; });
    EXPECT_FALSE(partial);
    EXPECT_EQ(w->grid()->grouping()->groupField(), QStringLiteral("数"));
    EXPECT_EQ(w->grid()->grouping()->groupCount(), 3000);
}

// A drop-down list filled by a slow statement: the window shows at once and takes events while
// the list is read; Esc stops the reading, keeps the window and runs nothing. A failing list
// statement is told by the window, and the rest of the panel still works.
TEST_F(RunnerWindowTest, ListStatementsAtOpeningRunBesideTheWindow)
{
    // A drop-down condition filled by a statement that counts very high, so reading the list takes
    // long.
    const int slow = addReport(
        QStringLiteral("慢下拉"), 0, QStringLiteral("select 姓名 from 客人 where 1=1 {1}"),
        {{"下拉框", "数", " and id={1}",
          "[SQL:with recursive n(i) as (select 1 union all select i + 1 from n where i < "
          "4000000000) select count(*) from n]"}},
        {"姓名"});
    // Built and shown directly, so the checks run while the list is still being read.
    auto w = std::make_unique<TfrmReportShow>();
    w->setReportId(slow);
    w->setScreenSize(kScreen);
    w->show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isRunning());
    int ticks = 0;
    QString progress;
    QTimer watch;
    watch.setInterval(10);
    // Counts timer ticks; the first time the run panel shows, records its text and rejects, which
    // stops the reading.
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        ++ticks;
        if (progress.isEmpty() && visible(*w, "pnlRun")) {
            progress = child<QLabel>(*w, "lblRun")->text();
            w->reject();
        }
    });
    watch.start();
    settle(*w);
    // More than 20 ticks at 10 ms means the event loop ran for over 200 ms while the list was
    // read.
    EXPECT_GT(ticks, 20) << "the window took events while the list was read";
    EXPECT_TRUE(progress.startsWith(QStringLiteral("正在读取查询条件…"))) << progress.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(child<QLabel>(*w, "lblRun")->text(), QStringLiteral("查询已取消"));
    EXPECT_FALSE(w->resultSet().isOpen()) << "nothing ran";
    auto *list = child<QComboBox>(*w, paramName("QEdt_ZDY", paramId(*w, "下拉框")));
    // The stopped list stays empty and the report statement never ran.
    EXPECT_EQ(list->count(), 0);

    // The first list's statement names a column 客人 lacks; the second list reads the operators.
    const int broken = addReport(
        QStringLiteral("坏下拉"), 0, QStringLiteral("select 姓名 from 客人 where 1=1 {1} {2}"),
        {{"下拉框", "某", " and 姓名='{1}'", "全部\n[SQL:select nope from 客人]"},
         {"下拉框", "操作员", " and 1=1", "[SQL:select 用户名 from 管理员 order by id]"}},
        {"姓名"});
    // The failing list statement is reported with its text, and verify confirms the message came.
    ui.expectMessage(QStringLiteral("下拉框Sql语句select nope from 客人出错，请检查"));
    auto opened = open(broken);
    ui.verify();
    EXPECT_EQ(child<QComboBox>(*opened, paramName("QEdt_ZDY", paramId(*opened, "下拉框")))->count(),
              0);
    // The second parameter's list still fills with one item per operator row, and the report runs.
    const auto *operators =
        child<QComboBox>(*opened, paramName("QEdt_ZDY", opened->queryPanel()->params().at(1).id));
    EXPECT_EQ(operators->count(), scalar(QStringLiteral("select count(*) from 管理员")).toInt());
    EXPECT_TRUE(opened->resultSet().isOpen());
}

// A report whose first run is slow: the window is there at once, repaints and takes events
// while the statement runs, shows the time taken, and Esc stops the run without closing it.
TEST_F(RunnerWindowTest, TheWindowShowsAtOnceWhileItsFirstRunGoesOn)
{
    const int id = addReport(
        QStringLiteral("慢报表"), 0,
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "4000000000) select count(*) as 数 from n"),
        {}, {"数"});
    // Built and shown directly, so the window can be watched during its first run.
    auto w = std::make_unique<TfrmReportShow>();
    w->setReportId(id);
    w->setScreenSize(kScreen);
    w->show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isRunning());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("慢报表"));

    int ticks = 0;
    QString progress;
    QTimer watch;
    watch.setInterval(10);
    // On the first tick that shows the run panel: the run button must be disabled, a screenshot is
    // saved and reject stops the run.
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        ++ticks;
        if (progress.isEmpty() && visible(*w, "pnlRun")) {
            progress = child<QLabel>(*w, "lblRun")->text();
            EXPECT_FALSE(child<QWidget>(*w, "ToolButton4")->isEnabled())
                << "a second run waits for the first";
            saveShot(*w, QStringLiteral("runner-first-run-in-progress"));
            w->reject();
        }
    });
    watch.start();
    settle(*w);
    EXPECT_GT(ticks, 20) << "the window took events while the statement ran";
    EXPECT_TRUE(progress.startsWith(QStringLiteral("正在查询…已用时"))) << progress.toStdString();
    EXPECT_TRUE(w->isVisible()) << "Esc stopped the run, not the window";
    EXPECT_EQ(child<QLabel>(*w, "lblRun")->text(), QStringLiteral("查询已取消"));
    EXPECT_FALSE(w->resultSet().isOpen()) << "nothing half-fetched is shown";
    // Once the run is stopped the run button is enabled again.
    EXPECT_TRUE(child<QWidget>(*w, "ToolButton4")->isEnabled());
}

TEST_F(RunnerWindowTest, BoxesOfAReportOpenedDirectlyCarryItsTitle)
{
    // With ",2" a search without conditions shows a message box, used here to read its caption.
    const int id = addReport(
        QStringLiteral("按姓名查客人"), 0, QStringLiteral("select * from 客人 where 1=1 {1}"),
        {{"文本型", "姓名", " and 姓名 like '%{1}%'"}}, {"姓名"}, QStringLiteral(",2"));
    auto w = open(id);
    // The real Qt platform is installed so a real QMessageBox appears; the fixture's `ui` is put
    // back before the checks.
    QtUiPlatform platform;
    UiPlatform::setInstance(&platform);
    // Polls every 5 ms for a modal message box, keeps its caption and accepts it, so act(), which
    // waits in the event loop, can return.
    const auto captionOfNextBox = [](const std::function<void()> &act) {
        QString caption;
        // The box comes when the run has ended, which is later than the click.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&caption, &poll] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            caption = box->windowTitle();
            box->accept();
        });
        poll.start();
        act();
        return caption;
    };
    // Without a message title in the session the box carries the report's title; with one set, the
    // session's title is used.
    const QString fresh = captionOfNextBox([&] { click(*w, "btnSearch"); });
    session().MsgTitle = QStringLiteral("报表中心");
    const QString centre = captionOfNextBox([&] { click(*w, "btnSearch"); });
    session().MsgTitle.clear();
    UiPlatform::setInstance(&ui);
    EXPECT_EQ(fresh, QStringLiteral("按姓名查客人"));
    EXPECT_EQ(centre, QStringLiteral("报表中心"));
}

TEST_F(RunnerWindowTest, RefreshKeepsTheSortAndThePhoneFilterSearchesTheShownPhones)
{
    auto w = open(QStringLiteral("客人资料查询"));
    ReportGridModel *m = w->gridModel();
    // Column 1 must be 姓名 for the sort checks to mean anything.
    ASSERT_EQ(m->column(1).field, QStringLiteral("姓名"));
    ASSERT_TRUE(m->toggleSort(1));
    ASSERT_TRUE(m->toggleSort(1));
    const QString firstName = m->data(m->index(0, 1)).toString();
    // F6 refreshes and keeps the descending sort and the row order; F5 starts a new query and
    // drops the sort.
    press(*w, Qt::Key_F6);
    EXPECT_EQ(m->sortColumn(), 1);
    EXPECT_EQ(m->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), firstName);
    // A new query starts from the statement's own order.
    press(*w, Qt::Key_F5);
    EXPECT_EQ(m->sortColumn(), -1);

    // The phone the grid shows is the one the phone box searches.
    ASSERT_EQ(m->column(3).title, QStringLiteral("电话"));
    const QString phone = m->data(m->index(5, 3)).toString();
    // Phones look like 0571-8 followed by seven digits, so the last six digits are part of the
    // number.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^0571-8\\d{7}$")).match(phone).hasMatch())
        << phone.toStdString();
    int phoneParam = 0;
    // Picks the id of the parameter whose name is 电话; the last match wins.
    for (const ReportParam &p : w->queryPanel()->params())
        phoneParam = p.csName == QStringLiteral("电话") ? p.id : phoneParam;
    // Searching by the last six digits returns at least one row, and every row's phone contains
    // them.
    child<QLineEdit>(*w, paramName("QEdt_ZDY", phoneParam))->setText(phone.right(6));
    click(*w, "btnSearch");
    ASSERT_GE(m->rowCount(), 1);
    for (int row = 0; row < m->rowCount(); ++row)
        EXPECT_TRUE(m->data(m->index(row, 3)).toString().contains(phone.right(6)));
}

TEST_F(RunnerWindowTest, TheLastValuesComeBackPerOperatorWithPresetsAsPresets)
{
    // Each lambda finds one condition's control by its parameter's type; the date preset combo
    // carries the "_Cbl" name prefix.
    const auto preset = [](TfrmReportShow &w) {
        return child<QComboBox>(w, paramName("QEdt_ZDY_Cbl", paramId(w, "日期组合框2")));
    };
    const auto from = [](TfrmReportShow &w) {
        return child<QDateTimeEdit>(w, paramName("QEdt_ZDY", paramId(w, "日期组合框2")));
    };
    const auto item = [](TfrmReportShow &w) {
        return child<QComboBox>(w, paramName("QEdt_ZDY", paramId(w, "下拉框")));
    };
    const auto amount = [](TfrmReportShow &w) {
        return child<QLineEdit>(w, paramName("QEdt_ZDY", paramId(w, "数字型")));
    };
    const auto guest = [](TfrmReportShow &w) {
        return child<ButtonEdit>(w, paramName("QEdt_ZDY", paramId(w, "按钮文本框")));
    };
    session().SysInfo.UserName = QStringLiteral("张三");
    auto first = open(QStringLiteral("账单明细"));
    // setCurrentIndex does not emit activated, which Qt keeps for user choices, so it is emitted
    // by hand as a user's pick would.
    preset(*first)->setCurrentIndex(4);
    Q_EMIT preset(*first)->activated(4);
    ASSERT_EQ(preset(*first)->currentText(), QStringLiteral("上月"));
    item(*first)->setCurrentText(QStringLiteral("餐费"));
    amount(*first)->setText(QStringLiteral("50"));
    // Picks guest 黄军 with key 8; a search then stores the values for 张三.
    guest(*first)->setChoice(QStringLiteral("黄军"), QStringLiteral("8"));
    click(*first, "btnSearch");
    // Values changed after the last run are not what the report ran with.
    amount(*first)->setText(QStringLiteral("70"));
    first->reject();

    // Two months on, "上月" is the new last month, not the old dates.
    Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    auto again = open(QStringLiteral("账单明细"));
    EXPECT_EQ(preset(*again)->currentText(), QStringLiteral("上月"));
    // With the clock at 2024-05-20, last month starts on 2024-04-01.
    EXPECT_EQ(from(*again)->date(), QDate(2024, 4, 1));
    EXPECT_EQ(item(*again)->currentText(), QStringLiteral("餐费"));
    // A typed amount and a picked guest would narrow the rows unseen: they start empty.
    EXPECT_TRUE(amount(*again)->text().isEmpty());
    EXPECT_TRUE(guest(*again)->text().isEmpty());
    EXPECT_FALSE(guest(*again)->isChosen());

    // "恢复默认条件" puts the definition's defaults back, and the next run keeps those.
    click(*again, "btnDefaults");
    EXPECT_EQ(preset(*again)->currentText(), QStringLiteral("今天"));
    EXPECT_EQ(item(*again)->currentText(), QStringLiteral("全部"));
    click(*again, "btnSearch");
    again->reject();
    auto defaults = open(QStringLiteral("账单明细"));
    EXPECT_EQ(preset(*defaults)->currentText(), QStringLiteral("今天"));
    EXPECT_EQ(item(*defaults)->currentText(), QStringLiteral("全部"));
    defaults->reject();
    again = open(QStringLiteral("账单明细"));

    // Dates set by hand stay those dates.
    from(*again)->setDate(QDate(2024, 2, 3));
    click(*again, "btnSearch");
    again->reject();
    auto third = open(QStringLiteral("账单明细"));
    EXPECT_EQ(preset(*third)->currentIndex(), 0);
    EXPECT_EQ(from(*third)->date(), QDate(2024, 2, 3));
    third->reject();

    // Another operator starts from the defaults; what was typed after the last run is not kept.
    session().SysInfo.UserName = QStringLiteral("李四");
    auto other = open(QStringLiteral("账单明细"));
    EXPECT_EQ(preset(*other)->currentText(), QStringLiteral("今天"));
    EXPECT_EQ(item(*other)->currentText(), QStringLiteral("全部"));
    EXPECT_TRUE(amount(*other)->text().isEmpty());
    EXPECT_TRUE(guest(*other)->text().isEmpty());
    amount(*other)->setText(QStringLiteral("10"));
    other->reject();
    auto unchanged = open(QStringLiteral("账单明细"));
    EXPECT_TRUE(amount(*unchanged)->text().isEmpty());
    unchanged->reject();

    // Without an operator's name nothing is kept for anyone.
    session().SysInfo.UserName.clear();
    auto nobody = open(QStringLiteral("账单明细"));
    preset(*nobody)->setCurrentIndex(4);
    Q_EMIT preset(*nobody)->activated(4);
    click(*nobody, "btnSearch");
    nobody->reject();
    // The temporary window lives until the end of this statement; the empty operator name stored
    // nothing.
    EXPECT_EQ(preset(*open(QStringLiteral("账单明细")))->currentText(), QStringLiteral("今天"));
    EXPECT_TRUE(
        ParameterMemory(session()).load(reportId(QStringLiteral("账单明细")), QString()).isEmpty());
}

TEST_F(RunnerWindowTest, TheEntryPointOpensTheRegisteredRunner)
{
    // Registers the runner; the registry then opens the window modally and hands back its outcome.
    registerRunnerWindow();
    ASSERT_TRUE(WindowRegistry::runner());
    // Stands in for the modal run: shows the window, ticks rows 2 and 0 (ids 3 and 1) and picks,
    // so the result comes back in statement order as "1,3".
    ui.expectModal([](QDialog &d) {
        auto &w = dynamic_cast<TfrmReportShow &>(d);
        w.show();
        settle(w);
        tick(w, 2);
        tick(w, 0);
        click(w, "btnSel");
        return w.result();
    });
    const RunnerOutcome outcome =
        WindowRegistry::runner()({reportId(QStringLiteral("客人选择")), QString(), QString()});
    EXPECT_EQ(outcome.modalResult, QDialog::Accepted);
    EXPECT_EQ(outcome.resultText, QStringLiteral("1,3"));
}

}  // namespace

/*
 * Drives the report wizard's dialogs and grid editors through their public slots and child
 * widgets, then checks what they write back into the tree, table or saved report. The parameter
 * dialog is built on a bare QTreeWidget and the field dialog on a one-row QTableWidget, so their
 * row writes can be read directly. The last tests open the full wizard on a stored report and step
 * through its pages with next(). Every message or modal dialog is registered on ui before the
 * click that raises it, and the registered handler answers it.
 */
#include "WizardFixture.h"
#include "wizard/EditFieldFrm.h"
#include "wizard/FunFrm.h"
#include "wizard/ReportCSFrm.h"

#include <QMenu>
#include <QTextCursor>
#include <QToolButton>

namespace tavi::test {
namespace {

// Fixture for the wizard dialog tests; it adds only a helper for seeding a parameter list.
class WizardDialogs : public WizardFixture
{
protected:
    // Appends a top-level row whose column 0 holds the given placeholder; passing the tree as
    // parent inserts the row and gives the tree ownership of it.
    static QTreeWidgetItem *addItem(QTreeWidget &list, const char *placeholder)
    {
        auto *item = new QTreeWidgetItem(&list);
        item->setText(0, QLatin1String(placeholder));
        return item;
    }
};

// After the first parameters were deleted, adding two in a row never hands out one in use.
TEST_F(WizardDialogs, ContinuingToAddNeverRepeatsAPlaceholder)
{
    QTreeWidget list;
    addItem(list, "{3}");
    // A null item makes the dialog add a new parameter rather than change one.
    TfrmReportCS dialog(&list, nullptr);
    // With continuing ticked, each OK adds a row and leaves the dialog ready for the next name.
    child<QCheckBox>(dialog, "chkNext")->setChecked(true);
    for (const char *name : {"姓名", "房号"}) {
        setText(dialog, "edtName", QString::fromUtf8(name));
        dialog.btnOKClick();
    }
    QStringList placeholders;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        placeholders << list.topLevelItem(i)->text(0);
    // Trace: {3} is taken, so the first add gets {1}; the second gets {2}, skipping {3} which is
    // in use; with three rows listed the next offered is {4}.
    EXPECT_EQ(placeholders, (QStringList{"{3}", "{1}", "{2}"}));
    EXPECT_EQ(child<QLineEdit>(dialog, "edtCS")->text(), QStringLiteral("{4}"));
}

TEST_F(WizardDialogs, ParameterDialogNumbersAddsContinuesAndChangesInPlace)
{
    QTreeWidget list;
    for (const char *p : {"{1}", "{3}", "{4}"})
        addItem(list, p);
    {
        TfrmReportCS dialog(&list, nullptr);
        // With {1}, {3} and {4} taken, the first free number, {2}, is offered, and it cannot be
        // edited.
        EXPECT_EQ(child<QLineEdit>(dialog, "edtCS")->text(), QStringLiteral("{2}"));
        EXPECT_TRUE(child<QLineEdit>(dialog, "edtCS")->isReadOnly());
        EXPECT_EQ(child<QComboBox>(dialog, "cblLX")->currentText(), QStringLiteral("文本型"));
        EXPECT_FALSE(child<QWidget>(dialog, "pnlList")->isVisibleTo(&dialog));

        ui.expectMessage(QStringLiteral("参数名称不能为空"));
        // A name of only spaces counts as empty, so no row is added and the count stays at 3.
        setText(dialog, "edtName", QStringLiteral("   "));
        dialog.btnOKClick();
        EXPECT_EQ(list.topLevelItemCount(), 3);

        // Continuing: the next placeholder is one past the count, even with {2} free before.
        child<QCheckBox>(dialog, "chkNext")->setChecked(true);
        setText(dialog, "edtName", QStringLiteral("楼层"));
        child<QComboBox>(dialog, "cblLX")->setCurrentText(QStringLiteral("下拉框"));
        // Choosing the drop-down type shows the list panel that holds the item text.
        EXPECT_TRUE(child<QWidget>(dialog, "pnlList")->isVisibleTo(&dialog));
        setText(dialog, "mmoList", QStringLiteral("1\n2"));
        setText(dialog, "mmoSql", QStringLiteral(" and 楼层={2}"));
        dialog.btnOKClick();
        ASSERT_EQ(list.topLevelItemCount(), 4);
        // Columns read back: 0 placeholder, 2 type, 4 list items as typed, lines kept.
        EXPECT_EQ(list.topLevelItem(3)->text(0), QStringLiteral("{2}"));
        EXPECT_EQ(list.topLevelItem(3)->text(2), QStringLiteral("下拉框"));
        EXPECT_EQ(list.topLevelItem(3)->text(4), QStringLiteral("1\n2"));
        // Four rows are now listed, so the next placeholder is {5}; name and list are cleared
        // while the type stays.
        EXPECT_EQ(child<QLineEdit>(dialog, "edtCS")->text(), QStringLiteral("{5}"));
        EXPECT_TRUE(child<QLineEdit>(dialog, "edtName")->text().isEmpty());
        EXPECT_TRUE(child<QPlainTextEdit>(dialog, "mmoList")->toPlainText().isEmpty());
        EXPECT_EQ(child<QComboBox>(dialog, "cblLX")->currentText(), QStringLiteral("下拉框"));

        // The cross-table type names itself and locks the name; another type unlocks it.
        child<QComboBox>(dialog, "cblLX")->setCurrentText(QStringLiteral("交叉表"));
        EXPECT_EQ(child<QLineEdit>(dialog, "edtName")->text(), QStringLiteral("[交叉表]"));
        EXPECT_TRUE(child<QLineEdit>(dialog, "edtName")->isReadOnly());
        child<QComboBox>(dialog, "cblLX")->setCurrentText(QStringLiteral("文本型"));
        // Switching away keeps the generated name but makes it editable again.
        EXPECT_EQ(child<QLineEdit>(dialog, "edtName")->text(), QStringLiteral("[交叉表]"));
        EXPECT_FALSE(child<QLineEdit>(dialog, "edtName")->isReadOnly());
    }

    // A change keeps the placeholder and writes the other fields.
    QTreeWidgetItem *item = list.topLevelItem(3);
    // Passing an existing row opens the dialog in change mode, where the continue box is hidden.
    TfrmReportCS change(&list, item);
    EXPECT_FALSE(change.IsNewParameter());
    EXPECT_FALSE(child<QCheckBox>(change, "chkNext")->isVisibleTo(&change));
    EXPECT_EQ(child<QLineEdit>(change, "edtName")->text(), QStringLiteral("楼层"));
    setText(change, "edtName", QStringLiteral("所在楼层"));
    change.btnOKClick();
    EXPECT_EQ(change.result(), QDialog::Accepted);
    // The placeholder in column 0 is left as it was, the name in column 1 is replaced, and no row
    // is added.
    EXPECT_EQ(item->text(0), QStringLiteral("{2}"));
    EXPECT_EQ(item->text(1), QStringLiteral("所在楼层"));
    EXPECT_EQ(list.topLevelItemCount(), 4);
}

TEST_F(WizardDialogs, ListSourceIsTestedAndInsertedAtTheCaret)
{
    QTreeWidget list;
    TfrmReportCS dialog(&list, nullptr);
    child<QComboBox>(dialog, "cblLX")->setCurrentText(QStringLiteral("下拉框"));
    auto *listText = child<QPlainTextEdit>(dialog, "mmoList");
    listText->setPlainText(QStringLiteral("全部\nXX"));
    QTextCursor caret = listText->textCursor();
    // In "全部\nXX" the newline sits at position 2, so selecting 3 to 5 covers exactly "XX", which
    // the inserted source replaces.
    caret.setPosition(3);
    caret.setPosition(5, QTextCursor::KeepAnchor);
    listText->setTextCursor(caret);
    // The handler runs when the function dialog opens modally; its return value becomes that
    // dialog's result.
    ui.expectModal([this](QDialog &d) {
        auto &fun = dynamic_cast<TfrmFun &>(d);
        EXPECT_EQ(fun.windowTitle(), QStringLiteral("函数"));
        const auto test = [&fun] {
            fun.btnTestClick();
            // The statement test runs while the dialog keeps polling, so the helper waits up to
            // 60000 ms for it to end.
            EXPECT_TRUE(QTest::qWaitFor([&fun] { return !fun.isTesting(); }, 60000));
        };
        // An empty statement is rejected with an error icon.
        ui.expectMessage(QStringLiteral("Sql语句错误"), UiPlatform::Icon::Error);
        test();
        setText(fun, "mmoSql", QStringLiteral("select 名称 from 没有的表"));
        // The database's own error text is appended after the fixed prefix.
        ui.expectMessage(
            QStringLiteral("Sql语句错误，数据库不能执行这条语句：\nno such table: 没有的表"),
            UiPlatform::Icon::Error);
        test();
        // A slow statement is stopped by pressing the button again; nothing is told.
        setText(fun, "mmoSql",
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                               "where i < 4000000000) select count(*) from n"));
        fun.btnTestClick();
        EXPECT_TRUE(fun.isTesting());
        // While a test runs, the same button reads as a stop button.
        EXPECT_EQ(child<QPushButton>(fun, "btnTest")->text(), QStringLiteral("停止测试"));
        QTest::qWait(50);
        // Pressing it again stops the run; no message is registered, since none is shown.
        test();
        EXPECT_EQ(child<QPushButton>(fun, "btnTest")->text(), QStringLiteral("测试SQL"));
        setText(fun, "mmoSql", QStringLiteral("select name from ReportLB"));
        ui.expectMessage(QStringLiteral("Sql语句正确"));
        test();
        fun.btnOKClick();
        // The accepted statement is wrapped as an [SQL:...] list source.
        EXPECT_EQ(fun.ListSourceText(), QStringLiteral("[SQL:select name from ReportLB]"));
        return fun.result();
    });
    dialog.btnListClick();
    // The first line stays and the selected "XX" is replaced by the source.
    EXPECT_EQ(listText->toPlainText(), QStringLiteral("全部\n[SQL:select name from ReportLB]"));

    ui.expectModal([](QDialog &d) {
        d.reject();
        // Rejecting the dialog must leave the list text unchanged.
        return int(QDialog::Rejected);
    });
    dialog.btnListClick();
    EXPECT_EQ(listText->toPlainText(), QStringLiteral("全部\n[SQL:select name from ReportLB]"));
}

TEST_F(WizardDialogs, EditFieldDialogReadsAndWritesTheGridRow)
{
    // One row of nine columns in the layout the field dialog reads: field, name, type, list,
    // default, then two yes/no flags and a last value.
    QTableWidget grid(1, 9);
    const QStringList row{QStringLiteral("入住日期"),   QStringLiteral("入住"),
                          QStringLiteral("日期组合框"), QString(),
                          QStringLiteral("今天"),       QString(),
                          QStringLiteral("是"),         QStringLiteral("否"),
                          QStringLiteral("3")};
    for (int c = 0; c < row.size(); ++c)
        grid.setItem(0, c, new QTableWidgetItem(row[c]));
    TfrmEditField dialog(&grid, 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("字段属性"));
    EXPECT_EQ(child<QLineEdit>(dialog, "edtField")->text(), QStringLiteral("入住日期"));
    EXPECT_TRUE(child<QLineEdit>(dialog, "edtField")->isReadOnly());
    // This list lacks 日期组合框: nothing is chosen.
    EXPECT_EQ(child<QComboBox>(dialog, "cblLX")->currentIndex(), -1);
    // "是" in column 6 ticks the not-empty box; "否" in column 7 leaves the exists-check unticked.
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkNoEmpty")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkCheckExists")->isChecked());
    EXPECT_FALSE(child<QWidget>(dialog, "pnlList")->isVisibleTo(&dialog));
    const int small = dialog.height();
    child<QComboBox>(dialog, "cblLX")->setCurrentText(QStringLiteral("单选框"));
    EXPECT_TRUE(child<QWidget>(dialog, "pnlList")->isVisibleTo(&dialog));
    // Showing the list panel makes the dialog grow.
    EXPECT_GT(dialog.height(), small);
    child<QComboBox>(dialog, "cblLX")->setCurrentIndex(-1);

    ui.expectMessage(QStringLiteral("参数名称不能为空"));
    setText(dialog, "edtName", QString());
    dialog.btnOKClick();
    // A failed check writes nothing back to the row.
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("入住"));

    setText(dialog, "edtName", QStringLiteral("入住日"));
    child<QCheckBox>(dialog, "chkNoEmpty")->setChecked(false);
    child<QCheckBox>(dialog, "chkCheckExists")->setChecked(true);
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QStringList written;
    for (int c = 0; c < 9; ++c)
        written << grid.item(0, c)->text();
    // Column 2 is written empty because no type is chosen, and the two flags come back as "否" and
    // "是" from the changed boxes.
    EXPECT_EQ(written,
              (QStringList{QStringLiteral("入住日期"), QStringLiteral("入住日"), QString(),
                           QString(), QStringLiteral("今天"), QString(), QStringLiteral("否"),
                           QStringLiteral("是"), QStringLiteral("3")}));
}

TEST_F(WizardDialogs, GridCellsEditThroughListsAndTheSettingButton)
{
    const int id = reportId("商品资料");
    auto w = openWizard(id);
    // Four steps from the first page reach the edit-field grid.
    for (int i = 0; i < 4; ++i)
        next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageEditFieldGrid);
    auto *grid = child<QTableWidget>(*w, "grdEditField");

    // The type list over column 2 writes its choice into the cell at once.
    grid->setCurrentCell(0, 2);
    auto *types = grid->findChild<QComboBox *>(QStringLiteral("cblCell"));
    ASSERT_NE(types, nullptr);
    // The editor combo placed over the type column offers 13 types and starts on the cell's value.
    EXPECT_EQ(types->count(), 13);
    EXPECT_EQ(types->currentText(), grid->item(0, 2)->text());
    types->setCurrentIndex(types->findText(QStringLiteral("日期组合框")));
    // setCurrentIndex alone does not emit activated, so the test emits it as a user pick would;
    // the cell then takes the text at once.
    types->activated(types->currentIndex());
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("日期组合框"));

    // The setting button over column 4 opens the edit-field dialog on the row.
    grid->setCurrentCell(1, 4);
    auto *set = grid->findChild<QToolButton *>(QStringLiteral("btnSet"));
    ASSERT_NE(set, nullptr);
    // The setting button opens the field dialog on the current row; setting a default there writes
    // column 4 of that row.
    ui.expectModal([this](QDialog &d) {
        auto &dialog = dynamic_cast<TfrmEditField &>(d);
        setText(dialog, "edtDefault", QStringLiteral("默认"));
        dialog.btnOKClick();
        return dialog.result();
    });
    set->click();
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("默认"));

    // The title tools of the grid's menu.
    grid->item(0, 1)->setText(QStringLiteral("名称"));
    grid->item(1, 1)->setText(QStringLiteral(" 单 价 "));
    auto *menu = w->findChild<QMenu *>(QStringLiteral("pmEditField"));
    ASSERT_NE(menu, nullptr);
    // The first menu action strips spaces from titles: " 单 价 " becomes "单价".
    menu->actions()[0]->trigger();
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("单价"));
    menu->actions()[1]->trigger();
    // The second spreads two-character titles with four spaces between them: "名称" becomes "名
    // 称".
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("名    称"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("单    价"));
}

TEST_F(WizardDialogs, CheckListsTickAllAndTheDetailReportFollowsItsList)
{
    const int id = reportId("商品资料");
    auto w = openWizard(id);
    next(*w);
    auto *menu = w->findChild<QMenu *>(QStringLiteral("pmField"));
    ASSERT_NE(menu, nullptr);
    auto *fields = child<QListWidget>(*w, "lsvField");
    // Action 0 ticks every field and action 1 unticks them all.
    menu->actions()[0]->trigger();
    EXPECT_EQ(items(fields, true), items(fields));
    menu->actions()[1]->trigger();
    EXPECT_TRUE(items(fields, true).isEmpty());
    menu->actions()[0]->trigger();
    next(*w);
    auto *grid = child<QTableWidget>(*w, "grdField");
    // Blank titles in column 1 are filled from column 0 before moving on.
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, 1)->text().isEmpty())
            grid->item(r, 1)->setText(grid->item(r, 0)->text());
    }
    next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageEditFields);
    auto *editFields = child<QListWidget>(*w, "lsvEditField");
    auto *detail = child<QComboBox>(*w, "cblMXField");
    detail->setCurrentIndex(0);
    detail->activated(0);
    // With the first detail entry chosen, no [明细表] row is listed.
    EXPECT_FALSE(items(editFields).contains(QStringLiteral("[明细表]")));
    // The same menu now clears the edit-field list and leaves the field list fully ticked, so it
    // works on the list of the page being shown.
    menu->actions()[1]->trigger();
    EXPECT_TRUE(items(editFields, true).isEmpty());
    EXPECT_EQ(items(fields, true), items(fields));
    detail->setCurrentIndex(1);
    detail->activated(1);
    // Choosing the second detail entry adds [明细表] and ticks it; after the clear it is the only
    // ticked row.
    EXPECT_EQ(items(editFields, true), QStringList{QStringLiteral("[明细表]")});
}

TEST_F(WizardDialogs, ParametersMoveAndDeleteWithTheirButtons)
{
    auto w = openWizard(reportId("客人住宿明细"));
    auto *list = child<QTreeWidget>(*w, "lsvCS");
    ASSERT_GE(list->topLevelItemCount(), 3);
    const QStringList before = [&] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }();
    list->setCurrentItem(list->topLevelItem(0));
    // On the first row only Down is enabled.
    EXPECT_FALSE(child<QPushButton>(*w, "btnCSUp")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*w, "btnCSDown")->isEnabled());
    click(*w, "btnCSDown");
    EXPECT_EQ(list->currentItem()->text(0), before[0]);
    // The moved row stays current and takes index 1, while the old second row moves up to index 0.
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), before[1]);
    list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    // On the last row Down is disabled.
    EXPECT_FALSE(child<QPushButton>(*w, "btnCSDown")->isEnabled());
    const QString deleted = list->currentItem()->text(0);
    click(*w, "btnDelCS");
    EXPECT_EQ(list->topLevelItemCount(), before.size() - 1);
    // Its placeholder would fail the statement test: the author takes it out too.
    auto *sql = child<QPlainTextEdit>(*w, "mmoSql");
    // Every occurrence of the deleted placeholder is removed from the statement so the finish
    // check passes.
    sql->setPlainText(sql->toPlainText().remove(deleted));

    // Saved in list order with sort numbers from 0.
    ui.expectMessage(QStringLiteral("报表修改成功"));
    click(*w, "btnFinish");
    const QList<ReportParam> saved =
        store().params(reportId("客人住宿明细"), ReportStore::ParamSet::All);
    ASSERT_EQ(saved.size(), before.size() - 1);
    // Saved rows follow the list order, so the swap of the first two is kept.
    EXPECT_EQ(saved[0].csValue, before[1]);
    EXPECT_EQ(saved[1].csValue, before[0]);
    // Sort numbers run 0 to n-1 in list order.
    for (int i = 0; i < saved.size(); ++i)
        EXPECT_EQ(saved[i].sort, i);
}

}  // namespace
}  // namespace tavi::test

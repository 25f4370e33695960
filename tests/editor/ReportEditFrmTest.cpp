/*
 * Tests the record editor dialog on the demo hotel's product report, driven from the runner
 * window. Each test registers a handler with ui.expectModal and then clicks the runner button that
 * opens the dialog; the handler receives the dialog, works its controls and returns the dialog's
 * result. Inputs are found by the object name "QEdt_ZDY" plus the field's id in ReportEditField.
 * save() presses the save button and pumps events until the dialog's checks end. After the dialog
 * closes, the tests read the table back through scalar() and compare the runner's result set; any
 * expected message or question is queued before the action that raises it.
 */
#include "editor/EditorRegistration.h"
#include "editor/ReportEditFrm.h"
#include "runner/DemoRunner.h"
#include "services/report/ReportGridModel.h"
#include "ui/ReportGridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace tavi::test {
namespace {

// The record editor on the demo hotel's product list, opened from the runner's buttons.
class RecordEditor : public DemoRunner
{
protected:
    void SetUp() override
    {
        // The runner's fixture comes first, then the editor is registered, so it is already in
        // place when a test presses a button.
        DemoRunner::SetUp();
        registerRecordEditor();
    }
    void TearDown() override
    {
        // Clears the editor registered in SetUp so the registration does not outlive this test.
        RecordEditorSeam::setEditor({});
        DemoRunner::TearDown();
    }
    // Saves and waits for the checks the save runs beside the dialog.
    static void save(TfrmReportEdit &editor)
    {
        // btnSaveClick can return while its checks still run. The loop waits in 50 ms steps until
        // isChecking is false, so what follows save() sees the finished outcome rather than a
        // half-done save.
        editor.btnSaveClick();
        while (editor.isChecking())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    static QLineEdit *input(QDialog &d, int id)
    {
        // findChild gives nullptr when no control has that name, for example for a field the
        // report does not edit.
        return d.findChild<QLineEdit *>(QStringLiteral("QEdt_ZDY") + QString::number(id));
    }
    int fieldId(const char *field)
    {
        // The id returned here is the suffix of the field's control names; a field without a row
        // converts to 0.
        return scalar(QStringLiteral("select id from ReportEditField where Field='%1'")
                          .arg(QString::fromUtf8(field)))
            .toInt();
    }
    QString products() { return scalar(QStringLiteral("select count(*) from 商品")); }
    template <typename T = QLineEdit>
    T *inputOf(QDialog &d, const char *field)
    {
        // The template parameter reaches the non-line-edit controls, such as QDateEdit and
        // QPlainTextEdit.
        auto *found =
            d.findChild<T *>(QStringLiteral("QEdt_ZDY") + QString::number(fieldId(field)));
        // On failure the field name is reported, and the null pointer is still returned to the
        // caller.
        EXPECT_NE(found, nullptr) << field;
        return found;
    }
    static void focus(QWidget *w, bool in)
    {
        // A synthetic focus event is delivered straight to the widget, so it switches between its
        // shown and editing text even when the dialog is not the active window.
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
        QApplication::sendEvent(w, &event);
    }
    // The first product, the record "修改" opens.
    QString firstProduct(const char *column)
    {
        // ifnull turns NULL into '<null>', which keeps a NULL column apart from an empty string in
        // the comparisons.
        return scalar(QStringLiteral("select ifnull(%1, '<null>') from 商品 where id=(select "
                                     "min(id) from 商品)")
                          .arg(QString::fromUtf8(column)));
    }
    void press(TfrmReportShow &w, const char *button)
    {
        // Clicking a runner button is what opens the dialog and runs the handler queued before it.
        child<QAbstractButton>(w, QString::fromLatin1(button))->click();
    }
};

TEST_F(RecordEditor, AddedRecordIsWrittenAndShownAtOnceWithItsCategory)
{
    auto w = open(QStringLiteral("商品资料"));
    auto *tree = child<QTreeWidget>(*w, "trvLB");
    // Picking a category in the tree before adding is what gives the new record its category.
    tree->setCurrentItem(tree->findItems(QStringLiteral("啤酒"), Qt::MatchRecursive).first());
    settle(*w);
    const int shown = w->resultSet().recordCount();
    // Counts model resets; the final check expects none, so the new row is inserted rather than
    // reloaded.
    QSignalSpy resets(w->gridModel(), &QAbstractItemModel::modelReset);
    const int name = fieldId("名称");
    const int price = fieldId("单价");
    ui.expectModal([&](QDialog &d) {
        auto &editor = static_cast<TfrmReportEdit &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品资料"));
        EXPECT_EQ(editor.group()
                      ->findChild<QLabel *>(QStringLiteral("QLbl_ZDY") + QString::number(name))
                      ->text(),
                  QStringLiteral("商品名称："));
        input(d, name)->insert(QStringLiteral("燕京啤酒"));
        // The minus sign and the letters are dropped as they are typed, leaving "7.5".
        QTest::keyClicks(input(d, price), QStringLiteral("-a7.5x"));
        EXPECT_EQ(input(d, price)->text(), QStringLiteral("7.5")) << "amounts take digits only";
        EXPECT_EQ(w->resultSet().recordCount(), shown + 1) << "the grid shows the new row";
        // Return is sent to the whole dialog; the recordset must still be in Insert state
        // afterwards.
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(w->resultSet().state(), db::Recordset::State::Insert) << "Enter never saves";
        save(editor);
        return d.result();
    });
    press(*w, "btnAdd");
    EXPECT_EQ(scalar(QStringLiteral("select 单价 from 商品 where 名称='燕京啤酒'")), "7.5");
    EXPECT_EQ(scalar(QStringLiteral("select 类别id from 商品 where 名称='燕京啤酒'")), "9")
        << "the chosen category";
    EXPECT_EQ(scalar(QStringLiteral("select 单位 from 商品 where 名称='燕京啤酒'")), "份")
        << "a new record starts from the defaults";
    EXPECT_EQ(w->resultSet().recordCount(), shown + 1);
    EXPECT_EQ(resets.size(), 0) << "rows change one by one";
}

TEST_F(RecordEditor, RequiredAndDuplicateChecksKeepTheDialogOpen)
{
    auto w = open(QStringLiteral("商品资料"));
    const QString before = products();
    const int name = fieldId("名称");
    ui.expectModal([&](QDialog &d) {
        auto &editor = static_cast<TfrmReportEdit &>(d);
        // The message is queued first because the empty name is reported during the save.
        ui.expectMessage(QStringLiteral("商品名称不能为空，请重新输入"));
        save(editor);
        // Focus goes to the name input; an inactive offscreen window may hold no focus at all.
        EXPECT_TRUE(input(d, name)->hasFocus() || !d.isActiveWindow());
        input(d, name)->insert(QStringLiteral("宫保鸡丁"));
        ui.expectMessage(QStringLiteral("商品名称[宫保鸡丁]已经存在，请重新输入"));
        // The check reads the table beside the dialog, whose inputs wait for it.
        editor.btnSaveClick();
        // The first click does not wait. While the check runs, the group of inputs stays disabled;
        // the save() that follows waits and they are enabled again.
        EXPECT_TRUE(editor.isChecking());
        EXPECT_FALSE(editor.group()->isEnabled());
        save(editor);
        EXPECT_TRUE(editor.group()->isEnabled());
        // Rejecting the dialog cancels the add.
        return QDialog::Rejected;
    });
    press(*w, "btnAdd");
    EXPECT_EQ(products(), before) << "cancel leaves the table as it was";
    EXPECT_EQ(w->resultSet().recordCount(), before.toInt());

    // Changing a record keeps its own name without being its own duplicate.
    w->grid()->setCurrentRow(0);
    // Row 0 holds 宫保鸡丁. It saves with no message, so the duplicate check skips the record being
    // changed, and the count at the end is unchanged.
    ui.expectModal([&](QDialog &d) {
        EXPECT_EQ(input(d, name)->text(), QStringLiteral("宫保鸡丁"));
        save(static_cast<TfrmReportEdit &>(d));
        return d.result();
    });
    press(*w, "btnEdit");
    EXPECT_EQ(products(), before);
}

TEST_F(RecordEditor, ARefusedPostKeepsTheValuesAndEscDiscards)
{
    auto w = open(QStringLiteral("商品资料"));
    // The SQLite trigger aborts only the insert of the name 坏, and its text is the message the
    // dialog must show.
    data.adoConn.execute(
        QStringLiteral("create trigger refuse before insert on 商品 when new.名称 = '坏' "
                       "begin select raise(abort, '商品被拒绝'); end"));
    const int name = fieldId("名称");
    const QString before = products();
    ui.expectModal([&](QDialog &d) {
        input(d, name)->insert(QStringLiteral("坏"));
        ui.expectMessage(QStringLiteral("商品被拒绝"));
        save(static_cast<TfrmReportEdit &>(d));
        // After the refused post the typed value stays, so the user can correct it.
        EXPECT_EQ(input(d, name)->text(), QStringLiteral("坏"));
        // Esc closes the dialog; the appended row then leaves the grid.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    press(*w, "btnAdd");
    EXPECT_EQ(products(), before);
    EXPECT_EQ(w->resultSet().recordCount(), before.toInt()) << "the appended row is discarded";
}

TEST_F(RecordEditor, TheDetailGridShowsTheDetailReportAndAddsAndDeletesItsRows)
{
    auto w = open(QStringLiteral("商品资料"));
    const QString categories = QStringLiteral("select count(*) from 商品类别");
    const int before = scalar(categories).toInt();
    ui.expectModal([&](QDialog &d) {
        auto &editor = static_cast<TfrmReportEdit &>(d);
        ReportGridView *grid = editor.detailGrid();
        EXPECT_NE(grid, nullptr);
        EXPECT_GT(editor.detailReportId(), 0);
        ReportGridModel *model = grid->model();
        // The detail report lists every category, so its row count matches the table's count taken
        // before the dialog.
        EXPECT_EQ(model->rowCount(), before);
        EXPECT_EQ(model->columnCount(), 3);
        EXPECT_EQ(model->column(0).width, 50);
        EXPECT_EQ(model->footerText(0), QStringLiteral("共计%1条记录").arg(before));
        // 中餐's parent is 餐饮: the lookup column shows the name, not the id.
        EXPECT_EQ(model->data(model->index(3, 2)).toString(), QStringLiteral("餐饮"));

        // The detail add button opens a nested editor, so its handler is queued before the click.
        // It types a name and saves.
        ui.expectModal([&](QDialog &nested) {
            nested.findChild<QLineEdit *>()->insert(QStringLiteral("会议"));
            save(static_cast<TfrmReportEdit &>(nested));
            return nested.result();
        });
        d.findChild<QPushButton *>(QStringLiteral("btnDetailAdd"))->click();
        EXPECT_EQ(model->rowCount(), before + 1);
        EXPECT_EQ(scalar(categories).toInt(), before + 1);

        // The new category is the last row, at index before, so that is the row the delete
        // removes.
        grid->setCurrentRow(before);
        // The confirmation is answered yes.
        ui.expectQuestion(QStringLiteral("您确定要删除该记录吗？"), true);
        d.findChild<QPushButton *>(QStringLiteral("btnDetailDel"))->click();
        EXPECT_EQ(model->rowCount(), before);
        // Rejecting the outer dialog; the category table is back to its first count because the
        // added row was deleted.
        return QDialog::Rejected;
    });
    press(*w, "btnAdd");
    EXPECT_EQ(scalar(categories).toInt(), before);
}

TEST_F(RecordEditor, ASelectionListAddsThroughItsBaseDataReport)
{
    auto w = open(QStringLiteral("商品选择"));
    auto *add = child<QPushButton>(*w, "btnSelAdd");
    // The add button is visible only because this list names a base-data report; otherwise the
    // rest of the test is meaningless.
    ASSERT_FALSE(add->isHidden()) << "the list names a base-data report";
    const int shown = w->resultSet().recordCount();
    ui.expectModal([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品资料"));
        input(d, fieldId("名称"))->insert(QStringLiteral("果盘"));
        save(static_cast<TfrmReportEdit &>(d));
        return d.result();
    });
    add->click();
    // After the dialog closes the list is settled, so it reloads and shows the new product.
    settle(*w);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 商品 where 名称='果盘'")), "1");
    EXPECT_EQ(w->resultSet().recordCount(), shown + 1) << "the list shows the new record";
    // 客人选择 names no base-data report, so its add button stays hidden.
    EXPECT_TRUE(child<QPushButton>(*open(QStringLiteral("客人选择")), "btnSelAdd")->isHidden());
}

// Another workstation changed the record while the dialog was open: the save is refused with the
// typed values kept, and the user may read the record again and then save over it.
TEST_F(RecordEditor, ARecordChangedElsewhereIsNotOverwrittenAndCanBeReadAgain)
{
    auto w = open(QStringLiteral("商品资料"));
    w->grid()->setCurrentRow(0);
    db::Connection other;
    // A second connection to the same database file plays the other workstation.
    other.openLocal(QDir(work.path()).filePath(QStringLiteral("pelto.mdb")));
    ui.expectModal([&](QDialog &d) {
        auto &editor = static_cast<TfrmReportEdit &>(d);
        QLineEdit *price = inputOf(d, "单价");
        QLineEdit *barcode = inputOf(d, "条码");
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("99"));
        other.execute(
            QStringLiteral("update 商品 set 单价=50, 条码='690' where id=(select "
                           "min(id) from 商品)"));
        // The first save finds the record changed; the answer no keeps the typed 99 and the dialog
        // open, and the table keeps 50.
        ui.expectQuestion(QStringLiteral("这条记录在您读取之后已被其他用户修改"), false);
        save(editor);
        EXPECT_EQ(price->text(), QStringLiteral("99")) << "the typed value stays";
        EXPECT_EQ(d.result(), 0) << "the dialog stays open";
        EXPECT_EQ(firstProduct("单价"), QStringLiteral("50"));

        // The next save asks whether to read the record again; the answer yes loads 50 in the
        // column's format and the other user's barcode, and the recordset stays in Edit.
        ui.expectQuestion(QStringLiteral("要重新读取这条记录吗"), true);
        save(editor);
        EXPECT_EQ(price->text(), QStringLiteral("50.00"));
        EXPECT_EQ(barcode->text(), QStringLiteral("690"));
        EXPECT_EQ(w->resultSet().state(), db::Recordset::State::Edit);

        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("77"));
        // The save after the reread goes through with 77.
        save(editor);
        return d.result();
    });
    press(*w, "btnEdit");
    EXPECT_EQ(firstProduct("单价"), QStringLiteral("77"));
    EXPECT_EQ(firstProduct("条码"), QStringLiteral("690")) << "the other user's change is kept";
}

// An amount shows every digit in the report's format, a NULL date shows nothing (not today), and
// each stores what it shows, in both modes.
TEST_F(RecordEditor, AmountsAndDatesShowTheStoredValueAndStoreWhatTheyShow)
{
    // The value is set before the report opens, so both the grid and the dialog read it.
    data.adoConn.execute(
        QStringLiteral("update 商品 set 单价=1234567.89 where id=(select min(id) from 商品)"));
    auto w = open(QStringLiteral("商品资料"));
    w->grid()->setCurrentRow(0);
    ui.expectModal([&](QDialog &d) {
        QLineEdit *price = inputOf(d, "单价");
        auto *date = inputOf<QDateEdit>(d, "上架日期");
        EXPECT_EQ(price->text(), QStringLiteral("1,234,567.89")) << "in the column's format";
        // Getting focus swaps the formatted text for the raw number; losing focus at the next step
        // formats the new value again.
        focus(price, true);
        EXPECT_EQ(price->text(), QStringLiteral("1234567.89")) << "every digit while editing";
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("2345678.91"));
        focus(price, false);
        EXPECT_EQ(price->text(), QStringLiteral("2,345,678.91"));
        EXPECT_TRUE(date->text().trimmed().isEmpty()) << date->text().toStdString();
        // Saves a screenshot of the dialog for inspection; nothing is asserted on it.
        saveShot(d, QStringLiteral("editor-amount-empty-date"));
        save(static_cast<TfrmReportEdit &>(d));
        return d.result();
    });
    press(*w, "btnEdit");
    // The stored value has no group separators, so the format is only for display.
    EXPECT_EQ(firstProduct("单价"), QStringLiteral("2345678.91"));
    EXPECT_EQ(firstProduct("上架日期"), QStringLiteral("<null>"));

    ui.expectModal([&](QDialog &d) {
        auto *date = inputOf<QDateEdit>(d, "上架日期");
        // A date set in the control is stored in the same year-month-day form it shows.
        date->setDate(QDate(2024, 5, 1));
        EXPECT_EQ(date->text(), QStringLiteral("2024-05-01"));
        save(static_cast<TfrmReportEdit &>(d));
        return d.result();
    });
    press(*w, "btnEdit");
    EXPECT_EQ(firstProduct("上架日期"), QStringLiteral("2024-05-01"));

    // A new record opened with the add button shows an empty date and an empty price rather than
    // today and zero.
    ui.expectModal([&](QDialog &d) {
        EXPECT_TRUE(inputOf<QDateEdit>(d, "上架日期")->text().trimmed().isEmpty());
        EXPECT_TRUE(inputOf(d, "单价")->text().isEmpty());
        inputOf(d, "名称")->insert(QStringLiteral("无日期"));
        save(static_cast<TfrmReportEdit &>(d));
        return d.result();
    });
    press(*w, "btnAdd");
    EXPECT_EQ(scalar(QStringLiteral("select ifnull(上架日期, '<null>') from 商品 where "
                                    "名称='无日期'")),
              QStringLiteral("<null>"));
}

// A fraction for an integer column and a text longer than its column are refused on saving with
// the field named; typing stops at the column's length with the limit shown; nothing is cut at
// Qt's 32,767 characters.
TEST_F(RecordEditor, NumbersAndTextsAreCheckedAgainstTheirColumn)
{
    // Adds a memo column and registers it as an editor field, so the dialog builds an input for
    // it.
    data.adoConn.execute(QStringLiteral("alter table 商品 add 说明 memo"));
    data.adoConn.execute(QStringLiteral("insert into ReportEditField(ReportID, Title, Field, LX, "
                                        "SortID) values(?, '说明', '说明', '长文本型', 99)"),
                         {reportId(QStringLiteral("商品资料"))});
    // 60 characters are stored, more than the name column's 50, so the length check fails on the
    // first save.
    const QString stored(60, u'名');
    data.adoConn.execute(
        QStringLiteral("update 商品 set 名称=? where id=(select min(id) from 商品)"), {stored});
    auto w = open(QStringLiteral("商品资料"));
    w->grid()->setCurrentRow(0);
    // 100000 characters is longer than QLineEdit's default limit of 32767.
    const QString big(100000, u'x');
    ui.expectModal([&](QDialog &d) {
        auto &editor = static_cast<TfrmReportEdit &>(d);
        QLineEdit *name = inputOf(d, "名称");
        QLineEdit *stock = inputOf(d, "库存");
        EXPECT_EQ(name->text(), stored) << "a stored text is shown whole";
        EXPECT_EQ(name->toolTip(), QStringLiteral("最多50个字符"));
        // A fraction in the integer column; the first save stops on the name's length before it
        // reaches this value.
        QTest::keyClicks(stock, QStringLiteral("-7.53"));
        ui.expectMessage(QStringLiteral("商品名称最多50个字符，现在是60个，请改短后再保存"));
        save(editor);
        // Typing 70 characters keeps 50, the column's length.
        name->clear();
        name->insert(QString(70, u'新'));
        EXPECT_EQ(name->text(), QString(50, u'新')) << "typing stops at the column's length";
        // With the name fixed, the second save is refused for the fraction, and nothing is
        // written.
        ui.expectMessage(QStringLiteral("库存只能是整数，请重新输入"));
        save(editor);
        EXPECT_EQ(firstProduct("库存"), QStringLiteral("<null>"));
        stock->clear();
        QTest::keyClicks(stock, QStringLiteral("-7"));
        // The whole 100000 characters are stored, as the length check at the end shows.
        inputOf(d, "说明")->insert(big);
        save(editor);
        return d.result();
    });
    press(*w, "btnEdit");
    EXPECT_EQ(firstProduct("库存"), QStringLiteral("-7"));
    EXPECT_EQ(firstProduct("名称"), QString(50, u'新'));
    EXPECT_EQ(firstProduct("length(说明)"), QStringLiteral("100000"));
}

// Enter in a memo moves on as everywhere in the form; Ctrl+Enter and Shift+Enter break the line.
TEST_F(RecordEditor, EnterInAMemoMovesOnAndCtrlEnterBreaksTheLine)
{
    auto w = open(QStringLiteral("商品资料"));
    w->grid()->setCurrentRow(0);
    ui.expectModal([&](QDialog &d) {
        auto *memo = inputOf<QPlainTextEdit>(d, "备注");
        memo->clear();
        QTest::keyClicks(memo, QStringLiteral("a"));
        // Return and keypad Enter both move on, so the text stays "a".
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClick(memo, Qt::Key_Enter);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("a"));
        // Ctrl+Return and Shift+Return each add a line break, giving "a\nb\nc".
        QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(memo, QStringLiteral("b"));
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(memo, QStringLiteral("c"));
        EXPECT_EQ(w->resultSet().state(), db::Recordset::State::Edit) << "Enter never saves";
        save(static_cast<TfrmReportEdit &>(d));
        return d.result();
    });
    press(*w, "btnEdit");
    EXPECT_EQ(firstProduct("备注"), QStringLiteral("a\nb\nc"));
}

}  // namespace
}  // namespace tavi::test

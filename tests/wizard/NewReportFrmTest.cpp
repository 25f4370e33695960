/*
 * Walks TfrmNewReport, the wizard that creates or changes a report, through its pages: report,
 * fields, field grid and, for a base-data report, editable fields and their grid. WizardFixture
 * helpers fill widgets by object name, press buttons and tick list items, and ui scripts each
 * message or question the wizard must raise, set before the action that raises it. Each test
 * checks both the window and what ReportStore or the database holds afterwards. Refused input, a
 * failed save or a stopped test must leave the stored definitions as they were.
 */
#include "WizardFixture.h"
#include "services/report/ReportStore.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace tavi::test {
namespace {

class Wizard : public WizardFixture
{};

TEST_F(Wizard, ANewOrdinaryReportIsWalkedCheckedAndStored)
{
    auto w = openNew();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新建报表"));
    // On a new report, 完成 is hidden and 上一步 is disabled on page one.
    EXPECT_FALSE(child<QPushButton>(*w, "btnFinish")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*w, "btnPrior")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(*w, "rdoReport")->isChecked());
    // A new report starts as an ordinary report in this category, and the fields for other report
    // types are hidden.
    EXPECT_EQ(child<QComboBox>(*w, "cblLB")->currentText(), QStringLiteral("综合报表"));
    EXPECT_FALSE(child<QComboBox>(*w, "cblAddReport")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(*w, "edtRmReport")->isVisible());
    saveShot(*w, QStringLiteral("wizard-1-new"));

    setText(*w, "edtTitle", QStringLiteral("客人一览"));
    setText(*w, "mmoSql",
            QStringLiteral("select id, 姓名, 证件号 from 客人 where 1=1 {1} {2} order by id"));
    // This parameter's default is 张; the second parameter below has none.
    addParam(*w, QStringLiteral("姓名"), QStringLiteral("文本型"),
             QStringLiteral(" and 姓名 like '%{1}%'"), {}, QStringLiteral("张"));
    addParam(*w, QStringLiteral("证件号"), QStringLiteral("文本型"),
             QStringLiteral(" and 证件号 = '{2}'"));
    auto *params = child<QTreeWidget>(*w, "lsvCS");
    ASSERT_EQ(params->topLevelItemCount(), 2);
    // Placeholders are numbered in the order the parameters were added.
    EXPECT_EQ(params->topLevelItem(1)->text(0), QStringLiteral("{2}"));
    // Each parameter shows the condition its default adds.
    EXPECT_EQ(params->topLevelItem(0)->text(6), QStringLiteral("and 姓名 like '%张%'"));
    EXPECT_EQ(params->topLevelItem(1)->text(6), QStringLiteral("（无条件）"))
        << "the second parameter has no default: it adds nothing, whatever the first one holds";

    // The statement is tested with both placeholders removed; its first rows are shown.
    ui.expectMessage(QStringLiteral("Sql语句正确"));
    click(*w, "btnTest");
    // A passing 测试 is recorded; the preview shows the statement's three columns.
    EXPECT_TRUE(w->SqlTestPassed());
    EXPECT_EQ(child<QTableWidget>(*w, "grdPreview")->columnCount(), 3);
    EXPECT_GT(child<QTableWidget>(*w, "grdPreview")->rowCount(), 0);
    saveShot(*w, QStringLiteral("wizard-1-tested"));

    next(*w);
    // Leaving page one enables 上一步.
    ASSERT_EQ(w->page(), TfrmNewReport::PageFields);
    EXPECT_TRUE(child<QPushButton>(*w, "btnPrior")->isEnabled());
    auto *fields = child<QListWidget>(*w, "lsvField");
    EXPECT_EQ(items(fields), (QStringList{"id", QStringLiteral("姓名"), QStringLiteral("证件号")}));
    // The second argument lists only ticked items; none are ticked at first.
    EXPECT_TRUE(items(fields, true).isEmpty());
    // 下一步 with nothing ticked is refused, and the page stays.
    ui.expectMessage(QStringLiteral("请至少选择一个字段"));
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageFields);
    // Ticked in an order unlike the statement's; the grid on the next page still lists the
    // statement's order.
    tick(fields, {QStringLiteral("姓名"), QStringLiteral("证件号"), QStringLiteral("id")});
    child<QComboBox>(*w, "cblGroupField")->setCurrentText(QStringLiteral("姓名"));
    saveShot(*w, QStringLiteral("wizard-2-fields"));

    next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageFieldGrid);
    // On an ordinary report the grid is the last page, so 下一步 reads 完成.
    EXPECT_EQ(child<QPushButton>(*w, "btnNext")->text(), QStringLiteral("完成(&N)"));
    auto *grid = child<QTableWidget>(*w, "grdField");
    // Titles and widths other reports gave these columns; 80 for a width nobody changed.
    EXPECT_EQ(
        rows(grid),
        (QList<QStringList>{{"id", QStringLiteral("编号"), "50", "", QStringLiteral("否"), "9999"},
                            {QStringLiteral("姓名"), QStringLiteral("姓名"), "80", "",
                             QStringLiteral("否"), "9999"},
                            {QStringLiteral("证件号"), QStringLiteral("证件号"), "150", "",
                             QStringLiteral("否"), "9999"}}));
    saveShot(*w, QStringLiteral("wizard-3-grid"));

    // Blanking the title in row 2 is refused, and the cursor is put on that cell.
    setCell(grid, 1, 1, QString());
    ui.expectMessage(QStringLiteral("第2行字段名称不能为空"));
    next(*w);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
    setCell(grid, 1, 1, QStringLiteral("客人姓名"));
    // A fraction, an empty text and a letter O in place of a zero are each refused as widths.
    for (const char *width : {"1.5", "", "8O"}) {
        setCell(grid, 2, 2, QLatin1String(width));
        ui.expectMessage(QStringLiteral("第3行宽度不正确"));
        next(*w);
        EXPECT_EQ(w->page(), TfrmNewReport::PageFieldGrid);
    }
    // A leading plus passes and is stored as 120.
    setCell(grid, 2, 2, QStringLiteral("+120"));
    // Marks 是 in the id row; after the move below, id is the second stored column, with hjFlag
    // set.
    setCell(grid, 0, 4, QStringLiteral("是"));
    // The third column moves to the top.
    grid->setCurrentCell(2, 0);
    // The third press finds the row at the top and moves nothing; the order becomes 证件号, id, 姓名,
    // giving sortId 1 to 3.
    click(*w, "btnFieldUp");
    click(*w, "btnFieldUp");
    click(*w, "btnFieldUp");
    EXPECT_EQ(column(grid, 0),
              (QStringList{QStringLiteral("证件号"), "id", QStringLiteral("姓名")}));

    ui.expectMessage(QStringLiteral("报表添加成功"));
    next(*w);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Read back from the store to show what the wizard wrote.
    const ReportDefinitionRows saved = store().loadRows(w->savedReportId());
    ASSERT_TRUE(saved.report.found);
    EXPECT_EQ(saved.report.title, QStringLiteral("客人一览"));
    EXPECT_EQ(saved.report.category, store().categoryId(QStringLiteral("综合报表")));
    EXPECT_EQ(saved.report.typeCode, 0);
    EXPECT_EQ(saved.report.groupField, QStringLiteral("姓名"));
    ASSERT_EQ(saved.columns.size(), 3);
    EXPECT_EQ(saved.columns[0].field, QStringLiteral("证件号"));
    EXPECT_EQ(saved.columns[0].width, 120);
    EXPECT_EQ(saved.columns[0].sortId, 1);
    EXPECT_EQ(saved.columns[2].title, QStringLiteral("客人姓名"));
    EXPECT_EQ(saved.columns[2].sortId, 3);
    EXPECT_TRUE(saved.columns[1].hjFlag);
    ASSERT_EQ(saved.params.size(), 2);
    // Parameters keep their placeholders and are sorted from 0 in the order they were added.
    EXPECT_EQ(saved.params[0].csValue, QStringLiteral("{1}"));
    EXPECT_EQ(saved.params[0].sort, 0);
    EXPECT_EQ(saved.params[1].sort, 1);
    EXPECT_EQ(saved.params[0].csDefault, QStringLiteral("张"));
}

TEST_F(Wizard, PageOneChecksComeInOrderAndNameTheDatabasesReason)
{
    auto w = openNew();
    // Each check on page one blocks the next: a title of only spaces counts as empty, then the
    // category, then an empty statement.
    ui.expectMessage(QStringLiteral("报表标题不能为空，请重新输入"));
    setText(*w, "edtTitle", QStringLiteral("   "));
    next(*w);
    setText(*w, "edtTitle", QStringLiteral("新报表"));
    child<QComboBox>(*w, "cblLB")->setCurrentIndex(-1);
    ui.expectMessage(QStringLiteral("报表类别不能为空，请重新输入"));
    next(*w);
    child<QComboBox>(*w, "cblLB")->setCurrentIndex(0);
    ui.expectMessage(QStringLiteral("SQL语句不能为空，请重新输入"));
    next(*w);
    setText(*w, "mmoSql", QStringLiteral("select 名称 from 没有的表"));
    // A statement the database cannot run is refused with the database's own reason after the
    // wizard's text.
    ui.expectMessage(QStringLiteral("Sql语句不正确，请确认\nno such table: 没有的表"));
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
    EXPECT_FALSE(w->SqlTestPassed());
    // 测试 shows the same failure as an error and writes the reason into the preview label.
    ui.expectMessage(QStringLiteral("Sql语句错误，数据库不能执行这条语句：\nno such table"),
                     UiPlatform::Icon::Error);
    click(*w, "btnTest");
    EXPECT_TRUE(child<QLabel>(*w, "lblPreview")->text().contains(QStringLiteral("no such table")));

    // A statement in the server dialect passes when the runner could run it.
    setText(*w, "mmoSql",
            QStringLiteral("select id, datediff(day, 入住日期, 离店日期) as 天数 from 住宿"));
    // The server-dialect statement passes, and the walk reaches the fields page.
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageFields);
    click(*w, "btnPrior");
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
    // Back on page one, 上一步 is disabled again.
    EXPECT_FALSE(child<QPushButton>(*w, "btnPrior")->isEnabled());
}

// An author trying a statement that writes: 测试 and the check on 下一步 say why it is refused,
// and nothing is deleted.
TEST_F(Wizard, TryingAStatementThatWritesChangesNothing)
{
    const QString goods = QStringLiteral("select count(*) from 商品");
    // The row count before; it must be the same after both refusals.
    const int before = scalar(goods);
    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("清理商品"));
    setText(*w, "mmoSql", QStringLiteral("delete from 商品 where id<=5"));
    // 测试 refuses the writing statement as an error without running it.
    ui.expectMessage(QStringLiteral("这条语句会修改数据"), UiPlatform::Icon::Error);
    click(*w, "btnTest");
    // 下一步 gives the same reason under its own heading and stays on page one.
    ui.expectMessage(QStringLiteral("Sql语句不正确，请确认\n这条语句会修改数据"));
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
    EXPECT_EQ(scalar(goods), before);
}

// A definition holding one placeholder twice (made by an older version) is not stored again:
// the second parameter would never be used.
TEST_F(Wizard, APlaceholderUsedTwiceIsRefusedBeforeAnythingIsStored)
{
    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("客人查询"));
    setText(*w, "mmoSql", QStringLiteral("select id, 姓名 from 客人 where 1=1 {1}"));
    addParam(*w, QStringLiteral("姓名"), QStringLiteral("文本型"),
             QStringLiteral(" and 姓名 like '%{1}%'"));
    addParam(*w, QStringLiteral("证件号"), QStringLiteral("文本型"),
             QStringLiteral(" and 证件号 = '{1}'"));
    // The wizard numbered the second parameter {2}; setting it to {1} by hand makes the duplicate
    // that a stored definition could hold.
    child<QTreeWidget>(*w, "lsvCS")->topLevelItem(1)->setText(0, QStringLiteral("{1}"));
    ui.expectMessage(QStringLiteral("查询参数{1}重复"));
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
}

// The host opens a report by its title, so a second report of one title is offered a free one.
TEST_F(Wizard, ATitleAnotherReportHasIsOfferedAFreeOne)
{
    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("客人资料查询"));
    setText(*w, "mmoSql", QStringLiteral("select id, 姓名 from 客人"));
    // Declining the offered title keeps the page; accepting renames the report and moves on.
    ui.expectQuestion(QStringLiteral("改名为“客人资料查询(2)”吗"), false);
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
    ui.expectQuestion(QStringLiteral("改名为“客人资料查询(2)”吗"), true);
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageFields);
    EXPECT_EQ(child<QLineEdit>(*w, "edtTitle")->text(), QStringLiteral("客人资料查询(2)"));

    // A changed report keeps its own title without a question.
    auto change = openWizard(reportId("客人资料查询"));
    // A report being changed keeps its stored title without being asked.
    next(*change);
    EXPECT_EQ(change->page(), TfrmNewReport::PageFields);
}

TEST_F(Wizard, CrossTableParametersBecomeTickedPseudoColumnsFirst)
{
    // Builds a statement with one placeholder per type, adds a parameter of each type with a SQL
    // item list, sets the cross option, and returns the fields page's full and ticked lists.
    // Cross-table parameters are given no name.
    const auto pseudo = [this](const QStringList &types, bool tickOption) {
        auto w = openNew();
        setText(*w, "edtTitle", QStringLiteral("交叉"));
        QString sql = QStringLiteral("select 项目");
        for (int i = 1; i <= types.size(); ++i)
            sql += QStringLiteral(" {%1}").arg(i);
        setText(*w, "mmoSql", sql + QStringLiteral(" from 账单"));
        for (const QString &type : types)
            addParam(*w, type == QStringLiteral("交叉表") ? QString() : QStringLiteral("项"), type,
                     QString(), QStringLiteral("[SQL:select distinct 项目 from 账单]"));
        child<QCheckBox>(*w, "chkCross")->setChecked(tickOption);
        next(*w);
        // Any cross-table parameter ticks the cross option even when it was left clear.
        EXPECT_EQ(child<QCheckBox>(*w, "chkCross")->isChecked(),
                  tickOption || types.contains(QStringLiteral("交叉表")));
        auto *fields = child<QListWidget>(*w, "lsvField");
        return std::make_pair(items(fields), items(fields, true));
    };
    const QString cross = QStringLiteral("交叉表");
    const QString text = QStringLiteral("文本型");
    auto none = pseudo({text}, true);
    // A text parameter alone adds no pseudo column, even with the option ticked.
    EXPECT_EQ(none.first, QStringList{QStringLiteral("项目")});
    auto one = pseudo({text, cross}, false);
    EXPECT_EQ(one.first, (QStringList{QStringLiteral("[交叉表列]"), QStringLiteral("项目")}));
    // One cross-table parameter adds one ticked pseudo column ahead of the statement's fields.
    EXPECT_EQ(one.second, QStringList{QStringLiteral("[交叉表列]")});
    auto two = pseudo({cross, text, cross}, false);
    // With two, each pseudo column names its placeholder, here {1} and {3}.
    EXPECT_EQ(two.second,
              (QStringList{QStringLiteral("[交叉表列{1}]"), QStringLiteral("[交叉表列{3}]")}));
}

TEST_F(Wizard, NewColumnsTakeFormatsByKindAndWidthsOtherReportsGave)
{
    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("格式"));
    setText(*w, "mmoSql",
            QStringLiteral("select 房号, 房费, 入住日期, 房费 * 1.5 as 倍数 {1} from 住宿"));
    addParam(*w, QString(), QStringLiteral("交叉表"), QString(),
             QStringLiteral("[SQL:select distinct 项目 from 账单]"));
    next(*w);
    tick(child<QListWidget>(*w, "lsvField"),
         {QStringLiteral("[交叉表列]"), QStringLiteral("房号"), QStringLiteral("房费"),
          QStringLiteral("入住日期"), QStringLiteral("倍数")});
    // Written after the fields page but before the grid is built, so the new width must show up in
    // the grid.
    data.adoConn.execute(QStringLiteral("update ReportField set width=120 where field='房号'"));
    next(*w);
    auto *grid = child<QTableWidget>(*w, "grdField");
    EXPECT_EQ(column(grid, 0), (QStringList{QStringLiteral("[交叉表列]"), QStringLiteral("房号"),
                                            QStringLiteral("房费"), QStringLiteral("入住日期"),
                                            QStringLiteral("倍数")}));
    // The money column gets 0.00 and the date column yyyy-MM-dd HH:mm. The pseudo column, the room
    // number and the computed 倍数 get no format.
    EXPECT_EQ(column(grid, 3), (QStringList{"", "", "0.00", "yyyy-MM-dd HH:mm", ""}));
    EXPECT_EQ(column(grid, 2)[1], QStringLiteral("120"));
    // No report gave 倍数 a width, so it takes 80.
    EXPECT_EQ(column(grid, 2)[4], QStringLiteral("80"));
}

TEST_F(Wizard, AChangedBaseDataReportComesBackInItsStoredOrderAndIsStoredOnce)
{
    const int id = reportId("商品资料");
    const ReportDefinitionRows before = store().loadRows(id);
    auto w = openWizard(id);
    // A changed report can be finished from page one.
    EXPECT_TRUE(child<QPushButton>(*w, "btnFinish")->isVisible());
    EXPECT_TRUE(child<QRadioButton>(*w, "rdoBaseInfo")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "edtTitle")->text(), QStringLiteral("商品资料"));
    EXPECT_TRUE(child<QCheckBox>(*w, "chkCategory")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*w, "chkMultiTitle")->isChecked());
    EXPECT_EQ(child<QComboBox>(*w, "cblMXField")->currentText(), QStringLiteral("商品类别一览"));
    // A stored report counts as tested, and its parameters come back in full.
    EXPECT_TRUE(w->SqlTestPassed());
    EXPECT_EQ(w->params().size(), before.params.size());

    next(*w);
    next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageFieldGrid);
    // A base-data report has pages after the grid, so the button still reads 下一步.
    EXPECT_EQ(child<QPushButton>(*w, "btnNext")->text(), QStringLiteral("下一步(&N)"));
    QStringList storedOrder;
    for (const ReportColumnDef &c : before.columns)
        storedOrder << c.field;
    EXPECT_EQ(column(child<QTableWidget>(*w, "grdField"), 0), storedOrder);
    saveShot(*w, QStringLiteral("wizard-3-changed"));

    next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageEditFields);
    auto *editFields = child<QListWidget>(*w, "lsvEditField");
    // The pseudo field [明细表] is listed last among the editable fields.
    EXPECT_EQ(items(editFields).last(), QStringLiteral("[明细表]"));
    saveShot(*w, QStringLiteral("wizard-4-edit-fields"));
    next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageEditFieldGrid);
    EXPECT_EQ(child<QPushButton>(*w, "btnNext")->text(), QStringLiteral("完成(&N)"));
    auto *grid = child<QTableWidget>(*w, "grdEditField");
    QStringList storedFields;
    for (const ReportEditField &f : before.editFields)
        storedFields << f.field;
    EXPECT_EQ(column(grid, 0), storedFields);
    saveShot(*w, QStringLiteral("wizard-5-edit-grid"));

    // Moving the first row up or the last one down changes nothing.
    grid->setCurrentCell(0, 1);
    click(*w, "btnEditFieldUp");
    grid->setCurrentCell(grid->rowCount() - 1, 1);
    click(*w, "btnEditFieldDown");
    EXPECT_EQ(column(grid, 0), storedFields);

    ui.expectMessage(QStringLiteral("报表修改成功"));
    next(*w);
    EXPECT_EQ(w->savedReportId(), id);
    const ReportDefinitionRows after = store().loadRows(id);
    EXPECT_EQ(after.report.mxReportName, before.report.mxReportName);
    EXPECT_EQ(after.report.flags, before.report.flags);
    // The saved change keeps the same counts of columns and editable fields as before.
    ASSERT_EQ(after.columns.size(), before.columns.size());
    ASSERT_EQ(after.editFields.size(), before.editFields.size());
    for (int i = 0; i < after.editFields.size(); ++i) {
        EXPECT_EQ(after.editFields[i].field, before.editFields[i].field);
        EXPECT_EQ(after.editFields[i].lx, before.editFields[i].lx);
        EXPECT_EQ(after.editFields[i].noEmpty, before.editFields[i].noEmpty);
        EXPECT_EQ(after.editFields[i].fieldList, before.editFields[i].fieldList);
        // Saved editable fields are renumbered from 1 in grid order.
        EXPECT_EQ(after.editFields[i].sortId, i + 1);
    }

    // Changed a second time from page 1 with 完成: one save, one message, one set of rows.
    auto again = openWizard(id);
    ui.expectMessage(QStringLiteral("报表修改成功"));
    click(*again, "btnFinish");
    EXPECT_EQ(again->result(), QDialog::Accepted);
    ui.verify();
    // Saving again replaces the report's rows rather than adding to them, so each count stays as
    // before.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportField where reportid=%1").arg(id)),
              before.columns.size());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportCS where reportid=%1").arg(id)),
              before.params.size());
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from ReportEditField where reportid=%1").arg(id)),
        before.editFields.size());
    // No list row was added with a fresh id and the old one removed; that would leave the largest
    // id above the row count.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportList")),
              scalar(QStringLiteral("select max(id) from ReportList")));
}

TEST_F(Wizard, TypesShowTheirListsAndAChangedTypeKeepsWhatItDoesNotWrite)
{
    auto w = openWizard(reportId("商品资料"));
    // A selection report shows the add-report list, with nothing chosen and 无 first.
    child<QRadioButton>(*w, "rdoInfoSel")->setChecked(true);
    auto *addReport = child<QComboBox>(*w, "cblAddReport");
    EXPECT_TRUE(addReport->isVisible());
    EXPECT_EQ(addReport->currentIndex(), -1);
    EXPECT_EQ(addReport->itemText(0), QStringLiteral("无"));
    // Existing reports, this one among them, are offered after 无.
    EXPECT_TRUE(addReport->findText(QStringLiteral("商品资料")) > 0);
    // A template report hides that list and shows the template name box instead.
    child<QRadioButton>(*w, "rdoRmReport")->setChecked(true);
    EXPECT_FALSE(addReport->isVisible());
    EXPECT_TRUE(child<QLineEdit>(*w, "edtRmReport")->isVisible());

    // A base-data report turned into an ordinary one keeps its editable fields and detail report.
    const int id = reportId("商品资料");
    const int editRows =
        scalar(QStringLiteral("select count(*) from ReportEditField where reportid=%1").arg(id));
    child<QRadioButton>(*w, "rdoReport")->setChecked(true);
    // Two presses reach the grid, which is the last page of an ordinary report; the third press
    // saves.
    next(*w);
    next(*w);
    ui.expectMessage(QStringLiteral("报表修改成功"));
    next(*w);
    const ReportDefinition after = store().load(id);
    // Type 0 stores no add-report name, yet the detail report name and the editable field rows are
    // kept.
    EXPECT_EQ(after.typeCode, 0);
    EXPECT_EQ(after.mxReportName, QStringLiteral("商品类别一览"));
    EXPECT_TRUE(after.addReportName.isEmpty());
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from ReportEditField where reportid=%1").arg(id)),
        editRows);
}

TEST_F(Wizard, SelectionAndTemplateReportsAreSavedFromTheColumnGrid)
{
    struct Case
    {
        const char *radio;
        int type;
    };
    // The selection radio stores type 2 and the template radio type 3; either way the grid is the
    // last page.
    for (const Case &c : {Case{"rdoInfoSel", 2}, Case{"rdoRmReport", 3}}) {
        auto w = openNew("前台报表");
        child<QRadioButton>(*w, c.radio)->setChecked(true);
        setText(*w, "edtTitle", QStringLiteral("类型%1").arg(c.type));
        setText(*w, "mmoSql", QStringLiteral("select id, 姓名 from 客人"));
        if (c.type == 2)
            child<QComboBox>(*w, "cblAddReport")->setCurrentText(QStringLiteral("商品资料"));
        else
            setText(*w, "edtRmReport", QStringLiteral("客人.html"));
        next(*w);
        tick(child<QListWidget>(*w, "lsvField"), {QStringLiteral("姓名")});
        next(*w);
        EXPECT_EQ(child<QPushButton>(*w, "btnNext")->text(), QStringLiteral("完成(&N)"));
        ui.expectMessage(QStringLiteral("报表添加成功"));
        next(*w);
        ui.verify();
        const ReportDefinition saved = store().load(w->savedReportId());
        EXPECT_EQ(saved.typeCode, c.type);
        // Only a type 2 report stores the chosen add-report name, and only a type 3 report stores
        // the template name in mxReportName.
        EXPECT_EQ(saved.addReportName, c.type == 2 ? QStringLiteral("商品资料") : QString());
        EXPECT_EQ(saved.mxReportName, c.type == 3 ? QStringLiteral("客人.html") : QString());
    }
}

TEST_F(Wizard, AFailedSaveLeavesTheStoredDefinitionAsItWasAndTheWizardOpen)
{
    const int id = reportId("客人资料查询");
    const QString before = definitionDump();
    // The database refuses the parameters after the list row and the columns were written.
    data.adoConn.execute(
        QStringLiteral("create trigger refuse_cs before insert on ReportCS begin "
                       "select raise(abort, '磁盘已满'); end"));
    auto w = openWizard(id);
    setText(*w, "edtTitle", QStringLiteral("客人资料查询（新）"));
    ui.expectMessage(QStringLiteral("原来的报表没有改变。\n磁盘已满"), UiPlatform::Icon::Error);
    click(*w, "btnFinish");
    EXPECT_NE(w->result(), QDialog::Accepted);
    // A failed save records no saved id, and the wizard is not accepted.
    EXPECT_EQ(w->savedReportId(), 0);
    // The dump must match even though the list row and the columns were written before the
    // parameters failed.
    EXPECT_EQ(definitionDump(), before);

    // A new report is not half stored either.
    auto fresh = guestReportAtGrid(QStringLiteral("半个报表"));
    // A new report whose save fails reports that nothing was stored.
    ui.expectMessage(QStringLiteral("报表没有保存"));
    next(*fresh);
    EXPECT_EQ(definitionDump(), before);
}

TEST_F(Wizard, FinishingAChangeWhoseStatementFailsStoresNothing)
{
    const int id = reportId("客人资料查询");
    const QString before = definitionDump();
    auto w = openWizard(id);
    setText(*w, "mmoSql", QStringLiteral("select id, 姓名 from 客人表 where 1=1 {1}"));
    ui.expectMessage(QStringLiteral("Sql语句不正确，请确认\nno such table"));
    // 完成 from page one checks the statement again; the failing statement keeps the walk on page
    // one with nothing written.
    click(*w, "btnFinish");
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
    EXPECT_EQ(definitionDump(), before);
}

TEST_F(Wizard, TextsAreKeptWithinTheirStoredColumns)
{
    auto w = openNew();
    auto *title = child<QLineEdit>(*w, "edtTitle");
    QTest::keyClicks(title, QString(60, QLatin1Char('x')));
    // Typing 60 characters leaves 50, and the tooltip names the limit.
    EXPECT_EQ(title->text().size(), 50);
    EXPECT_TRUE(title->toolTip().contains(QStringLiteral("50")));
    // The server counts GBK bytes: a Chinese character takes two.
    scoped->SysInfo.DbType = 1;
    title->clear();
    // Pasted, as Chinese text reaches a box.
    title->insert(QString(30, QChar(0x59D3)));
    // Thirty Chinese characters are cut to 25, since 25 times two bytes fills the 50 bytes.
    EXPECT_EQ(title->text().size(), 25);
    // Restored so later checks count characters again.
    scoped->SysInfo.DbType = 0;
    // A longer text that was stored already is shown whole.
    title->setText(QString(60, QLatin1Char('y')));
    EXPECT_EQ(title->text().size(), 60);

    // The parameter dialog's condition box takes 250 characters.
    ui.expectModal([](QDialog &d) {
        auto *sql = child<QPlainTextEdit>(d, "mmoSql");
        sql->setPlainText(QString(300, QLatin1Char('z')));
        EXPECT_EQ(sql->toPlainText().size(), 250);
        // Rejecting closes the dialog without adding a parameter.
        return int(QDialog::Rejected);
    });
    click(*w, "btnAddCS");

    // A column name longer than a stored field is refused at the save, with nothing stored.
    const QString before = definitionDump();
    title->setText(QStringLiteral("长列名"));
    // One character over the 50 a stored field name may hold.
    const QString alias = QString(51, QLatin1Char('a'));
    setText(*w, "mmoSql", QStringLiteral("select id as ") + alias + QStringLiteral(" from 客人"));
    next(*w);
    tick(child<QListWidget>(*w, "lsvField"), {alias});
    next(*w);
    // A title is given, so the only fault left in the row is the field name's length.
    setCell(child<QTableWidget>(*w, "grdField"), 0, 1, QStringLiteral("编号"));
    ui.expectMessage(QStringLiteral("第1行字段名“") + alias + QStringLiteral("”超过了50个字符"));
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageFieldGrid);
    EXPECT_EQ(definitionDump(), before);
}

// A statement that only a cancel ends in time.
const QString kEndless = QStringLiteral(
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000000000) "
    "select count(*) as c from n");

// 测试 and 下一步 on a slow statement: the wizard keeps taking events and typing, says how long
// the test has run, and 停止测试 (or Esc) stops it, keeping the last preview and the page.
TEST_F(Wizard, ASlowStatementTestRunsBesideTheWindowAndCanBeStopped)
{
    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("慢报表"));
    setText(*w, "mmoSql", QStringLiteral("select 姓名 from 客人"));
    // A first test that passes fills the preview, which the stopped test must keep.
    ui.expectMessage(QStringLiteral("Sql语句正确"));
    click(*w, "btnTest");
    const int shownRows = child<QTableWidget>(*w, "grdPreview")->rowCount();
    ASSERT_GT(shownRows, 0);

    setText(*w, "mmoSql", kEndless);
    int ticks = 0;
    QString progress;
    QTimer watch;
    watch.setInterval(10);
    // The timer runs on the window's thread, so it ticks only while events are taken during the
    // test. At the first progress text, it checks that 下一步 is disabled, types into another box and
    // presses 停止测试.
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        ++ticks;
        const QString state = child<QLabel>(*w, "lblTestState")->text();
        if (!state.isEmpty() && progress.isEmpty()) {
            progress = state;
            EXPECT_FALSE(child<QPushButton>(*w, "btnNext")->isEnabled());
            saveShot(*w, QStringLiteral("wizard-test-in-progress"));
            QTest::keyClicks(child<QLineEdit>(*w, "edtBH"), QStringLiteral("B7"));
            child<QPushButton>(*w, "btnStopTest")->click();
        }
    });
    watch.start();
    child<QPushButton>(*w, "btnTest")->click();
    // The click returns while the statement is still running.
    EXPECT_TRUE(w->isTesting());
    settle(*w);
    // More than 20 ticks at 10 ms each means events were handled while the statement ran.
    EXPECT_GT(ticks, 20) << "the window took events while the statement ran";
    EXPECT_TRUE(progress.startsWith(QStringLiteral("正在测试语句…已用时")))
        << progress.toStdString();
    EXPECT_EQ(child<QLineEdit>(*w, "edtBH")->text(), QStringLiteral("B7")) << "typing went on";
    EXPECT_EQ(child<QLabel>(*w, "lblTestState")->text(), QStringLiteral("测试已取消"));
    EXPECT_EQ(child<QTableWidget>(*w, "grdPreview")->rowCount(), shownRows)
        << "a stopped test keeps the last preview";
    EXPECT_TRUE(child<QPushButton>(*w, "btnNext")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "btnPrior")->isEnabled()) << "nothing before page one";

    // 下一步 tests afresh; Esc stops that test and the walk stays on the page.
    progress.clear();
    // Drops the first handler so it cannot press stop again during the second test.
    QObject::disconnect(&watch, nullptr, nullptr, nullptr);
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        if (w->isTesting() && !child<QLabel>(*w, "lblTestState")->text().isEmpty()) {
            watch.stop();
            // Esc is sent only once a test is running and showing progress, and the timer is
            // stopped first so the key goes once.
            QTest::keyClick(w.get(), Qt::Key_Escape);
        }
    });
    watch.start();
    // 下一步 runs a fresh test; once Esc stops it, the page must stay and the window stay open.
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
    EXPECT_TRUE(w->isVisible()) << "Esc stopped the test, not the wizard";
}

}  // namespace
}  // namespace tavi::test

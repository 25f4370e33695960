/*
 * Drives the report centre window TfrmReport and its category forms through gtest against the
 * fixture's database, checking tabs, remembered size and tab, running, favourites, deletion,
 * search, export and import. Dialogs are scripted in advance on the fixture's ui object: each
 * expected question, message, file choice or modal is queued before the click that shows it, and
 * ui.verify is called once a scripted step should be done. Buttons are pressed through click,
 * which then waits while the window reports work running beside it. Results are checked on screen
 * and with counting queries through scalar.
 */
#include "CentreFixture.h"
#include "centre/LBFrm.h"
#include "centre/LB_AddFrm.h"
#include "centre/ReportFrm.h"
#include "services/db/Connection.h"
#include "services/report/ReportPackage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace tavi::test {
namespace {

class Centre : public CentreFixture
{
protected:
    std::unique_ptr<TfrmReport> open()
    {
        auto w = std::make_unique<TfrmReport>();
        w->show();
        return w;
    }
    static QTabBar *tabs(const TfrmReport &w) { return child<QTabBar>(w, "rzPage"); }
    static QStringList tabTexts(const TfrmReport &w)
    {
        QStringList out;
        for (int i = 0; i < tabs(w)->count(); ++i)
            out << tabs(w)->tabText(i);
        return out;
    }
    static QStringList titles(const TfrmReport &w)
    {
        QStringList out;
        for (const ReportDefinition &r : w.reports())
            out << r.title;
        return out;
    }
    // Clicks and waits for what the click started beside the window.
    static void click(const TfrmReport &w, const char *button)
    {
        child<QPushButton>(w, button)->click();
        // Settling after every click keeps the checks that follow from racing the work the click
        // started.
        settle(w);
    }
    static void settle(const TfrmReport &w)
    {
        // Each pass waits up to 50 ms for events, so the work can finish and post its result
        // without the loop spinning.
        while (w.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    static void selectTitle(TfrmReport &w, const QString &title)
    {
        const int row = int(titles(w).indexOf(title));
        // A failed ASSERT_GE returns only from this helper; the test goes on with the previous
        // current row.
        ASSERT_GE(row, 0) << title.toStdString();
        child<QTableWidget>(w, "DBGridEh1")->setCurrentCell(row, 0);
    }
    // Category id by name from the fixture's store; tabs carry these ids as tag data.
    int categoryTag(const char *name) { return store().categoryId(QString::fromUtf8(name)); }
};

TEST_F(Centre, ShowsTheFixedTabsThenOneTabPerCategoryAndListsByNumber)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("报表中心"));
    EXPECT_EQ(session().MsgTitle, QStringLiteral("报表中心"));
    QStringList expected{QStringLiteral("全部报表"), QStringLiteral("常用报表")};
    for (const ReportCategory &c : store().categories())
        expected << c.name;
    EXPECT_EQ(tabTexts(*w), expected);
    // Tab 1 is the favourites tab with tag -1, and the window opens on tag 0.
    EXPECT_EQ(tabs(*w)->tabData(1).toInt(), -1);
    EXPECT_EQ(w->activeTag(), 0);
    // Tag 0 lists every row of ReportList.
    ASSERT_EQ(w->reports().size(), scalar(QStringLiteral("select count(*) from ReportList")));
    // The full list is in nondecreasing order of bh, compared as text.
    for (int i = 1; i < w->reports().size(); ++i)
        EXPECT_LE(w->reports()[i - 1].bh, w->reports()[i].bh);

    const int front = categoryTag("前台报表");
    ASSERT_TRUE(w->selectTag(front));
    EXPECT_EQ(w->reports().size(),
              scalar(QStringLiteral("select count(*) from ReportList where lb=%1").arg(front)));
    saveShot(*w, QStringLiteral("centre"));

    // The operator finds the tab again next time; it is written once, when the centre closes,
    // so a click on a tab never waits for another program's lock.
    const QString memory = QStringLiteral("select count(*) from TaviLastValues");
    // The table may not exist yet; rows is then 0 and the check below expects it to be still
    // absent.
    const int rows = data.adoConn
                             .openQuery(QStringLiteral("select * from sqlite_master where "
                                                       "name='TaviLastValues'"))
                             ->isEmpty()
                         ? 0
                         : scalar(memory);
    // Switching tabs twice must write nothing while the window is open.
    ASSERT_TRUE(w->selectTag(-1));
    ASSERT_TRUE(w->selectTag(front));
    if (rows > 0)
        EXPECT_EQ(scalar(memory), rows);
    else
        EXPECT_TRUE(data.adoConn
                        .openQuery(QStringLiteral(
                            "select * from sqlite_master where name='TaviLastValues'"))
                        ->isEmpty());
    w->reject();
    w.reset();
    // The tab was written when the window closed, so a new window opens on it.
    EXPECT_EQ(open()->activeTag(), front);
}

TEST_F(Centre, TheCentreResizesWithItsListAndTheOperatorFindsItsSizeAndTabAgain)
{
    auto w = open();
    EXPECT_EQ(w->size(), QSize(668, 445));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    auto *grid = child<QTableWidget>(*w, "DBGridEh1");
    const QSize before = grid->size();
    w->resize(780, 580);
    QApplication::processEvents();
    // The grid takes all the growth: 780 - 668 = 112 pixels wider and 580 - 445 = 135 taller.
    EXPECT_EQ(grid->width(), before.width() + 780 - 668);
    EXPECT_EQ(grid->height(), before.height() + 580 - 445);
    const int front = categoryTag("前台报表");
    ASSERT_TRUE(w->selectTag(front));
    w->reject();
    w = open();
    EXPECT_EQ(w->size(), QSize(780, 580));
    EXPECT_EQ(w->activeTag(), front) << "the size is kept beside the tab, not in its place";
    w->reject();

    // An operator without a name finds the centre as designed.
    scoped->SysInfo.UserName.clear();
    w = open();
    // Not the 780 x 580 stored above.
    EXPECT_EQ(w->size(), QSize(668, 445));
    EXPECT_EQ(w->activeTag(), 0);
}

TEST_F(Centre, RunsTheCurrentReportByButtonDoubleClickAndEnter)
{
    auto w = open();
    selectTitle(*w, QStringLiteral("每日营业额"));
    const int id = w->currentReport()->id;
    click(*w, "btnView");
    click(*w, "btnTest");
    auto *grid = child<QTableWidget>(*w, "DBGridEh1");
    // The signal is emitted directly, so the double-click needs no screen position.
    Q_EMIT grid->cellDoubleClicked(grid->currentRow(), 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // Four runs in the order above: view, test, double-click and Enter; only the second, from
    // btnTest, is in test mode.
    ASSERT_EQ(runs.size(), 4u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].reportId, id);
        EXPECT_EQ(runs[i].testMode, i == 1) << i;
    }
}

TEST_F(Centre, FavouritesAreMarkedOnACategoryTabAndRemovedOnTheFavouritesTab)
{
    auto w = open();
    ASSERT_TRUE(w->selectTag(categoryTag("财务报表")));
    const ReportDefinition *r = nullptr;
    for (const ReportDefinition &d : w->reports())
        r = d.favourite ? r : &d;
    ASSERT_NE(r, nullptr) << "a finance report that is no favourite yet";
    const QString title = r->title;
    selectTitle(*w, title);
    ui.expectQuestion(QStringLiteral("您确定要将[") + title + QStringLiteral("]设为常用报表吗？"),
                      true)
        .expectMessage(QStringLiteral("设为常用报表成功"));
    click(*w, "btnSetFav");
    // A category tab keeps listing a report after it becomes a favourite.
    EXPECT_TRUE(titles(*w).contains(title));
    EXPECT_TRUE(store().findByTitle(title).favourite);

    ASSERT_TRUE(w->selectTag(-1));
    // On the favourites tab the same button undoes the marking, and its text says so.
    EXPECT_EQ(child<QPushButton>(*w, "btnSetFav")->text(), QStringLiteral("取消常用报表"));
    ASSERT_TRUE(titles(*w).contains(title));
    selectTitle(*w, title);
    ui.expectQuestion(QStringLiteral("您确定要取消常用报表[") + title + QStringLiteral("]吗？"),
                      true);
    click(*w, "btnSetFav");
    EXPECT_FALSE(titles(*w).contains(title));
    EXPECT_FALSE(store().findByTitle(title).favourite);
    ASSERT_TRUE(w->selectTag(0));
    // The button text reverts once another tab is chosen.
    EXPECT_EQ(child<QPushButton>(*w, "btnSetFav")->text(), QStringLiteral("设为常用报表"));
}

TEST_F(Centre, DeleteRemovesEveryRowOfTheReportOrNothing)
{
    auto w = open();
    const int id = store().findByTitle(QStringLiteral("商品资料")).id;
    ASSERT_GT(
        scalar(QStringLiteral("select count(*) from ReportEditField where ReportID=%1").arg(id)),
        0);
    // The report's rows in all four tables summed, so one number shows whether any of them was
    // removed.
    const QString counts = QStringLiteral(
                               "select (select count(*) from ReportField where ReportID=%1) + "
                               "(select count(*) from ReportCS where ReportID=%1) + "
                               "(select count(*) from ReportEditField where ReportID=%1) + "
                               "(select count(*) from ReportList where id=%1)")
                               .arg(id);
    const int before = scalar(counts);
    selectTitle(*w, QStringLiteral("商品资料"));
    const int row = child<QTableWidget>(*w, "DBGridEh1")->currentRow();

    // The database refuses the list row after the other three kinds were deleted.
    data.adoConn.execute(
        QStringLiteral("create trigger keep before delete on ReportList "
                       "begin select raise(abort, 'report kept'); end"));
    ui.expectQuestion(QStringLiteral("您确定要删除报表“商品资料”吗？"), true)
        .expectMessage(QStringLiteral("report kept"), UiPlatform::Icon::Error);
    click(*w, "btnDel");
    // The total is unchanged: the rows of the other tables, deleted before the refusal, are back
    // too.
    EXPECT_EQ(scalar(counts), before);
    EXPECT_TRUE(titles(*w).contains(QStringLiteral("商品资料")));

    // Answering no deletes nothing.
    ui.expectQuestion(QStringLiteral("您确定要删除报表“商品资料”吗？"), false);
    click(*w, "btnDel");
    EXPECT_EQ(scalar(counts), before);

    data.adoConn.execute(QStringLiteral("drop trigger keep"));
    ui.expectQuestion(QStringLiteral("您确定要删除报表“商品资料”吗？"), true);
    click(*w, "btnDel");
    EXPECT_EQ(scalar(counts), 0);
    EXPECT_FALSE(titles(*w).contains(QStringLiteral("商品资料")));
    // Example: deleting row 7 of eight leaves seven rows, so min(7, 6) = 6, the new last row,
    // becomes current.
    EXPECT_EQ(child<QTableWidget>(*w, "DBGridEh1")->currentRow(),
              std::min(row, int(w->reports().size()) - 1))
        << "the neighbour becomes current";
}

TEST_F(Centre, AddAndImportAskForACategoryTabAndEmptyListsDoNothing)
{
    auto w = open();
    // Tag 0 lists all reports and -1 the favourites; neither is a category, so both buttons only
    // ask for one.
    for (int tag : {0, -1}) {
        ASSERT_TRUE(w->selectTag(tag));
        ui.expectMessage(QStringLiteral("请选选择类别"))
            .expectMessage(QStringLiteral("请选选择类别"));
        click(*w, "btnAdd");
        click(*w, "btnImport");
        ui.verify();
    }
    ASSERT_TRUE(w->selectTag(categoryTag("综合报表")));
    // Before a wizard is set here, adding shows only this message.
    ui.expectMessage(QStringLiteral("此版本没有报表向导。"));
    click(*w, "btnAdd");

    std::vector<WizardRequest> wizard;
    // A stub wizard records each request and returns result 1 with report id 0.
    WindowRegistry::setWizard([&wizard](const WizardRequest &r) {
        wizard.push_back(r);
        return WizardOutcome{1, 0};
    });
    click(*w, "btnAdd");
    ASSERT_EQ(wizard.size(), 1u);
    // Report id 0 marks a new report; the category comes from the current tab.
    EXPECT_EQ(wizard[0].reportId, 0);
    EXPECT_EQ(wizard[0].categoryName, QStringLiteral("综合报表"));

    // No current report: nothing happens and nothing is said.
    child<QLineEdit>(*w, "edtSearch")->setText(QStringLiteral("没有这样的报表"));
    ASSERT_TRUE(w->reports().isEmpty());
    for (const char *b : {"btnView", "btnTest", "btnEdit", "btnDel", "btnExport", "btnSetFav"})
        click(*w, b);
    EXPECT_TRUE(runs.empty());
    // btnEdit with no current report did not open the wizard again.
    EXPECT_EQ(wizard.size(), 1u);
}

TEST_F(Centre, SearchFiltersTheListByTitleOrNumberAsYouType)
{
    auto w = open();
    const int all = int(w->reports().size());
    auto *search = child<QLineEdit>(*w, "edtSearch");
    QTest::keyClicks(search, QStringLiteral("10"));
    ASSERT_FALSE(w->reports().isEmpty());
    EXPECT_LT(w->reports().size(), all);
    for (const ReportDefinition &r : w->reports())
        EXPECT_TRUE(r.bh.contains(QStringLiteral("10")) || r.title.contains(QStringLiteral("10")))
            << r.title.toStdString();
    // The box now holds 101, which matches a single report.
    QTest::keyClick(search, Qt::Key_1);
    EXPECT_EQ(titles(*w), QStringList{QStringLiteral("客人住宿明细")});
    search->setText(QStringLiteral("营业"));
    ASSERT_FALSE(w->reports().isEmpty());
    for (const ReportDefinition &r : w->reports())
        EXPECT_TRUE(r.title.contains(QStringLiteral("营业"))) << r.title.toStdString();
    search->setText(QStringLiteral("%"));
    EXPECT_TRUE(w->reports().isEmpty()) << "typed wildcards mean themselves";
    search->clear();
    EXPECT_EQ(w->reports().size(), all);
}

// The category list: one scripted dialog inside another.
TEST_F(Centre, AddingACategoryGivesExactlyOneNewTab)
{
    auto w = open();
    const QStringList before = tabTexts(*w);
    // The first script is the category list, whose add button opens the second, nested modal; the
    // scripts are queued in that order.
    ui.expectModal([](QDialog &d) {
        d.show();
        child<QToolButton>(d, "btnAdd")->click();
        return 0;
    });
    ui.expectModal([](QDialog &d) {
        d.show();
        child<QLineEdit>(d, "edtName")->setText(QStringLiteral("客房报表"));
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    });
    click(*w, "btnLB");
    EXPECT_EQ(tabTexts(*w), before + QStringList{QStringLiteral("客房报表")});
    // The new tab is last and carries the new category's id as its tag.
    EXPECT_EQ(tabs(*w)->tabData(tabs(*w)->count() - 1).toInt(), categoryTag("客房报表"));
}

TEST_F(Centre, TheCategoryFormChecksStoresOnlyOnOkAndCanGoOn)
{
    const int before = scalar(QStringLiteral("select count(*) from ReportLB"));
    TfrmLB list;
    list.show();
    ui.expectModal([this](QDialog &d) {
        d.show();
        auto *name = child<QLineEdit>(d, "edtName");
        auto *order = child<QLineEdit>(d, "edtOrderID");
        auto *ok = child<QPushButton>(d, "btnOK");
        // With go-on checked, the form stays open after each stored category.
        child<QCheckBox>(d, "chkGoOn")->setChecked(true);
        // Each expected message is queued before the click that brings it up.
        ui.expectMessage(QStringLiteral("名称不能为空"));
        name->setText(QStringLiteral("  "));
        ok->click();
        name->setText(QStringLiteral("甲"));
        order->clear();
        ui.expectMessage(QStringLiteral("排序ID不能为空"));
        ok->click();
        order->setText(QStringLiteral("1.5"));
        ui.expectMessage(QStringLiteral("排序ID必须是整数"));
        ok->click();
        // An existing name with a valid order is refused as a duplicate.
        ui.expectMessage(QStringLiteral("类别[前台报表]已经存在"));
        name->setText(QStringLiteral("前台报表"));
        order->setText(QStringLiteral("9"));
        ok->click();
        for (const char *n : {"甲", "乙", "丙"}) {
            name->setText(QString::fromUtf8(n));
            ok->click();
            EXPECT_TRUE(name->text().isEmpty()) << "a fresh row for the next one";
        }
        return 0;
    });
    // The form scripted above is expected to open from this key press.
    QTest::keyClick(&list, Qt::Key_F5);
    // Only the three go-on entries were stored; every refused attempt stored nothing.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportLB")), before + 3);
    // categoriesChanged is set once anything was stored.
    EXPECT_TRUE(list.categoriesChanged());
    EXPECT_EQ(list.categories().size(), before + 3);

    // A change that is cancelled leaves the stored name.
    ui.expectModal([](QDialog &d) {
        d.show();
        // The form opens on the last category added.
        EXPECT_EQ(child<QLineEdit>(d, "edtName")->text(), QStringLiteral("丙"));
        child<QLineEdit>(d, "edtName")->setText(QStringLiteral("丁"));
        child<QPushButton>(d, "btnCancel")->click();
        return d.result();
    });
    child<QToolButton>(list, "btnEdit")->click();
    // categoryId gives 0 for a name not stored, so 丁 was never saved.
    EXPECT_EQ(store().categoryId(QStringLiteral("丁")), 0);
    EXPECT_NE(store().categoryId(QStringLiteral("丙")), 0);
}

TEST_F(Centre, ADeletedCategoryLosesItsTabAndKeepsItsReports)
{
    auto w = open();
    const int front = categoryTag("前台报表");
    const int reports =
        scalar(QStringLiteral("select count(*) from ReportList where lb=%1").arg(front));
    ASSERT_GT(reports, 0);
    ASSERT_TRUE(w->selectTag(front));
    ui.expectModal([this, front, reports](QDialog &d) {
        d.show();
        auto &list = static_cast<TfrmLB &>(d);
        // The category's row within the list, found by id.
        const int row =
            int(std::find_if(list.categories().begin(), list.categories().end(),
                             [front](const ReportCategory &c) { return c.id == front; }) -
                list.categories().begin());
        child<QTableWidget>(d, "DBGridEh1")->setCurrentCell(row, 0);
        // The question names the category and what its reports lose.
        ui.expectQuestion(QStringLiteral("您确定要删除类别“前台报表”吗？\n类别中的%1个报表将不再有"
                                         "自己的页签，仍可在“全部报表”中找到。")
                              .arg(reports),
                          true);
        child<QToolButton>(d, "btnDel")->click();
        return 0;
    });
    click(*w, "btnLB");
    EXPECT_FALSE(tabTexts(*w).contains(QStringLiteral("前台报表")));
    // With its tab gone, the window falls back to tag 0.
    EXPECT_EQ(w->activeTag(), 0);
    // The reports keep their lb value; only the tab is gone.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportList where lb=%1").arg(front)),
              reports);
}

// The save dialog asks about the name typed; the extension is added after it. Replacing happens
// only on yes, and whole: the old file stays until the new one is written.
TEST_F(Centre, ExportAsksBeforeReplacingTheFileItActuallyWrites)
{
    auto w = open();
    selectTitle(*w, QStringLiteral("客人资料查询"));
    // Typed without the extension; the file that clashes is the one with .QVP added.
    const QString typed = QDir(work.path()).filePath(QStringLiteral("keep"));
    const QString file = typed + QStringLiteral(".QVP");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older package");
    old.close();
    const auto contents = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    ui.expectSaveFile(typed).expectQuestion(QStringLiteral("keep.QVP]已存在，您需要覆盖该文件吗？"),
                                            false);
    click(*w, "btnExport");
    ui.verify();
    // Answering no leaves the older file's contents.
    EXPECT_EQ(contents(), "older package");
    // The dialog never asks itself, so a name typed whole is asked about too, once.
    ui.expectSaveFile(file).expectQuestion(QStringLiteral("keep.QVP]已存在"), false);
    click(*w, "btnExport");
    ui.verify();
    EXPECT_EQ(contents(), "older package");

    // The package is written beside the window: the click returns at once and the other
    // buttons wait for it.
    ui.expectSaveFile(typed)
        .expectQuestion(QStringLiteral("keep.QVP]已存在"), true)
        .expectMessage(QStringLiteral("导出报表数据成功"));
    child<QPushButton>(*w, "btnExport")->click();
    // Right after the click the export is still running and Import is disabled.
    EXPECT_TRUE(w->isBusy());
    EXPECT_FALSE(child<QPushButton>(*w, "btnImport")->isEnabled());
    settle(*w);
    // The window stays open once the export finishes.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(child<QPushButton>(*w, "btnImport")->isEnabled());
    ui.verify();
    ReportDefinitionRows rows;
    QString error;
    // The written file reads back as a package of the chosen report.
    ASSERT_TRUE(ReportPackage::read(file, 0, &rows, &error)) << error.toStdString();
    EXPECT_EQ(rows.report.title, QStringLiteral("客人资料查询"));
    // filter keeps every name containing keep, so a leftover temporary name would show here.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files).filter(QStringLiteral("keep")),
              QStringList{QStringLiteral("keep.QVP")})
        << "no temporary file is left";
}

// A package's statements run on the hotel's data once the report is opened: the import shows
// them, with the list statements and editable fields, and adds nothing unless the user agrees.
TEST_F(Centre, ImportShowsWhatItWillAddAndAddsOnlyOnYes)
{
    auto w = open();
    selectTitle(*w, QStringLiteral("客人资料查询"));
    const QString file = QDir(work.path()).filePath(QStringLiteral("来历不明.QVP"));
    QString error;
    // A real report is exported, then changed through a direct connection to the package file.
    ASSERT_TRUE(ReportPackage::exportReport(store(), w->currentReport()->id, file, &error))
        << error.toStdString();
    {
        // The block ends the connection's lifetime before the import opens the file.
        db::Connection package;
        package.openLocal(file);
        package.execute(
            QStringLiteral("update ReportList set title='清理', "
                           "ssql='delete from 商品 where id<=5'"));
        package.execute(QStringLiteral(
            "insert into ReportCS(ReportID, CSValue, CSName, CSLX, CSList, sort) "
            "select id, '{9}', '客人', '下拉框', '[SQL:delete from 客人]', 9 from ReportList"));
    }
    const int tag = categoryTag("综合报表");
    ASSERT_TRUE(w->selectTag(tag));
    const QString count = QStringLiteral("select count(*) from ReportList");
    const int before = scalar(count);

    // The question must contain the report's statement; answering no adds nothing.
    ui.expectOpenFile(file).expectQuestion(QStringLiteral("delete from 商品 where id<=5"), false);
    click(*w, "btnImport");
    ui.verify();
    EXPECT_EQ(scalar(count), before);
    // The last shown text is the whole question, checked for title, type, list statement and
    // closing question.
    const QString asked = ui.shown().back().text;
    for (const char *part :
         {"标题：清理", "类型：报表", "[SQL:delete from 客人]", "确定要导入这个报表吗？"})
        EXPECT_TRUE(asked.contains(QString::fromUtf8(part))) << part;

    ui.expectOpenFile(file)
        .expectQuestion(QStringLiteral("delete from 商品 where id<=5"), true)
        .expectMessage(QStringLiteral("导入报表成功"));
    click(*w, "btnImport");
    ui.verify();
    EXPECT_EQ(scalar(count), before + 1);
    // The imported report becomes current.
    ASSERT_NE(w->currentReport(), nullptr);
    EXPECT_EQ(w->currentReport()->title, QStringLiteral("清理"));

    // A file that is no package is refused before anything is asked.
    QFile notes(QDir(work.path()).filePath(QStringLiteral("说明.QVP")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("报表说明\n");
    notes.close();
    ui.expectOpenFile(notes.fileName())
        .expectMessage(QStringLiteral("文件[说明.QVP]不是一个有效的报表文件！"));
    click(*w, "btnImport");
    ui.verify();
    EXPECT_EQ(scalar(count), before + 1);
}

// The host opens a report by its title: an import never leaves two of one title unless asked to
// keep both under different names.
TEST_F(Centre, ImportingATitleThatExistsRenamesReplacesOrCancels)
{
    auto w = open();
    selectTitle(*w, QStringLiteral("客人资料查询"));
    const int original = w->currentReport()->id;
    const QString file = QDir(work.path()).filePath(QStringLiteral("同名.QVP"));
    QString error;
    ASSERT_TRUE(ReportPackage::exportReport(store(), original, file, &error))
        << error.toStdString();
    {
        db::Connection package;
        package.openLocal(file);
        package.execute(QStringLiteral("update ReportList set BH='新版'"));
    }
    ASSERT_TRUE(w->selectTag(categoryTag("综合报表")));
    const QString count = QStringLiteral("select count(*) from ReportList");
    const int before = scalar(count);
    const auto import = [&] {
        // Each import first confirms the package; the questions about the title follow.
        ui.expectOpenFile(file).expectQuestion(QStringLiteral("确定要导入这个报表吗？"), true);
    };

    import();
    // Declining both the renamed import and the replacement adds nothing.
    ui.expectQuestion(QStringLiteral("导入为“客人资料查询(2)”吗"), false)
        .expectQuestion(QStringLiteral("替换原有的“客人资料查询”"), false);
    click(*w, "btnImport");
    ui.verify();
    EXPECT_EQ(scalar(count), before);

    import();
    ui.expectQuestion(QStringLiteral("导入为“客人资料查询(2)”吗"), true)
        .expectMessage(QStringLiteral("导入报表成功"));
    click(*w, "btnImport");
    ui.verify();
    EXPECT_EQ(scalar(count), before + 1);
    EXPECT_EQ(w->currentReport()->title, QStringLiteral("客人资料查询(2)"));

    import();
    // (2) now exists, so the proposal moves on to (3).
    ui.expectQuestion(QStringLiteral("导入为“客人资料查询(3)”吗"), false)
        .expectQuestion(QStringLiteral("替换原有的“客人资料查询”"), true)
        .expectMessage(QStringLiteral("导入报表成功"));
    click(*w, "btnImport");
    ui.verify();
    // Replacing keeps the count and the original id, now with the package's BH.
    EXPECT_EQ(scalar(count), before + 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportList where title='客人资料查询' "
                                    "and BH='新版' and id=%1")
                         .arg(original)),
              1);
}

}  // namespace
}  // namespace tavi::test

/*
 * End-to-end tests that follow one report from creation in the wizard, through a change of
 * category from the centre, display in the runner window and a headless run of the command-line
 * tool, to an export and import round trip through a package file. A second test checks that an id
 * with no readable definition does not open the wizard. Each ui.expectModal or ui.expectMessage is
 * queued before the click or call that opens the dialog, because the callback drives the dialog
 * while it runs modally. The report id captured after creation is reused by every later step, so
 * those steps only make sense in this order within the one test.
 */
#include "WizardFixture.h"
#include "centre/ReportFrm.h"
#include "runner/RunnerRegistration.h"
#include "runner/ShowReportFrm.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportPackage.h"
#include "wizard/WizardRegistration.h"

#include <QProcess>
#include <QTabBar>
#include <QTest>

namespace tavi::test {
namespace {

class WizardEndToEnd : public WizardFixture
{
protected:
    // Clears the wizard registration this suite installs, so a later test cannot reach a window
    // factory registered here.
    void TearDown() override
    {
        WindowRegistry::setWizard({});
        WizardFixture::TearDown();
    }

    // What `tavireport run` prints for a report of the hotel copy.
    QString commandRun(const QString &title, const QStringList &extra, int *exitCode)
    {
        // The settings file is removed and copied fresh from the hotel directory on each call,
        // because QFile::copy does not overwrite an existing file.
        const QString ini = QStringLiteral("Setting.ini");
        QFile::remove(QDir(work.path()).filePath(ini));
        EXPECT_TRUE(QFile::copy(QDir(hotelDir()).filePath(ini), QDir(work.path()).filePath(ini)));
        QProcess run;
        run.start(QStringLiteral(TAVIREPORT_COMMAND),
                  QStringList{QStringLiteral("run"), title, QStringLiteral("--app-dir"),
                              work.path(), QStringLiteral("--format"), QStringLiteral("csv")} +
                      extra);
        // The exit code is read even if the 60-second wait ran out; the EXPECT only records the
        // timeout.
        EXPECT_TRUE(run.waitForFinished(60000));
        *exitCode = run.exitCode();
        // Standard output and standard error are joined so the assertions search both and the
        // failure message shows everything the tool wrote.
        return QString::fromUtf8(run.readAllStandardOutput()) +
               QString::fromUtf8(run.readAllStandardError());
    }
};

TEST_F(WizardEndToEnd, AReportMadeInTheWizardRunsEverywhereAndTravelsInAPackage)
{
    registerWizardWindow();
    TfrmReport centre;
    centre.show();
    // This category id is also the target category for the package import at the end.
    const int category = store().categoryId(QStringLiteral("前台报表"));
    ASSERT_TRUE(centre.selectTag(category));

    // The centre's 添加报表 opens the wizard in the active category; the user walks it.
    ui.expectModal([this](QDialog &d) {
        // Runs while the wizard is modal, after the btnAdd click below, and expects it to open
        // already set to the centre's selected category.
        auto &w = dynamic_cast<TfrmNewReport &>(d);
        w.show();
        EXPECT_EQ(child<QComboBox>(w, "cblLB")->currentText(), QStringLiteral("前台报表"));
        setText(w, "edtTitle", QStringLiteral("在住客人"));
        setText(w, "edtBH", QStringLiteral("A99"));
        setText(w, "mmoSql",
                QStringLiteral("select b.姓名, a.房号, a.房费 from 住宿 a, 客人 b "
                               "where a.客人id=b.id {1} order by a.房号"));
        addParam(w, QStringLiteral("房号"), QStringLiteral("文本型"),
                 QStringLiteral(" and a.房号 like '{1}%'"));
        next(w);
        tick(child<QListWidget>(w, "lsvField"),
             {QStringLiteral("姓名"), QStringLiteral("房号"), QStringLiteral("房费")});
        next(w);
        auto *grid = child<QTableWidget>(w, "grdField");
        // Another report titled this column "金额|房费"; this one calls it 房费.
        EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("金额|房费"));
        setCell(grid, 2, 1, QStringLiteral("房费"));
        setCell(grid, 2, 4, QStringLiteral("是"));
        // Queued before the last next, which saves the new report and shows this confirmation.
        ui.expectMessage(QStringLiteral("报表添加成功"));
        next(w);
        return w.result();
    });
    child<QPushButton>(centre, "btnAdd")->click();
    ASSERT_NE(centre.currentReport(), nullptr);
    EXPECT_EQ(centre.currentReport()->title, QStringLiteral("在住客人"));
    const int id = centre.currentReport()->id;

    // Changed from the centre into another category: the centre follows it to that tab.
    ui.expectModal([this](QDialog &d) {
        auto &w = dynamic_cast<TfrmNewReport &>(d);
        w.show();
        EXPECT_EQ(child<QLineEdit>(w, "edtTitle")->text(), QStringLiteral("在住客人"));
        // Moving the report to another category and finishing should make the centre switch its
        // active tab to that category while keeping the same report id.
        child<QComboBox>(w, "cblLB")->setCurrentText(QStringLiteral("财务报表"));
        ui.expectMessage(QStringLiteral("报表修改成功"));
        finish(w);
        return w.result();
    });
    child<QPushButton>(centre, "btnEdit")->click();
    EXPECT_EQ(centre.activeTag(), store().categoryId(QStringLiteral("财务报表")));
    ASSERT_NE(centre.currentReport(), nullptr);
    EXPECT_EQ(centre.currentReport()->id, id);

    // The runner window shows it with its titles and the total.
    const int stays = scalar(QStringLiteral("select count(*) from 住宿"));
    registerRunnerWindow();
    ui.expectModal([&](QDialog &d) {
        auto &w = dynamic_cast<TfrmReportShow &>(d);
        w.show();
        // The runner fills its model in the background, so the row count is only read after
        // isRunning turns false.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isRunning(); }, 60000));
        ReportGridModel *model = w.gridModel();
        EXPECT_EQ(model->rowCount(), stays);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("姓名"));
        return int(QDialog::Rejected);
    });
    // Opens the runner for the stored id with two empty strings; the modal callback above closes
    // it by returning Rejected.
    WindowRegistry::runner()({id, QString(), QString()});

    // The command runs it headless, with a parameter value.
    int exitCode = -1;
    // With 房号=10, the {1} clause becomes " and a.房号 like '10%'", so only rooms whose number starts
    // with 10 are listed.
    const QString printed =
        commandRun(QStringLiteral("在住客人"), {QStringLiteral("--set"), QStringLiteral("房号=10")},
                   &exitCode);
    EXPECT_EQ(exitCode, 0) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("姓名,房号,房费"))) << printed.toStdString();
    const int matching = scalar(QStringLiteral("select count(*) from 住宿 where 房号 like '10%'"));
    // The filtered count must be smaller than the full count; otherwise the total line could not
    // show whether the parameter was applied.
    ASSERT_LT(matching, stays);
    EXPECT_TRUE(printed.contains(QStringLiteral("共计%1条记录").arg(matching)))
        << printed.toStdString();

    // Through a package into another category: the same definition under a new id.
    const QString file = QDir(work.path()).filePath(QStringLiteral("在住客人.QVP"));
    QString error;
    // Export and import both go through this ReportStore, which is obtained from store().
    ReportStore host = store();
    ASSERT_TRUE(ReportPackage::exportReport(host, id, file, &error)) << error.toStdString();
    int copyId = 0;
    // The copy goes into the original category, while the exported report now sits in the other
    // category after the edit.
    ASSERT_TRUE(ReportPackage::importReport(file, host, category, &copyId, &error))
        << error.toStdString();
    const ReportDefinitionRows original = store().loadRows(id);
    const ReportDefinitionRows copy = store().loadRows(copyId);
    // The copy must get a new id but keep the same statement, the same columns in the same order,
    // and its single parameter clause.
    EXPECT_NE(copyId, id);
    EXPECT_EQ(copy.report.sql, original.report.sql);
    ASSERT_EQ(copy.columns.size(), original.columns.size());
    for (int i = 0; i < copy.columns.size(); ++i) {
        EXPECT_EQ(copy.columns[i].field, original.columns[i].field);
        EXPECT_EQ(copy.columns[i].title, original.columns[i].title);
        EXPECT_EQ(copy.columns[i].hjFlag, original.columns[i].hjFlag);
    }
    ASSERT_EQ(copy.params.size(), 1);
    EXPECT_EQ(copy.params[0].csSql, original.params[0].csSql);
}

TEST_F(WizardEndToEnd, ADefinitionThatCannotBeReadDoesNotOpenTheWizard)
{
    registerWizardWindow();
    // Id 99999 has no stored definition, so the wizard factory should show this message and report
    // a modal result of 0.
    ui.expectMessage(QStringLiteral("找不到报表相关配置！"));
    EXPECT_EQ(WindowRegistry::wizard()({99999, QString()}).modalResult, 0);
}

}  // namespace
}  // namespace tavi::test

/*
 * Base fixture for the runner window tests: it builds the demo hotel database once per suite under
 * a fixed clock and gives each test a fresh copy. A test opens a report window by id or title, and
 * the fixture waits until the run has ended. Helpers read single values back, add extra reports
 * with their parameters and columns, find child widgets and parameters, and save screenshots. The
 * session and the scripted UI are per test, and TearDown checks that every scripted answer was
 * used.
 */
#pragma once

#include "demo/DemoDatabase.h"
#include "runner/QueryPanel.h"
#include "runner/ShowReportFrm.h"
#include "services/Clock.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "support/ScriptedUiPlatform.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tavi::test {

// Runner windows over a copy of the demo hotel, built once on a fixed day, with a scripted user.
class DemoRunner : public ::testing::Test
{
protected:
    // Fixed time under which the demo data is built and each test runs, so dates in reports stay
    // stable.
    static inline const QDateTime kNow{QDate(2024, 3, 10), QTime(9, 30)};
    // Screen size given to every window, and the size a maximised window is redrawn at in
    // saveShot.
    static inline const QSize kScreen{1024, 768};

    // One report parameter as addReport stores it; kind, name, SQL, list and default go into the
    // CSLX, CSName, CSSql, CSList and CSDefault columns.
    struct Param
    {
        const char *kind;
        const char *name;
        const char *sql = "";
        const char *list = "";
        const char *defaultValue = "";
    };

    // Builds the database once for the whole suite; a failure is kept in buildError rather than
    // asserted here, so each test reports it from SetUp.
    static void SetUpTestSuite()
    {
        ScopedClock clock(kNow);
        folder = std::make_unique<QTemporaryDir>();
        QString error;
        built = DemoDatabase::create(hotelDir(), &error);
        buildError = error;
    }
    static void TearDownTestSuite() { folder.reset(); }
    static QString hotelDir() { return QDir(folder->path()).filePath(QStringLiteral("hotel")); }

    void SetUp() override
    {
        // Stops every test at once when the shared build failed, showing its error.
        ASSERT_TRUE(built) << buildError.toStdString();
        scoped->SysInfo.DesKey = QString::fromLatin1(DemoDatabase::kDesKey);
        // Each test works on its own copy, so changes made by one test never reach another.
        const QString copy = QDir(work.path()).filePath(QStringLiteral("pelto.mdb"));
        ASSERT_TRUE(QFile::copy(
            QDir(hotelDir()).filePath(QString::fromLatin1(DemoDatabase::kDatabaseName)), copy));
        // The connection and the session's data module point at the copy; scoped restores the
        // session after the test.
        data.adoConn.openLocal(copy);
        scoped->dm = &data;
    }
    // Fails when a queued dialog, message or question was never shown.
    void TearDown() override { ui.verify(); }

    QString scalar(const QString &sql)
    {
        const auto rs = data.adoConn.openQuery(sql);
        // First column of the first row as text; empty string when there is no row.
        return rs->isEmpty() ? QString() : db::Recordset::textOf(rs->value(0));
    }
    int reportId(const QString &title)
    {
        // Returns 0 when no report has the title, because an empty string converts to 0.
        return scalar(QStringLiteral("select id from ReportList where title='%1'").arg(title))
            .toInt();
    }

    // A further report with its parameters ({1}, {2}, … in order) and one column per field.
    int addReport(const QString &title, int type, const QString &sql,
                  std::initializer_list<Param> params, const QStringList &fields,
                  const QString &flags = QString())
    {
        // The report goes into category 1; flags fill CsList.
        data.adoConn.execute(QStringLiteral("insert into ReportList(title, lb, sSql, CsList, Type) "
                                            "values(?, 1, ?, ?, ?)"),
                             {title, sql, flags, type});
        // The new id is looked up by title, so the title should be one no other report uses.
        const int id = reportId(title);
        int n = 0;
        for (const Param &p : params) {
            // Numbers run from 1: the first parameter gets value {1} and sort 1.
            ++n;
            data.adoConn.execute(
                QStringLiteral("insert into ReportCS(ReportID, CSValue, CSName, CSLX, CSDefault, "
                               "CSList, CSSql, sort) values(?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, QStringLiteral("{%1}").arg(n), QString::fromUtf8(p.name),
                 QString::fromUtf8(p.kind), QString::fromUtf8(p.defaultValue),
                 QString::fromUtf8(p.list), QString::fromUtf8(p.sql), n});
        }
        int sort = 0;
        // Each field is used as both title and field name, 80 wide, not totalled, shown and
        // printed, with SortID counting from 1.
        for (const QString &f : fields)
            data.adoConn.execute(
                QStringLiteral("insert into ReportField(ReportID, Title, Field, FieldFormat, "
                               "Width, HJFlag, SortID, isShow, isPrint) "
                               "values(?, ?, ?, '', 80, 0, ?, 1, 1)"),
                {id, f, f, ++sort});
        return id;
    }

    // A runner for a report as an opener sets it up, shown (offscreen) unless asked otherwise.
    std::unique_ptr<TfrmReportShow> open(int id, const QString &modeArg = QString(),
                                         const QString &preFilter = QString(), bool test = false)
    {
        auto w = std::make_unique<TfrmReportShow>();
        w->setReportId(id);
        w->setModeArg(modeArg);
        w->setPreFilter(preFilter);
        w->setTestMode(test);
        w->setScreenSize(kScreen);
        w->show();
        // Returns only after the first run has ended, so tests can read the grid at once.
        settle(*w);
        return w;
    }
    // Waits, with the window taking its events, until the run or the file it is doing has
    // ended.
    static void settle(const TfrmReportShow &w)
    {
        // Processes events for up to 60 seconds; a run still going after that fails the test.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isRunning() && !w.isWriting(); }, 60000))
            << "the run did not end";
    }
    std::unique_ptr<TfrmReportShow> open(const QString &title, const QString &modeArg = QString(),
                                         const QString &preFilter = QString())
    {
        const int id = reportId(title);
        // A missing title still opens id 0 after the failure is recorded.
        EXPECT_GT(id, 0) << title.toStdString();
        return open(id, modeArg, preFilter);
    }

    template <typename T>
    static T *child(const QWidget &w, const QString &name)
    {
        T *found = w.findChild<T *>(name);
        // Records a failure but still returns null, so callers must not use the pointer past a
        // failed check.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QString paramName(const char *prefix, int id)
    {
        return QString::fromLatin1(prefix) + QString::number(id);
    }
    // The id of a report's parameter of a kind (the first one).
    static int paramId(const TfrmReportShow &w, const QString &kind)
    {
        for (const ReportParam &p : w.queryPanel()->params()) {
            if (p.cslx == kind)
                return p.id;
        }
        // With no parameter of the kind the test fails and 0 is returned.
        ADD_FAILURE() << "no parameter of kind " << kind.toStdString();
        return 0;
    }

    // Saves what the window looks like under the build folder; returns the file. A maximised
    // window is drawn at the screen size it laid its query panel out for.
    static QString saveShot(QWidget &w, const QString &name)
    {
        // Restores the normal state and sets a size of the screen width and 100 pixels less than
        // its height before grabbing.
        if (w.windowState() & Qt::WindowMaximized) {
            w.setWindowState(Qt::WindowNoState);
            w.resize(kScreen.width(), kScreen.height() - 100);
        }
        QDir dir(QStringLiteral(QT_TESTCASE_BUILDDIR));
        dir.mkpath(QStringLiteral("screenshots"));
        // Files go to a screenshots folder under the test build directory and are overwritten on
        // each run.
        const QString file = dir.filePath(QStringLiteral("screenshots/") + name + ".png");
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
        return file;
    }

    static std::unique_ptr<QTemporaryDir> folder;
    static bool built;
    static QString buildError;

    ScopedClock clock{kNow};
    QTemporaryDir work;
    ScopedSession scoped;
    ScriptedUiPlatform ui;
    Tdm data;
};

// Definitions of the suite-wide state shared by every test of a derived fixture.
inline std::unique_ptr<QTemporaryDir> DemoRunner::folder;
inline bool DemoRunner::built = false;
inline QString DemoRunner::buildError;

}  // namespace tavi::test

// The runner window during a long statement, on the local engine and on the server engine (the
// SQLite ODBC driver): the longest gap between two events the window's thread processed while
// the statement ran for the given seconds (first argument, 10 by default), and the time from a
// cancel to the window having its controls back.
#include "entry/UpgradeReportTables.h"
#include "runner/ShowReportFrm.h"
#include "services/Session.h"
#include "services/Tdm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace tavi;

namespace {

const char *const kEndless =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000000000) "
    "select count(*) as c from n";

int createReport(const QString &path)
{
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    scoped->SysInfo.DbType = 0;
    data.adoConn.openLocal(path, true);
    UpgradeReportTables();
    data.adoConn.execute(QStringLiteral("insert into ReportList(title, lb, sSql, CsList, Type) "
                                        "values('长查询', 1, ?, '', 0)"),
                         {QString::fromLatin1(kEndless)});
    data.adoConn.execute(
        QStringLiteral("insert into ReportField(ReportID, Title, Field, "
                       "FieldFormat, Width, HJFlag, SortID, isShow, isPrint) "
                       "values(1, 'c', 'c', '', 80, 0, 1, 1, 1)"));
    return 1;
}

struct Figures
{
    double longestGapMs = 0;
    double cancelMs = 0;
    bool cancelled = false;
};

Figures measure(bool server, const QString &path, int seconds)
{
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    scoped->SysInfo.DbType = server ? 1 : 0;
    if (server)
        data.adoConn.openServer(QStringLiteral("DRIVER=SQLite3;Database=") + path);
    else
        data.adoConn.openLocal(path);

    Figures f;
    TfrmReportShow w;
    w.setReportId(1);
    QElapsedTimer sinceLast;
    QElapsedTimer run;
    QElapsedTimer cancel;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &w, [&] {
        if (sinceLast.isValid() && w.isRunning())
            f.longestGapMs = std::max(f.longestGapMs, double(sinceLast.nsecsElapsed()) / 1e6);
        sinceLast.start();
        if (!cancel.isValid() && run.isValid() && run.elapsed() >= seconds * 1000) {
            cancel.start();
            w.cancelRun();
        }
    });
    QObject::connect(&w, &TfrmReportShow::runFinished, &w, [&] {
        if (cancel.isValid())
            f.cancelMs = double(cancel.nsecsElapsed()) / 1e6;
        f.cancelled = !w.resultSet().isOpen();
    });
    tick.start();
    run.start();
    w.show();
    while (w.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.mdb"));
    createReport(path);
    for (bool server : {false, true}) {
        const Figures f = measure(server, path, seconds);
        std::printf(
            "%s engine, %d s statement: longest gap between events %.1f ms, cancel to "
            "controls back %.1f ms%s\n",
            server ? "server (ODBC)" : "local", seconds, f.longestGapMs, f.cancelMs,
            f.cancelled ? "" : " (NOT CANCELLED)");
        std::printf("  longest gap / 100 ms = %.2f  (target <= 1.00)\n", f.longestGapMs / 100.0);
        std::printf("  cancel / 200 ms = %.2f  (target <= 1.00)\n", f.cancelMs / 200.0);
    }
    return 0;
}

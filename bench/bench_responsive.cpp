// The runner window during a long statement, on the local engine and on the server engine (the
// SQLite ODBC driver): the longest gap between two events the window's thread processed while
// the statement ran for the given seconds (first argument, 10 by default), and the time from a
// cancel to the window having its controls back. Also a keystroke in the report centre's search
// over 5,000 reports, against a floor that filters the titles in memory into a bare table, and
// the first rows of a 1M-row result painted after 查询, against the C API fetching 1,000 rows.
#include "centre/ReportFrm.h"
#include "entry/UpgradeReportTables.h"
#include "runner/FetchingRows.h"
#include "runner/ShowReportFrm.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/Transaction.h"
#include "ui/ReportGridView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace tavi;

namespace {

// Builds two temporary databases through the application's session and report tables, then drives
// the real windows on the offscreen platform and prints each figure beside a fixed target. main
// runs in order: createReport and measureCentre on long.mdb, createBigReport and measureFirstRows
// on big.mdb, then measure on long.mdb for the local and the server engine. Each step opens its
// own ScopedSession and Tdm for its lifetime. Responsiveness is sampled by a 5 ms QTimer in the
// window's thread, whose gaps grow while that thread is blocked, and every run is waited out by
// pumping events for as long as the window reports it is running.
const char *const kEndless =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000000000) "
    "select count(*) as c from n";

constexpr int kCentreReports = 5000;
// What a user types and takes back: each text is one keystroke's search.
const char *const kKeystrokes[] = {"1", "12", "123", "12", "1", "", "营", "营业", "营", ""};

// Cycles five kinds by i % 5 and appends the number, so i = 12 gives 餐饮汇总12 and i = 5 gives 营业日报5;
// "营" therefore matches every fifth report, while "1" matches many.
QString reportTitle(int i)
{
    static const char *const kinds[] = {"营业日报", "客房明细", "餐饮汇总", "应收账款", "库存"};
    return QString::fromUtf8(kinds[i % 5]) + QString::number(i);
}

int createReport(const QString &path)
{
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    scoped->SysInfo.DbType = 0;
    data.adoConn.openLocal(path, true);
    UpgradeReportTables();
    // This is the first report inserted, which setReportId(1) in measure relies on; its statement,
    // kEndless, counts to 4,000,000,000 and outlasts any measured span, so the run ends only by
    // cancel.
    data.adoConn.execute(QStringLiteral("insert into ReportList(title, lb, sSql, CsList, Type) "
                                        "values('长查询', 1, ?, '', 0)"),
                         {QString::fromLatin1(kEndless)});
    data.adoConn.execute(
        QStringLiteral("insert into ReportField(ReportID, Title, Field, "
                       "FieldFormat, Width, HJFlag, SortID, isShow, isPrint) "
                       "values(1, 'c', 'c', '', 80, 0, 1, 1, 1)"));
    // The reports the centre's search goes through.
    db::Transaction write(data.adoConn);
    for (int i = 1; i <= kCentreReports; ++i)
        data.adoConn.execute(
            QStringLiteral("insert into ReportList(bh, title, lb, sSql, CsList, Type) "
                           "values(?, ?, 1, 'select * from ReportList where id > 100', '', 0)"),
            {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), reportTitle(i)});
    write.commit();
    return 1;
}

// longestGapMs is only taken while a run is active; cancelMs runs from cancelRun to runFinished;
// cancelled is true when the result set is closed at finish.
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
    // The server engine reaches the same file through the SQLite ODBC driver with DbType 1.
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
    // Restarting sinceLast on every tick makes each gap the time since the previous tick; cancel
    // is issued once, when the run has lasted seconds × 1000 ms, for example 10,000 ms for 10 s.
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
        // cancelMs stays 0 if the run finished before any cancel.
        if (cancel.isValid())
            f.cancelMs = double(cancel.nsecsElapsed()) / 1e6;
        f.cancelled = !w.resultSet().isOpen();
    });
    tick.start();
    run.start();
    w.show();
    // WaitForMoreEvents blocks for up to 50 ms for new events, so the loop does not spin.
    while (w.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return f;
}

// The least a keystroke needs: the typed text matched against numbers and titles held in
// memory, and the matches put into a table of the same two columns.
void floorKeystroke(QTableWidget &grid, const QStringList &numbers, const QStringList &titles,
                    const QString &typed)
{
    // An empty or blank needle matches every row, as the empty keystrokes do.
    const QString needle = typed.trimmed();
    std::vector<int> rows;
    for (int i = 0; i < numbers.size(); ++i) {
        if (needle.isEmpty() || numbers[i].contains(needle, Qt::CaseInsensitive) ||
            titles[i].contains(needle, Qt::CaseInsensitive))
            rows.push_back(i);
    }
    // Setting the count to 0 first drops every old item, so each keystroke rebuilds the table from
    // nothing.
    grid.setRowCount(0);
    grid.setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < 2; ++c) {
            auto *item =
                new QTableWidgetItem(c == 0 ? numbers[rows[size_t(r)]] : titles[rows[size_t(r)]]);
            item->setTextAlignment(Qt::AlignCenter);
            grid.setItem(r, c, item);
        }
    }
    if (!rows.empty())
        grid.setCurrentCell(0, 0);
}

void measureCentre(const QString &path)
{
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    scoped->SysInfo.DbType = 0;
    data.adoConn.openLocal(path);
    TfrmReport centre;
    centre.show();
    QCoreApplication::processEvents();
    auto *search = centre.findChild<QLineEdit *>(QStringLiteral("edtSearch"));
    QTableWidget floorGrid(0, 2);
    floorGrid.show();
    QStringList numbers, titles;
    // The floor searches the centre's own list, so both sides filter the same 5,000 numbers and
    // titles.
    for (const ReportDefinition &r : centre.reports()) {
        numbers << r.bh;
        titles << r.title;
    }
    const int strokes = int(std::size(kKeystrokes));
    const bench::Paired p = bench::paired(
        5,
        [&] {
            // setText emits textChanged; the reread variant at 612 blocks that signal and calls
            // fillList itself instead.
            for (const char *typed : kKeystrokes)
                search->setText(QString::fromUtf8(typed));
        },
        [&] {
            for (const char *typed : kKeystrokes)
                floorKeystroke(floorGrid, numbers, titles, QString::fromUtf8(typed));
        },
        true);
    // The former way: every keystroke read the tab's definitions again.
    const double reread = bench::medianOf(3, [&] {
        for (const char *typed : kKeystrokes) {
            search->blockSignals(true);
            search->setText(QString::fromUtf8(typed));
            search->blockSignals(false);
            centre.fillList();
        }
    });
    std::printf(
        "centre search over %d reports: keystroke %.2f ms, floor %.2f ms, rereading "
        "every definition %.2f ms\n",
        int(numbers.size()), p.a * 1e3 / strokes, p.b * 1e3 / strokes, reread * 1e3 / strokes);
    std::printf("  keystroke / floor = %.2f  (target <= 2.00)\n", p.ratio);
}

constexpr int kBigRows = 1000000;

void createBigReport(const QString &path)
{
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    scoped->SysInfo.DbType = 0;
    data.adoConn.openLocal(path, true);
    UpgradeReportTables();
    data.adoConn.execute(
        QStringLiteral("create table big(id integer primary key, 名称 varchar(40), 金额 float)"));
    // Generates all rows in one recursive statement: row i gets name 项目i and amount i × 1.5, so
    // row 4 has 6.0.
    data.adoConn.execute(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "%1) insert into big select i, '项目' || i, i * 1.5 from n")
            .arg(kBigRows));
    data.adoConn.execute(
        QStringLiteral("insert into ReportList(title, lb, sSql, CsList, Type) "
                       "values('大结果', 1, 'select id, 名称, 金额 from big', "
                       "'', 0)"));
    int sort = 0;
    for (const char *field : {"id", "名称", "金额"})
        data.adoConn.execute(QStringLiteral("insert into ReportField(ReportID, Title, Field, "
                                            "FieldFormat, Width, HJFlag, SortID, isShow, isPrint) "
                                            "values(1, ?, ?, '', 80, 1, ?, 1, 1)"),
                             {QString::fromUtf8(field), QString::fromUtf8(field), ++sort});
}

// From 查询 to the first rows of the run painted in the grid, the rest still being fetched.
double firstRowsSeconds(TfrmReportShow &w)
{
    // Finds the window's FetchingRows child; on firstRowsShown the viewport is repainted
    // synchronously before the time is read, so painting counts, and the run is then cancelled so
    // the remaining rows are not fetched.
    auto *fetching = w.findChild<FetchingRows *>();
    QElapsedTimer t;
    double seconds = -1;
    const QMetaObject::Connection shown =
        QObject::connect(fetching, &FetchingRows::firstRowsShown, &w, [&] {
            w.grid()->table()->viewport()->repaint();
            seconds = double(t.nsecsElapsed()) / 1e9;
            w.cancelRun();
        });
    t.start();
    w.RunQuery();
    while (w.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Each call connects anew, so the connection is dropped to keep handlers from piling up across
    // calls.
    QObject::disconnect(shown);
    return seconds;
}

void measureFirstRows(const QString &path)
{
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    scoped->SysInfo.DbType = 0;
    data.adoConn.openLocal(path);
    TfrmReportShow w;
    w.setReportId(1);
    w.show();
    // The run started when the window was shown is waited out, so each timed run begins from an
    // idle window.
    while (w.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::vector<double> window;
    std::vector<double> floor;
    // Window and floor alternate within each round; index 2 of the five sorted values is the
    // median.
    for (int i = 0; i < 5; ++i) {
        window.push_back(firstRowsSeconds(w));
        floor.push_back(
            bench::floorSeconds(path.toStdString(), "select id, 名称, 金额 from big limit 1000"));
    }
    std::sort(window.begin(), window.end());
    std::sort(floor.begin(), floor.end());
    std::printf(
        "first rows of a %d-row result painted after 查询: %.2f ms; the C API's first "
        "1,000 rows %.2f ms\n",
        kBigRows, window[2] * 1e3, floor[2] * 1e3);
    std::printf("  first rows painted / C API 1,000 rows = %.2f  (target <= 1.20)\n",
                window[2] / floor[2]);
}

}  // namespace

int main(int argc, char **argv)
{
    // At least 1 second, so a zero or non-numeric argument, for which atoi gives 0, becomes 1.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Must be set before QApplication is constructed, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.mdb"));
    createReport(path);
    measureCentre(path);
    const QString big = dir.filePath(QStringLiteral("big.mdb"));
    createBigReport(big);
    measureFirstRows(big);
    for (bool server : {false, true}) {
        const Figures f = measure(server, path, seconds);
        std::printf(
            "%s engine, %d s statement: longest gap between events %.1f ms, cancel to "
            "controls back %.1f ms%s\n",
            server ? "server (ODBC)" : "local", seconds, f.longestGapMs, f.cancelMs,
            f.cancelled ? "" : " (NOT CANCELLED)");
        // Targets are written as ratios, against a 100 ms gap and a 200 ms cancel.
        std::printf("  longest gap / 100 ms = %.2f  (target <= 1.00)\n", f.longestGapMs / 100.0);
        std::printf("  cancel / 200 ms = %.2f  (target <= 1.00)\n", f.cancelMs / 200.0);
    }
    return 0;
}

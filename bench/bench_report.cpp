// A report over 100,000 rows (or the count given as the first argument) with a lookup column of
// 50 distinct values and two totalled columns: composed, run and turned into the grid model with
// its footers, against the C-API floor and the sqlite3 shell running the final statement. Also
// the headless `tavireport run` with and without TZ, the first call's session setup, the
// wizard's statement test on the same rows against count(*) and the first 50 rows, 100,000
// distinct lookups against a prepared-statement loop, and the memory a call leaves behind.
#include "entry/ConnectDatabase.h"
#include "entry/FreedMemoryReturn.h"
#include "entry/HostPaths.h"
#include "entry/SessionSettings.h"
#include "entry/UpgradeReportTables.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/report/CommandLineValues.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportRun.h"
#include "services/report/ReportStore.h"
#include "services/report/StatementTest.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>

using namespace tavi;

namespace {

// Builds a temporary database through the application's own report tables, fills it with generated
// rows using the raw sqlite3 API, then times the report path against raw sqlite3 baselines and
// prints each ratio beside a fixed target. main either acts as a child process (`--first-call`,
// `--memory-child`) that prints numbers on stdout, or as the parent that creates the data, writes
// Setting.ini, runs the report once, runs the registered benchmarks and then the paired
// comparisons, spawning itself for child measurements and parsing their output. State is shared
// through the file-scope globals: g_path names the database, and g_finalSql and g_lookups are
// written by runReport and read afterwards, so runReport must run before the shell and floor
// timings. Every step that uses the application points session().dm at a local Tdm and clears it
// before that Tdm is destroyed.
int g_rows = 100000;
// Set by main before createData, and from argv in the memory child, which creates no data of its
// own.
QString g_path;
// The exact statement the last runReport executed; shellSeconds and floorSeconds replay it, which
// is why main calls runReport at 351 before any benchmark runs.
QString g_finalSql;
int g_lookups = 0;
// The size of table gk and the number of ids looked up per call; distinctLookups exits unless the
// cache counts exactly this many.
constexpr int kDistinctLookups = 100000;

// Any error ends the process, because a partly built database would make every later timing
// meaningless.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

// Works in two phases: the application connection creates the report tables and report 1 with its
// one parameter and four fields, then a raw sqlite3 handle bulk-loads kh, zd and gk into the same
// file.
void createData(const QString &path)
{
    Tdm data;
    // UpgradeReportTables works through the session's dm, so it must point at this Tdm first; it
    // is cleared at 77 before the Tdm goes out of scope.
    session().dm = &data;
    session().SysInfo.DbType = 0;
    data.adoConn.openLocal(path, true);
    UpgradeReportTables();
    data.adoConn.execute(QStringLiteral(
        "insert into ReportList(title, lb, sSql, CsList, Type) values('账单汇总', 1, "
        "'select kh, je, sl, rq from zd where 1=1 {1}', '', 0)"));
    data.adoConn.execute(QStringLiteral(
        "insert into ReportCS(ReportID, CSValue, CSName, CSLX, CSSql, sort) values(1, '{1}', "
        "'备注', '文本型', 'and bz like ''%{1}%''', 0)"));
    // Each row holds title, field, format, HJFlag and SortID; HJFlag is given as text and turned
    // into an int at 75, and only je and sl carry -1, the two totalled columns, while kh's format
    // is a lookup statement with {1} standing for the id.
    const char *fields[][5] = {{"客户", "kh", "[SQL:select name from kh where id={1}]", "0", "1"},
                               {"金额", "je", "#,##0.00", "-1", "2"},
                               {"数量", "sl", "0", "-1", "3"},
                               {"日期", "rq", "yyyy-mm-dd", "0", "4"}};
    for (const auto &f : fields)
        data.adoConn.execute(
            QStringLiteral("insert into ReportField(ReportID, Title, Field, FieldFormat, Width, "
                           "HJFlag, SortID, isShow) values(1, ?, ?, ?, 80, ?, ?, -1)"),
            {QString::fromUtf8(f[0]), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]),
             QString::fromUtf8(f[3]).toInt(), QString::fromUtf8(f[4]).toInt()});
    data.adoConn.close();
    session().dm = nullptr;

    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The trailing begin opens a single transaction that the commit at 117 ends; without it each
    // insert would commit on its own.
    exec(db,
         "create table kh(id integer primary key, name varchar(20)); "
         "create table zd(id integer primary key, kh int, je money, sl int, rq datetime, "
         "bz varchar(20)); begin;");
    // Ids 1 to 50 match the range `rng() % 50 + 1` used for zd.kh, so every bill row resolves to a
    // customer name.
    for (int i = 1; i <= 50; ++i) {
        const std::string sql =
            "insert into kh values(" + std::to_string(i) + ", '客户" + std::to_string(i) + "')";
        exec(db, sql.c_str());
    }
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "insert into zd(kh, je, sl, rq, bz) values(?, ?, ?, ?, ?)", -1, &ins,
                       nullptr);
    // A fixed seed gives the same rows on every run, so timings can be compared between runs.
    std::mt19937 rng(7);
    for (int i = 0; i < g_rows; ++i) {
        char rq[32];
        // Months 1 to 12 and days 1 to 28 keep every date valid in any month; for example
        // remainders 11 and 27 give 2026-12-28.
        std::snprintf(rq, sizeof rq, "2026-%02d-%02d 12:00:00", int(rng() % 12) + 1,
                      int(rng() % 28) + 1);
        sqlite3_bind_int(ins, 1, int(rng() % 50) + 1);
        // Whole cents from 0 to 99,999 divided by 100 give amounts from 0.00 to 999.99.
        sqlite3_bind_double(ins, 2, double(rng() % 100000) / 100.0);
        sqlite3_bind_int(ins, 3, int(rng() % 10));
        // SQLITE_TRANSIENT makes sqlite copy the text because rq is overwritten on the next pass;
        // the literal at 102 lives for the whole program, so SQLITE_STATIC is enough there.
        sqlite3_bind_text(ins, 4, rq, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, "房费", -1, SQLITE_STATIC);
        sqlite3_step(ins);
        // Reset lets the same prepared statement be stepped again with new bindings.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // gk, holding ids 1 to kDistinctLookups, serves only the distinct-lookup comparisons, not the
    // report.
    exec(db, "create table gk(id integer primary key, name varchar(20));");
    sqlite3_prepare_v2(db, "insert into gk values(?, ?)", -1, &ins, nullptr);
    for (int i = 1; i <= kDistinctLookups; ++i) {
        const std::string name = "客人" + std::to_string(i);
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "commit;");
    sqlite3_close(db);
}

// One run as the runner does it: compose, run, columns, model, footers and every lookup text.
void runReport()
{
    Tdm data;
    session().dm = &data;
    data.adoConn.openLocal(g_path);
    const ReportStore store(session());
    const ReportDefinition def = store.load(1);
    // The parameter values come from the report's Panel parameter set, as the runner's panel would
    // supply them.
    CommandLineValues values(store.params(1, ReportStore::ParamSet::Panel));
    ReportRun run(session(), def, values);
    const QList<ReportColumn> columns = run.buildColumns();
    db::Recordset result(&data.adoConn);
    // Any outcome other than Ran ends the process, since a failed run would time nothing.
    if (run.run(result) != ReportRun::Outcome::Ran)
        std::exit(1);
    ReportGridModel model(&result);
    model.setColumns(columns, false);
    // Reading every footer and column 0 of every row forces the totals and the customer lookup
    // texts to be computed; DoNotOptimize keeps the compiler from dropping the unused results.
    for (int c = 0; c < model.columnCount(); ++c)
        benchmark::DoNotOptimize(model.footerText(c));
    for (int r = 0; r < model.rowCount(); ++r)
        benchmark::DoNotOptimize(model.data(model.index(r, 0)));
    g_finalSql = run.finalSql();
    // With 50 customers in kh, this count is expected to be 50, one per distinct id; main prints
    // MISSED otherwise.
    g_lookups = model.lookups().lookupCount();
    // Cleared before data is destroyed so the session never points at a Tdm that no longer exists.
    session().dm = nullptr;
}

// One statement shared by the wizard test, the whole fetch and the floor, so all three read the
// same table.
const QString kTestedStatement = QStringLiteral("select * from zd");

// The wizard's trial run of the report's table.
void statementTest()
{
    if (!StatementTest::run(session(), kTestedStatement).passed())
        std::exit(1);
}

// The former trial run: the whole result fetched to show its first rows.
void wholeFetch()
{
    // Needs session().dm set with an open connection, which main provides at 383 and 384.
    benchmark::DoNotOptimize(session().dm->adoConn.queryReadOnly(kTestedStatement)->rowCount());
}

// The least a trial run needs: count(*) and the first 50 rows with every column read.
// The connection stays open, as the session's does.
sqlite3 *floorDatabase()
{
    // Opened once, read-only, and never closed, so repeated calls time the statements rather than
    // opening the file; statementTestFloor and lookupFloor share it.
    static sqlite3 *db = nullptr;
    if (!db)
        sqlite3_open_v2(g_path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

void statementTestFloor()
{
    sqlite3 *db = floorDatabase();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from zd", -1, &s, nullptr);
    sqlite3_step(s);
    benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "select * from zd", -1, &s, nullptr);
    const int columns = sqlite3_column_count(s);
    // Stops after kPreviewRows rows, or earlier if the table holds fewer.
    for (int r = 0; r < StatementTest::kPreviewRows && sqlite3_step(s) == SQLITE_ROW; ++r) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(s, c));
    }
    sqlite3_finalize(s);
}

// Every distinct id of a lookup column looked up, as a sort by that column does.
void distinctLookups(const QString &lookupTemplate, bool batch)
{
    // A new cache for each call, so every run starts cold and performs all the lookups.
    LookupCache cache;
    LookupCache::Table &table = cache.table(lookupTemplate);
    std::optional<LookupCache::Batch> reading;
    // When batch is set, a Batch lives until the function returns, so it covers the whole loop and
    // the check at 199.
    if (batch)
        reading.emplace(cache);
    for (int id = 1; id <= kDistinctLookups; ++id)
        benchmark::DoNotOptimize(cache.numberText(table, id));
    // Both a lookup count other than kDistinctLookups and any recorded error end the process.
    if (cache.lookupCount() != kDistinctLookups || !cache.error().isEmpty())
        std::exit(1);
}

// The floor: one prepared statement bound per value, inside one transaction.
void lookupFloor()
{
    sqlite3 *db = floorDatabase();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "select name from gk where id=?", -1, &s, nullptr);
    for (int id = 1; id <= kDistinctLookups; ++id) {
        sqlite3_bind_int64(s, 1, id);
        // An id without a row is skipped; none is expected, since gk holds every id from 1 to
        // kDistinctLookups.
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

// In a fresh child: resident memory before a call and after it, as "before after" in bytes. The
// call runs the report as the runner does and tears it down; `trim` gives the freed memory back
// as the library's entry point does.
int memoryChild(const char *path, bool trim)
{
    g_path = QString::fromUtf8(path);
    {
        Tdm data;
        session().dm = &data;
        data.adoConn.openLocal(g_path);
        data.adoConn.openQuery(QStringLiteral("select * from zd where id < 3"));
        session().dm = nullptr;
    }
    // statusKb yields kilobytes, which are turned into bytes at 241.
    const long long before = bench::statusKb("VmRSS:");
    {
        // The optional is destroyed at the closing brace, after runReport has returned, so the
        // reading at 240 sees whatever its destruction did.
        std::optional<FreedMemoryReturn> freed;
        if (trim)
            freed.emplace();
        runReport();
    }
    const long long after = bench::statusKb("VmRSS:");
    std::printf("%lld %lld\n", before * 1024, after * 1024);
    return 0;
}

// Runs three children and returns the median of the before figures and of the after figures, each
// sorted on its own, so the two may come from different children; output that does not parse as
// two numbers is dropped, and {-1, -1} is returned when none parse.
std::pair<double, double> memoryOfACall(bool trim)
{
    std::vector<double> before, after;
    for (int i = 0; i < 3; ++i) {
        // Single quotes keep paths with spaces intact through the shell.
        const std::string cmd = "'" + QCoreApplication::applicationFilePath().toStdString() +
                                "' --memory-child '" + g_path.toStdString() + "' " +
                                (trim ? "trim" : "keep");
        const std::string out = bench::commandOutput(cmd);
        double b = 0, a = 0;
        if (std::sscanf(out.c_str(), "%lf %lf", &b, &a) == 2) {
            before.push_back(b);
            after.push_back(a);
        }
    }
    if (before.empty())
        return {-1, -1};
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    return {before[before.size() / 2], after[after.size() / 2]};
}

double shellSeconds()
{
    return bench::shellSeconds(g_path.toStdString(), g_finalSql.toStdString());
}

double floorSeconds()
{
    return bench::floorSeconds(g_path.toStdString(), g_finalSql.toStdString());
}

// In a fresh child: the session setup of a first call (connect, upgrade, settings), in seconds.
int firstCallChild(const char *dir)
{
    // Points the host at the directory where the parent wrote Setting.ini before any connecting
    // starts.
    setHostDirectory(QString::fromUtf8(dir));
    // The clock starts before ScopedSession, so session creation counts towards connect.
    const auto t0 = std::chrono::steady_clock::now();
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    // A failed connect exits with 1; the parent then reads fewer than four numbers and drops that
    // sample.
    if (!ConnectDatabase(0))
        return 1;
    const double connect = bench::secondsSince(t0);
    UpgradeReportTables();
    const double upgrade = bench::secondsSince(t0);
    LoadSessionSettings();
    const double total = bench::secondsSince(t0);
    // Prints total first, then each phase as the difference of cumulative times; for example
    // cumulative 0.5, 1.5 and 2.0 ms print as 2.0, 0.5, 1.0 and 0.5.
    std::printf("%.6f %.6f %.6f %.6f\n", total, connect, upgrade - connect, total - upgrade);
    return 0;
}

// The headless command on the same report, output written to /dev/null.
double headlessRunSeconds(const QString &dir, bool utc)
{
    // `env -u TZ` removes TZ and `env TZ=UTC` sets it; tavireport is expected beside this
    // executable, and the wall time includes process start, with -1 for a nonzero exit.
    const std::string cmd = std::string(utc ? "env TZ=UTC " : "env -u TZ ") + "'" +
                            QCoreApplication::applicationDirPath().toStdString() +
                            "/tavireport' run 账单汇总 --app-dir '" + dir.toStdString() +
                            "' --format csv -o /dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0)
        return -1;
    return bench::secondsSince(t0);
}

void BM_ReportRun(benchmark::State &state)
{
    for (auto _ : state)
        runReport();
    // Reports the lookup count of the last iteration.
    state.counters["lookups"] = g_lookups;
}
BENCHMARK(BM_ReportRun)->Unit(benchmark::kMillisecond);

void BM_Sqlite3Shell(benchmark::State &state)
{
    // With UseManualTime, each iteration's time is the seconds the helper reports, not the loop's
    // own wall time.
    for (auto _ : state)
        state.SetIterationTime(shellSeconds());
}
BENCHMARK(BM_Sqlite3Shell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CApiFloor(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(floorSeconds());
}
BENCHMARK(BM_CApiFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // The child modes are checked before any data is created, so a child only reads the parent's
    // files.
    if (argc == 3 && std::strcmp(argv[1], "--first-call") == 0) {
        QCoreApplication app(argc, argv);
        return firstCallChild(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--memory-child") == 0) {
        QCoreApplication app(argc, argv);
        return memoryChild(argv[2], std::strcmp(argv[3], "trim") == 0);
    }
    g_rows = bench::takeRowCount(argc, argv, g_rows);
    QCoreApplication app(argc, argv);
    // QTemporaryDir removes the directory and its files when main returns.
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("pelto.mdb"));
    createData(g_path);
    // Setting.ini names the database relative to this directory, which is passed as the app dir to
    // the headless runs and first-call children.
    QFile ini(dir.filePath(QStringLiteral("Setting.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Db]\nAccDbName=pelto.mdb\n") < 0)
        return 1;
    ini.close();
    // Fills g_finalSql and g_lookups before BM_Sqlite3Shell and BM_CApiFloor replay the statement.
    runReport();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const bench::Paired runFloor = bench::paired(7, runReport, floorSeconds, true);
    const bench::Paired runShell = bench::paired(3, runReport, shellSeconds);
    // Run and floor come from the seven-pair comparison, shell from the three-pair one.
    const double run = runFloor.a, floor = runFloor.b, shell = runShell.b;
    std::vector<double> local, utc, tzRatios;
    for (int i = 0; i < 5; ++i) {
        local.push_back(headlessRunSeconds(dir.path(), false));
        utc.push_back(headlessRunSeconds(dir.path(), true));
        // Each ratio is taken from runs of the same round, before the vectors are sorted; index 2
        // at 410 and 411 is the median of the five.
        tzRatios.push_back(local.back() / utc.back());
    }
    std::sort(local.begin(), local.end());
    std::sort(utc.begin(), utc.end());
    std::sort(tzRatios.begin(), tzRatios.end());
    std::vector<double> first, connect, upgrade, settings;
    const std::string firstCallCommand =
        "'" + QCoreApplication::applicationDirPath().toStdString() +
        "/bench_report' --first-call '" + dir.path().toStdString() + "'";
    for (int i = 0; i < 7; ++i) {
        const std::string out = bench::commandOutput(firstCallCommand);
        double t = 0, c = 0, u = 0, st = 0;
        // Samples from children that fail or print fewer than four numbers are dropped.
        if (std::sscanf(out.c_str(), "%lf %lf %lf %lf", &t, &c, &u, &st) == 4) {
            first.push_back(t);
            connect.push_back(c);
            upgrade.push_back(u);
            settings.push_back(st);
        }
    }
    Tdm data;
    // The session connection serves statementTest and wholeFetch and stays open through the lookup
    // runs until 395.
    session().dm = &data;
    data.adoConn.openLocal(g_path);
    const bench::Paired tested = bench::paired(5, statementTest, statementTestFloor, true);
    const double whole = bench::medianOf(3, wholeFetch);
    const QString byId = QStringLiteral("select name from gk where id={1}");
    const bench::Paired lookups = bench::paired(
        3, [&] { distinctLookups(byId, true); }, lookupFloor, true);
    // The former way: each value's statement written out, prepared and run on its own.
    const double perValue = bench::medianOf(1, [] {
        // The id after `--` is only an SQL comment, so each statement's text differs while its
        // result does not, and batch is off.
        distinctLookups(QStringLiteral("select name from gk where id={1} --{1}"), false);
    });
    session().dm = nullptr;
    data.adoConn.close();
    const auto [memBefore, memKept] = memoryOfACall(false);
    const auto [memBefore2, memTrimmed] = memoryOfACall(true);

    // Takes a copy, sorts it and returns the middle element, or -1 when no sample survived.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };

    std::printf("\nreport over %s rows: run %.1f ms, C-API floor %.1f ms, sqlite3 shell %.1f ms\n",
                bench::rowsLabel(g_rows).c_str(), run * 1e3, floor * 1e3, shell * 1e3);
    std::printf("run / floor = %.2f  (target <= 1.40)\n", runFloor.ratio);
    std::printf("run / shell = %.2f\n", runShell.ratio);
    std::printf("lookup statements = %d  (target 50) %s\n", g_lookups,
                g_lookups == 50 ? "ok" : "MISSED");
    std::printf("headless run: TZ unset %.0f ms, TZ=UTC %.0f ms\n", local[2] * 1e3, utc[2] * 1e3);
    std::printf("run TZ unset / TZ=UTC = %.2f  (target <= 1.15)\n", tzRatios[2]);
    std::printf(
        "first call setup = %.2f ms  (target <= 3)  [connect %.2f, upgrade %.2f, settings "
        "%.2f ms]\n",
        median(first) * 1e3, median(connect) * 1e3, median(upgrade) * 1e3, median(settings) * 1e3);
    std::printf(
        "statement test over %s rows: %.2f ms, floor (count(*) + first %d rows) %.2f "
        "ms, whole result fetched %.1f ms\n",
        bench::rowsLabel(g_rows).c_str(), tested.a * 1e3, StatementTest::kPreviewRows,
        tested.b * 1e3, whole * 1e3);
    std::printf("statement test / floor = %.2f  (target <= 2.00)\n", tested.ratio);
    std::printf(
        "%dk distinct lookups: %.0f ms, prepared C loop %.0f ms, one statement per value "
        "%.0f ms\n",
        kDistinctLookups / 1000, lookups.a * 1e3, lookups.b * 1e3, perValue * 1e3);
    std::printf("lookups / prepared loop = %.2f  (target <= 3.00)\n", lookups.ratio);
    std::printf("memory after a call: before %.1f MB, after %.1f MB kept / %.1f MB given back\n",
                memBefore / 1e6, memKept / 1e6, memTrimmed / 1e6);
    // Each ratio compares figures from the same three children: trimmed with memBefore2, kept with
    // memBefore.
    std::printf("memory after / before = %.2f  (freed memory kept: %.2f)\n",
                memTrimmed / memBefore2, memKept / memBefore);
    return 0;
}

// The template report 营业日报单 of the demo over many rows: the processor time per row from the
// rows to the PDF at the largest row count a page may hold against that at 1,000 rows, by stage
// (filling the template, laying the page out for the preview, printing the PDF); the longest
// the window's thread is held up while that page is made beside it; and the peak memory of the
// preview of that many rows, walked from its first page to its last, against the preview of a
// page of a few rows.
#include "demo/DemoDatabase.h"
#include "runner/TemplateDocument.h"
#include "runner/TemplatePageMaker.h"
#include "runner/TemplatePreview.h"
#include "runner/TemplatePrintout.h"
#include "services/OpenQuery.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportTemplate.h"
#include "services/report/TemplateRows.h"
#include "ui/PrintPreviewPages.h"

#include "BenchSupport.h"

#include <sqlite3.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <random>

using namespace tavi;

namespace {

constexpr int kBaseRows = 1000;
constexpr int kFewRows = 10;
constexpr int kMostRows = 12000;
QString g_db;
QString g_dir;

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

// The daily report's result: an item, a count and an amount a row.
void createData(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "create table rb(id int, 项目 varchar(20), 笔数 int, 金额 money); begin;");
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "insert into rb values(?, ?, ?, ?)", -1, &ins, nullptr);
    std::mt19937 rng(7);
    for (int i = 0; i < kMostRows; ++i) {
        char item[32];
        std::snprintf(item, sizeof item, "客房%04d", int(rng() % 5000));
        sqlite3_bind_int(ins, 1, i + 1);
        sqlite3_bind_text(ins, 2, item, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, int(rng() % 100));
        sqlite3_bind_double(ins, 4, double(rng() % 10000000) / 100.0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "commit;");
    sqlite3_close(db);
}

QList<ReportColumn> columns()
{
    const char *defs[][2] = {{"项目", ""}, {"笔数", "0"}, {"金额", "#,##0.00"}};
    QList<ReportColumn> list;
    for (const auto &s : defs) {
        ReportColumn c;
        c.title = c.lowerTitle = c.field = QString::fromUtf8(s[0]);
        c.displayFormat = c.fieldFormat = QString::fromLatin1(s[1]);
        c.width = 80;
        if (!c.displayFormat.isEmpty())
            c.footer = ReportColumn::Footer::Sum;
        list << c;
    }
    return list;
}

// The first `rows` rows shown through the report's columns, in a session of their own.
struct OpenResult
{
    explicit OpenResult(int rows)
    {
        scoped->dm = &data;
        data.adoConn.openLocal(g_db);
        OpenQuery(
            result,
            QStringLiteral("select 项目, 笔数, 金额 from rb where id <= %1 order by id").arg(rows));
        model.setColumns(columns(), false);
    }
    ScopedSession scoped;
    Tdm data;
    db::Recordset result{&data.adoConn};
    ReportGridModel model{&result};
};

QString dailyTemplate()
{
    QString text;
    QString error;
    if (!ReportTemplate::read(ReportTemplate::folder(g_dir + QLatin1Char('/')),
                              QStringLiteral("营业日报单.html"), &text, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        std::exit(1);
    }
    return text;
}

QString render(const QString &text, const ReportGridModel &model)
{
    QString error;
    const QString page = ReportTemplate::render(
        text, model,
        {QStringLiteral("海景酒店"), QStringLiteral("营业日：2026-12-01"), QStringLiteral("王")},
        &error);
    if (page.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        std::exit(1);
    }
    return page;
}

// The processor seconds of each stage from `rows` rows to the PDF, as 保存为PDF makes it.
struct Stages
{
    double fill = 0, show = 0, print = 0;
    int pages = 0;
    double total() const { return fill + show + print; }
};

// Processor time of the thread: the work runs on it alone, and a shared machine's load comes
// and goes over runs of seconds.
Stages pdfOf(int rows, const QString &text)
{
    OpenResult open(rows);
    Stages s;
    double t0 = bench::threadCpuSeconds();
    const QString page = render(text, open.model);
    s.fill = bench::threadCpuSeconds() - t0;
    TemplatePreview preview;
    t0 = bench::threadCpuSeconds();
    preview.setHtml(page, g_dir);
    s.show = bench::threadCpuSeconds() - t0;
    s.pages = preview.view()->pageCount();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(g_dir).filePath(QStringLiteral("bench.pdf")));
    t0 = bench::threadCpuSeconds();
    preview.printTo(printer);
    s.print = bench::threadCpuSeconds() - t0;
    return s;
}

// The median of three runs, stage by stage.
Stages medianPdfOf(int rows, const QString &text)
{
    std::vector<Stages> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(pdfOf(rows, text));
    std::sort(runs.begin(), runs.end(),
              [](const Stages &a, const Stages &b) { return a.total() < b.total(); });
    return runs[1];
}

// Time per row at `rows` against at the base count, in paired rounds so that both sides share
// the machine's load of the moment; the round of the median ratio.
struct Round
{
    Stages base, most;
    double ratio = 0;
};

Round medianRound(int rows, const QString &text)
{
    std::vector<Round> rounds;
    for (int i = 0; i < 5; ++i) {
        Round r;
        r.base = medianPdfOf(kBaseRows, text);
        r.most = pdfOf(rows, text);
        r.ratio = (r.most.total() / rows) / (r.base.total() / kBaseRows);
        rounds.push_back(r);
    }
    std::sort(rounds.begin(), rounds.end(),
              [](const Round &a, const Round &b) { return a.ratio < b.ratio; });
    return rounds[rounds.size() / 2];
}

// The most rows whose page the preview takes.
int mostRows(const QString &text)
{
    int rows = kMostRows;
    for (; rows > kBaseRows; rows -= 100) {
        OpenResult open(rows);
        QString error;
        if (!ReportTemplate::render(text, open.model, {}, &error).isEmpty())
            break;
    }
    return rows;
}

// A page of `rows` rows made as the report window makes it: the rows copied on the window's
// thread, the rest on a worker beside it. The longest the window's thread went without taking
// its events (a timer asks every millisecond), the copy's share of that, and the whole time.
struct Blocked
{
    qint64 longestMs = 0;
    qint64 copyMs = 0;
    double seconds = 0;
    int pages = 0;
};

Blocked blockedWhileMaking(int rows, const QString &text)
{
    OpenResult open(rows);
    TemplatePreview preview;
    Blocked b;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        b.longestMs = std::max(b.longestMs, now - last);
        last = now;
    });
    TemplatePageMaker maker;
    QEventLoop loop;
    QObject::connect(&maker, &TemplatePageMaker::finished, &loop, [&] {
        if (auto page = maker.takePage()) {
            preview.showPage(std::move(page));
            b.pages = preview.view()->pageCount();
        }
        loop.quit();
    });
    QTimer::singleShot(1, &loop, [&] {
        QElapsedTimer copy;
        copy.start();
        TemplatePageMaker::Order order;
        order.templateText = text;
        order.rows = TemplateRows(open.model);
        order.variables = {QStringLiteral("海景酒店"), QString(), QString()};
        order.folder = g_dir;
        order.printer = preview.printerLayout();
        order.sourceDpi = TemplatePrintout::screenDpi();
        order.rows.take(open.model, order.rows.rowCount());
        maker.start(std::move(order));
        b.copyMs = copy.elapsed();
    });
    tick.start();
    loop.exec();
    b.seconds = double(clock.elapsed()) / 1e3;
    return b;
}

// In a fresh child: the preview of `rows` rows shown and walked from its first page to its
// last; prints the peak memory it added, in bytes, and its pages.
int previewChild(int argc, char **argv, int rows)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString text = dailyTemplate();
    OpenResult open(rows);
    const QString page = render(text, open.model);
    // Writing 5 to clear_refs starts the peak over from what the process holds now.
    if (std::FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const long long before = bench::statusKb("VmRSS:");
    TemplatePreview preview;
    preview.resize(1280, 800);
    preview.show();
    preview.setHtml(page, g_dir);
    const int pages = preview.view()->pageCount();
    for (int index : {0, 1, pages / 2, pages - 1}) {
        preview.view()->showPage(index);
        preview.grab();
    }
    const long long peak = bench::statusKb("VmHWM:");
    std::printf("%lld %d\n", (peak - before) * 1024, pages);
    return 0;
}

std::string childOutput(int rows)
{
    return bench::commandOutput("'/proc/" + std::to_string(getpid()) + "/exe' --preview-child '" +
                                g_db.toStdString() + "' '" + g_dir.toStdString() + "' " +
                                std::to_string(rows));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--preview-child") == 0) {
        g_db = QString::fromLocal8Bit(argv[2]);
        g_dir = QString::fromLocal8Bit(argv[3]);
        return previewChild(argc, argv, std::atoi(argv[4]));
    }
    QTemporaryDir dir;
    g_dir = dir.path();

    QString error;
    if (!DemoDatabase::create(g_dir, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    g_db = dir.filePath(QStringLiteral("rows.db"));
    createData(g_db);

    int rows = 0;
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString text = dailyTemplate();
        rows = mostRows(text);
        // The first run loads the fonts.
        pdfOf(kFewRows, text);
        const Round round = medianRound(rows, text);
        const Stages &base = round.base;
        const Stages &most = round.most;
        const auto perRow = [](double seconds, int n) { return seconds / n * 1e3; };
        std::printf(
            "template PDF of %d rows (%d pages): %.2f s = %.3f ms/row (fill %.3f, lay out "
            "%.3f, print %.3f)\n",
            kBaseRows, base.pages, base.total(), perRow(base.total(), kBaseRows),
            perRow(base.fill, kBaseRows), perRow(base.show, kBaseRows),
            perRow(base.print, kBaseRows));
        std::printf(
            "template PDF of %d rows (%d pages): %.2f s = %.3f ms/row (fill %.3f, lay out "
            "%.3f, print %.3f)\n",
            rows, most.pages, most.total(), perRow(most.total(), rows), perRow(most.fill, rows),
            perRow(most.show, rows), perRow(most.print, rows));
        std::printf(
            "time per row at %d / at %d = %.2f, median of 5 paired rounds  (target <= 1.30; fill "
            "%.2f, lay out %.2f, print %.2f)\n",
            rows, kBaseRows, round.ratio, perRow(most.fill, rows) / perRow(base.fill, kBaseRows),
            perRow(most.show, rows) / perRow(base.show, kBaseRows),
            perRow(most.print, rows) / perRow(base.print, kBaseRows));
    }

    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString text = dailyTemplate();
        blockedWhileMaking(kFewRows, text);
        std::vector<Blocked> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(blockedWhileMaking(rows, text));
        std::sort(runs.begin(), runs.end(),
                  [](const Blocked &a, const Blocked &b) { return a.longestMs < b.longestMs; });
        const Blocked &b = runs[1];
        std::printf(
            "template page of %d rows (%d pages) made beside the window in %.2f s: the window's "
            "thread blocked at most %lld ms (target <= 100; copying the rows %lld ms), median "
            "of 3\n",
            rows, b.pages, b.seconds, static_cast<long long>(b.longestMs),
            static_cast<long long>(b.copyMs));
    }

    long long fewBytes = 0, mostBytes = 0;
    int fewPages = 0, mostPages = 0;
    if (std::sscanf(childOutput(kFewRows).c_str(), "%lld %d", &fewBytes, &fewPages) != 2 ||
        std::sscanf(childOutput(rows).c_str(), "%lld %d", &mostBytes, &mostPages) != 2) {
        std::fprintf(stderr, "the preview child failed\n");
        return 1;
    }
    std::printf(
        "template preview peak memory added: %d rows (%d pages) %.1f MB, %d rows (%d "
        "page) %.1f MB: ratio %.2f\n",
        rows, mostPages, mostBytes / 1e6, kFewRows, fewPages, fewBytes / 1e6,
        double(mostBytes) / double(std::max(1LL, fewBytes)));
    return 0;
}

// The grid's outputs over a result of 100,000 rows × 10 columns (or the count given as the first
// argument): the Excel export against a bare libxlsxwriter loop writing the same cells from
// memory, in time and in peak memory; the printout of 10,000 rows to PDF with its pages per
// second and peak memory; and the preview of the whole result, its peak memory against the
// result's own size.
#include "services/OpenQuery.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/report/ReportExcelExport.h"
#include "services/report/ReportGridModel.h"
#include "ui/GridPrintLayout.h"
#include "ui/PrintPreviewPages.h"
#include "ui/PrintPreviewWindow.h"

#include "BenchSupport.h"

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <QApplication>
#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

using namespace tavi;

namespace {

// Row count of the generated table, replaced by the first argument's count in the parent. The
// child modes never read it: they work from whatever rows the database file already holds.
int g_rows = 100000;
// The printout selects rows with id at most this number; ids start at 1, so it prints the first
// 10,000 rows, or all of them when the table is smaller.
constexpr int kPdfRows = 10000;
// Path of the SQLite file that OpenResult opens. The parent sets it to a file in its temporary
// folder, and each child takes it from its second argument.
QString g_db;
// Folder for the workbooks and the PDF. Children get the parent's temporary folder as their third
// argument, so their files land in it too and are removed with it.
QString g_dir;

// Runs SQL text that may hold several statements. Any failure prints SQLite's message and ends the
// process with status 1, so the benchmark never goes on with a half-built table.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

// Builds table zd with ten columns and g_rows rows. The trailing begin in the create text puts
// every insert into one transaction, which the final commit closes. The fixed seed gives the same
// data on every run.
void createData(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db,
         "create table zd(id int, name varchar(20), phone varchar(20), je money, sl int, "
         "rq datetime, bz varchar(20), zk float, fh int, czy varchar(10)); begin;");
    // One prepared insert serves every row: after each step, sqlite3_reset makes it ready again,
    // and each row's binds overwrite the last row's.
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "insert into zd values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins,
                       nullptr);
    std::mt19937 rng(7);
    for (int i = 0; i < g_rows; ++i) {
        char rq[32], phone[16], name[16];
        // Day runs 1–28, so every month gives a valid date; hour is 0–23, minute is 0–59, and
        // seconds are always 00.
        std::snprintf(rq, sizeof rq, "2026-%02d-%02d %02d:%02d:00", int(rng() % 12) + 1,
                      int(rng() % 28) + 1, int(rng() % 24), int(rng() % 60));
        // Nine zero-padded digits follow the prefix, so the text is always 11 characters. For
        // example, a draw of 4521 gives 13000004521, which fits the 16-byte buffer.
        std::snprintf(phone, sizeof phone, "13%09u", unsigned(rng() % 1000000000));
        std::snprintf(name, sizeof name, "客人%d", int(rng() % 5000));
        sqlite3_bind_int(ins, 1, i + 1);
        // SQLITE_TRANSIENT makes SQLite copy these texts, because the stack buffers are rewritten
        // on the next row. The string literals below live for the whole program, so they are bound
        // with SQLITE_STATIC.
        sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, phone, -1, SQLITE_TRANSIENT);
        // Amounts go from 0.00 to 999.99 in steps of 0.01; zk below goes from 0.00 to 0.99, and fh
        // from 100 to 499.
        sqlite3_bind_double(ins, 4, double(rng() % 100000) / 100.0);
        sqlite3_bind_int(ins, 5, int(rng() % 10));
        sqlite3_bind_text(ins, 6, rq, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 7, "房费", -1, SQLITE_STATIC);
        sqlite3_bind_double(ins, 8, double(rng() % 100) / 100.0);
        sqlite3_bind_int(ins, 9, int(rng() % 400) + 100);
        sqlite3_bind_text(ins, 10, "admin", -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "commit;");
    sqlite3_close(db);
}

// The ten report columns over zd, in table order, each 80 wide, with the same text for title and
// lowerTitle and the same format for display and field. Only je gets a Sum footer. An empty format
// is what makes rawCells write a column's cells as text.
QList<ReportColumn> columns()
{
    // Each entry is title, field name and number format.
    const char *defs[][3] = {{"编号", "id", ""},    {"姓名", "name", ""},
                             {"电话", "phone", ""}, {"金额", "je", "#,##0.00"},
                             {"数量", "sl", "0"},   {"日期", "rq", "yyyy-mm-dd hh:nn"},
                             {"备注", "bz", ""},    {"折扣", "zk", "0.00"},
                             {"房号", "fh", "0"},   {"操作员", "czy", ""}};
    QList<ReportColumn> list;
    for (const auto &s : defs) {
        ReportColumn c;
        c.title = c.lowerTitle = QString::fromUtf8(s[0]);
        c.field = QString::fromLatin1(s[1]);
        c.displayFormat = c.fieldFormat = QString::fromLatin1(s[2]);
        c.width = 80;
        if (c.field == QLatin1String("je"))
            c.footer = ReportColumn::Footer::Sum;
        list << c;
    }
    return list;
}

// A cell as the bare loop gets it: already in memory, in the form libxlsxwriter takes.
struct RawCell
{
    bool number = false;
    double value = 0;
    std::string text;
};

// Reads every cell through the model once, row by row, into a flat vector. The cell at row r,
// column c sits at index r × columnCount + c, which is the order bareLoop walks.
std::vector<RawCell> rawCells(const ReportGridModel &model)
{
    std::vector<RawCell> cells;
    cells.reserve(size_t(model.rowCount()) * size_t(model.columnCount()));
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant v = model.cellValue(r, c);
            RawCell cell;
            // A cell is a number only when its column has a format and its value is not a string.
            // A column with no format, such as id, becomes text even when it holds numbers.
            if (!model.column(c).displayFormat.isEmpty() &&
                v.metaType().id() != QMetaType::QString) {
                cell.number = true;
                // A date-time becomes whole days since 1899-12-30, the spreadsheet serial day
                // zero, and its time of day is dropped; for example, 1900-01-01 gives 2.
                cell.value = v.metaType().id() == QMetaType::QDateTime
                                 ? double(QDate(1899, 12, 30).daysTo(v.toDateTime().date()))
                                 : v.toDouble();
            } else {
                cell.text = v.toString().toStdString();
            }
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}

// In constant-memory mode libxlsxwriter keeps only the current row, so rows must be written in
// increasing order: here the header is row 0, then data rows 1 to rows. There is one format per
// column: column 5 gets the date-time format and every other column gets #,##0.00.
void bareLoop(const std::vector<RawCell> &cells, int columns, const std::string &file)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    std::vector<lxw_format *> formats;
    for (int c = 0; c < columns; ++c) {
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, c == 5 ? "yyyy-mm-dd hh:mm" : "#,##0.00");
        formats.push_back(f);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 10, f);
        worksheet_write_string(ws, 0, lxw_col_t(c), "标题", nullptr);
    }
    size_t i = 0;
    // Integer division drops any partial row. With no cells, only the header row and the number
    // below it are written.
    const int rows = int(cells.size() / size_t(columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c, ++i) {
            if (cells[i].number)
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), cells[i].value,
                                       formats[size_t(c)]);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cells[i].text.c_str(),
                                       formats[size_t(c)]);
        }
    }
    // Writes one number a row below the data in column 3, the position of je in columns().
    worksheet_write_number(ws, lxw_row_t(rows + 1), 3, 1.0, formats[3]);
    workbook_close(wb);
}

// The result of the benchmark's table, shown through its columns, in a session of its own.
struct OpenResult
{
    // The constructor body runs after every member is built. It points the session's dm at data
    // before the connection opens and the query runs into result, then gives the model its
    // columns.
    explicit OpenResult(const QString &sql)
    {
        scoped->dm = &data;
        data.adoConn.openLocal(g_db);
        OpenQuery(result, sql);
        model.setColumns(columns(), false);
    }
    // Declaration order is construction order: result needs data's connection, and model needs
    // result. Destruction runs in reverse, so the model goes before its recordset.
    ScopedSession scoped;
    Tdm data;
    db::Recordset result{&data.adoConn};
    ReportGridModel model{&result};
};

// In a fresh child: the printout of the first 10,000 rows; prints seconds, pages and the peak
// memory the printout added, in bytes.
int pdfChild(int argc, char **argv)
{
    // Set before QApplication is built, because the platform is chosen when it is constructed;
    // this lets the child run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OpenResult open(QStringLiteral("select * from zd where id <= %1 order by id").arg(kPdfRows));
    ReportGridModel &model = open.model;
    // Baseline taken after the result is loaded, so only what the layout and painting add is
    // counted. VmHWM is the process's resident high-water mark; both readings are in kB, hence the
    // × 1024 to get bytes.
    const long long before = bench::statusKb("VmRSS:");
    GridPrintLayout layout(model, {QStringLiteral("海景酒店账单"), QString(), QStringLiteral("王"),
                                   QDateTime::currentDateTime()});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(g_dir).filePath(QStringLiteral("bench.pdf")));
    printer.setPageOrientation(layout.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Only paint is timed, not building the layout.
    const auto t0 = std::chrono::steady_clock::now();
    const int pages = layout.paint(printer);
    const double seconds = bench::secondsSince(t0);
    const long long peak = bench::statusKb("VmHWM:");
    // One line, "seconds pages bytes", in the order main's sscanf reads it.
    std::printf("%.6f %d %lld\n", seconds, pages, (peak - before) * 1024);
    return 0;
}

// In a fresh child: the preview of the whole result, walked from its first page to its last;
// prints the result's own memory and the peak memory the preview added, in bytes, and the pages.
int previewChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Resident memory before anything is opened; loaded minus this is the result's own size.
    const long long empty = bench::statusKb("VmRSS:");
    OpenResult open(QStringLiteral("select * from zd order by id"));
    ReportGridModel &model = open.model;
    const long long loaded = bench::statusKb("VmRSS:");
    auto layout = std::make_shared<GridPrintLayout>(
        model, GridPrintLayout::Texts{QStringLiteral("海景酒店账单"), QString(),
                                      QStringLiteral("王"), QDateTime::currentDateTime()});
    UiPlatform::PrintJob job;
    job.title = QStringLiteral("账单");
    job.landscape = layout->landscape();
    job.pages = layout;
    QPrinter printer;
    QPageLayout paper = printer.pageLayout();
    paper.setOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    PrintPreviewWindow window(job, paper);
    window.resize(1280, 800);
    window.show();
    const int pages = window.pages()->pageCount();
    // Shows the first, second, middle and last page, for example 0, 1, 50 and 99 of 100. grab
    // renders the window each time, so those pages are actually painted.
    for (int page : {0, 1, pages / 2, pages - 1}) {
        window.pages()->showPage(page);
        window.grab();
    }
    const long long peak = bench::statusKb("VmHWM:");
    // "resultBytes previewBytes pages", the order main reads.
    std::printf("%lld %lld %d\n", (loaded - empty) * 1024, (peak - loaded) * 1024, pages);
    return 0;
}

// In a fresh child: the workbook of the whole result, ours or the bare loop's; prints the peak
// memory the writing added, in bytes.
int excelChild(const char *which)
{
    // The result is opened and the bare loop's cells are built before the peak is reset, so both
    // count toward the baseline rather than the measurement.
    OpenResult open(QStringLiteral("select * from zd order by id"));
    ReportGridModel &model = open.model;
    const bool ours = std::strcmp(which, "ours") == 0;
    // The bare loop's cells are its input, as the result set is ours: neither counts.
    const std::vector<RawCell> cells = ours ? std::vector<RawCell>() : rawCells(model);
    // Writing 5 to clear_refs starts the peak over from what the process holds now.
    std::FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    // If clear_refs cannot be opened, the reset is skipped and the peak also holds everything
    // since the process started.
    if (refs) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const long long before = bench::statusKb("VmRSS:");
    if (ours)
        ReportExcelExport(model).writeGrid(QDir(g_dir).filePath(QStringLiteral("child.xlsx")));
    else
        bareLoop(cells, 10, QDir(g_dir).filePath(QStringLiteral("child-bare.xlsx")).toStdString());
    const long long peak = bench::statusKb("VmHWM:");
    std::printf("%lld\n", (peak - before) * 1024);
    return 0;
}

// What a fresh child of this program in `mode` prints.
std::string childOutput(const char *mode)
{
    // Runs this same executable again through /proc/<pid>/exe, with the mode, database path and
    // folder as three arguments, each path in single quotes for the shell. It returns everything
    // the child writes to stdout, or an empty string when popen fails.
    std::string out;
    const std::string cmd = "'/proc/" + std::to_string(getpid()) + "/exe' " + mode + " '" +
                            g_db.toStdString() + "' '" + g_dir.toStdString() + "'";
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    // Child modes are checked before anything else, so a child never rebuilds the database. The
    // argument counts must match what childOutput and childNumber pass: four for pdf and preview,
    // five for excel.
    if (argc == 4 && std::strcmp(argv[1], "--pdf-child") == 0) {
        g_db = QString::fromLocal8Bit(argv[2]);
        g_dir = QString::fromLocal8Bit(argv[3]);
        return pdfChild(argc, argv);
    }
    if (argc == 4 && std::strcmp(argv[1], "--preview-child") == 0) {
        g_db = QString::fromLocal8Bit(argv[2]);
        g_dir = QString::fromLocal8Bit(argv[3]);
        return previewChild(argc, argv);
    }
    if (argc == 5 && std::strcmp(argv[1], "--excel-child") == 0) {
        g_db = QString::fromLocal8Bit(argv[2]);
        g_dir = QString::fromLocal8Bit(argv[3]);
        // The excel child draws nothing, so a core application is enough.
        QCoreApplication app(argc, argv);
        return excelChild(argv[4]);
    }
    g_rows = bench::takeRowCount(argc, argv, g_rows);
    QTemporaryDir dir;
    g_dir = dir.path();
    // The database sits in the temporary folder and is removed with it when main returns.
    g_db = dir.filePath(QStringLiteral("pelto.mdb"));
    createData(g_db);
    {
        // This block's application, session, connection and result are destroyed at its end,
        // before any child starts, so none of them are alive while the children run.
        QCoreApplication app(argc, argv);
        ScopedSession scoped;
        Tdm data;
        scoped->dm = &data;
        data.adoConn.openLocal(g_db);
        db::Recordset result(&data.adoConn);
        OpenQuery(result, QStringLiteral("select * from zd order by id"));
        ReportGridModel model(&result);
        model.setColumns(columns(), false);
        // Cells are gathered outside the timed lambdas, so the bare loop's time is only writing.
        const std::vector<RawCell> cells = rawCells(model);
        const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
        const std::string bare = dir.filePath(QStringLiteral("bare.xlsx")).toStdString();
        ReportExcelExport excel(model);
        const bench::Paired p = bench::paired(
            3, [&] { excel.writeGrid(ours); }, [&] { bareLoop(cells, 10, bare); });
        std::printf(
            "excel export of %s rows x 10 columns: export %.0f ms, bare libxlsxwriter "
            "loop %.0f ms\n",
            bench::rowsLabel(g_rows).c_str(), p.a * 1e3, p.b * 1e3);
        std::printf("export / bare loop = %.2f  (target <= 1.20)\n", p.ratio);
    }
    const std::string db = g_db.toStdString();
    const std::string folder = g_dir.toStdString();
    // Each writer runs in its own fresh process, so one writer's peak cannot raise the other's
    // high-water mark.
    const double oursBytes = bench::childNumber({"--excel-child", db, folder, "ours"});
    const double bareBytes = bench::childNumber({"--excel-child", db, folder, "bare"});
    std::printf(
        "excel export peak memory %.1f MB, bare loop %.1f MB: ratio %.2f  (target <= "
        "3.00)\n",
        oursBytes / 1e6, bareBytes / 1e6, oursBytes / std::max(1.0, bareBytes));

    std::string out = childOutput("--pdf-child");
    double seconds = 0;
    int pages = 0;
    long long peak = 0;
    // All three fields must parse. Otherwise the child's text is shown and main exits with 1; for
    // example, an empty output fails here.
    if (std::sscanf(out.c_str(), "%lf %d %lld", &seconds, &pages, &peak) != 3) {
        std::fprintf(stderr, "the printout child failed: %s\n", out.c_str());
        return 1;
    }
    std::printf(
        "printout of %d rows: %d pages in %.2f s = %.0f pages/s, peak memory added %.1f MB\n",
        kPdfRows, pages, seconds, pages / seconds, peak / 1e6);

    out = childOutput("--preview-child");
    long long resultBytes = 0;
    long long previewBytes = 0;
    // Same check for the preview child's three numbers; pages is reused for its page count.
    if (std::sscanf(out.c_str(), "%lld %lld %d", &resultBytes, &previewBytes, &pages) != 3) {
        std::fprintf(stderr, "the preview child failed: %s\n", out.c_str());
        return 1;
    }
    std::printf(
        "preview of %s rows (%d pages, first to last): result %.1f MB, preview added "
        "%.1f MB: ratio %.2f  (target <= 1.50)\n",
        bench::rowsLabel(g_rows).c_str(), pages, resultBytes / 1e6, previewBytes / 1e6,
        double(previewBytes) / double(std::max(1LL, resultBytes)));
    return 0;
}

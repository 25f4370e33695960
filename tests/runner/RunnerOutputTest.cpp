/*
 * Drives the report runner window and the template preview through GoogleTest, then checks what
 * they put on paper and into files by reading those files back: PDF pages through the pdfinfo,
 * pdftotext and pdftoppm tools, and workbooks through test::XlsxSheet and unzip. The fixture
 * builds on test::DemoRunner, whose scripted `ui` is told which save dialog, question, message,
 * printer or modal dialog a step should meet before the step runs, and is checked with verify()
 * after it. Helpers turn a print job into a PDF, fire a window's shortcuts, click its buttons by
 * object name and set up reports of chosen column widths over a scratch table. A parameterized
 * suite then compares, paper by paper, the pages the template printout paints with the pages Qt's
 * own printing gives.
 */
#include "DemoRunner.h"
#include "services/report/ExportFileName.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "support/XlsxSheet.h"

#include "runner/ReportChartPane.h"
#include "runner/TemplateDesignFrm.h"
#include "runner/TemplateDocument.h"
#include "runner/TemplatePageMaker.h"
#include "runner/TemplatePreview.h"
#include "runner/TemplatePrintout.h"
#include "services/PagedPrintout.h"
#include "ui/GridPrintLayout.h"
#include "ui/PrintPreviewPages.h"
#include "ui/ReportGridView.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <atomic>
#include <set>

using namespace tavi;
using OpenChoice = UiPlatform::OpenChoice;

namespace {

// Runs a command-line program with the given arguments and waits for it with QProcess's default
// limit of thirty seconds. It returns what the program wrote to standard output, decoded as UTF-8.
// Standard error and the exit code are not read, so a program that cannot start yields an empty
// string.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line. When that line is missing, the empty capture
// converts to 0, so a file that was never written counts as zero pages.
int pagesOf(const QString &pdf)
{
    const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// Page `n` (1 = first) of a PDF as text, laid out as on the paper.
QString pdfPage(const QString &pdf, int n)
{
    // Setting both -f and -l to n limits the output to that one page. -layout keeps the columns'
    // spacing as on paper, and "-" sends the text to standard output for tool() to collect.
    return tool(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(n),
                 QStringLiteral("-l"), QString::number(n), pdf, QStringLiteral("-")});
}

// Fixture for the runner's outputs. `out` is a temporary folder that the tests' PDFs and workbooks
// are written into. `tableMade` remembers whether widthReport has already created its table during
// this test.
class RunnerOutputTest : public test::DemoRunner
{
protected:
    // Finds the button by object name, fails when it is missing and reports when it is disabled,
    // then clicks it. A TfrmReportShow is passed to settle() before returning; any other widget
    // returns right after the click. ASSERT_NE leaves only this helper, so the caller goes on
    // after a missing button.
    static void click(const QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->isEnabled()) << name;
        b->click();
        if (const auto *runner = qobject_cast<const TfrmReportShow *>(&w))
            settle(*runner);
    }
    // SHA-256 of the whole file, used to prove that a file was left byte for byte as it was. A
    // file that cannot be opened fails the check and hashes as empty content.
    static QByteArray hashOf(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Fires the shortcut by emitting activated() directly, so neither keyboard focus nor a key
    // event is involved. Only the first shortcut with that key sequence is used, and a key that
    // has none fails the test.
    static void press(TfrmReportShow &w, Qt::Key key)
    {
        for (QShortcut *s : w.findChildren<QShortcut *>()) {
            if (s->key() == QKeySequence(key)) {
                Q_EMIT s->activated();
                return;
            }
        }
        ADD_FAILURE() << "no shortcut for key " << key;
    }
    // Whether a find's mark shows in a picture of the screen.
    static bool hasMark(const QImage &shown)
    {
        // Converts first so that each pixel reads as a 32-bit QRgb, whatever format the grab or
        // the PNG came in. It then looks for a strongly yellow pixel (red above 230, green above
        // 210, blue below 60); a single such pixel is enough.
        const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                if (qRed(line[x]) > 230 && qGreen(line[x]) > 210 && qBlue(line[x]) < 60)
                    return true;
            }
        }
        return false;
    }

    // A printout as the printer would get it, written to a PDF file.
    struct Printout
    {
        // Path of the PDF; page(n) reads its page n, counting from 1.
        QString file;
        // Read with pdfinfo; 0 when the file is missing.
        int pages = 0;
        // Set by render() when pdfinfo reports a page wider than it is tall; printed() leaves it
        // false.
        bool landscape = false;

        QString page(int n) const { return pdfPage(file, n); }
    };
    // Paints the job into out/name at high resolution, in the orientation the job asks for, then
    // measures the result with pdfinfo. Orientation is judged by the page size the PDF actually
    // got, so a job that sets its own layout is still judged by what it wrote. For example, an A4
    // landscape page reads as about 842 x 595 points, width first, and so counts as landscape.
    Printout render(const UiPlatform::PrintJob &job, const QString &name)
    {
        Printout p{out.filePath(name)};
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(p.file);
        printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        job.paint(printer);
        const QString info = tool(QStringLiteral("pdfinfo"), {p.file});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        p.pages = pagesOf(p.file);
        p.landscape = size.captured(1).toDouble() > size.captured(2).toDouble();
        return p;
    }
    // What the last printer opened received.
    Printout printed() const
    {
        // The file `ui` recorded for the last printer a step opened. Its page count is read from
        // the file, and landscape stays false.
        Printout p{ui.lastPrintout()};
        p.pages = pagesOf(p.file);
        return p;
    }
    // Presses a key of the window and renders what it sends to the preview.
    Printout previewOf(TfrmReportShow &w, const QString &name)
    {
        Printout p;
        // Runs when the window hands its job to the preview. The job is rendered to a PDF for the
        // test to read. Its pages object, laid out on a printer of the same orientation, must then
        // give the same count, so the preview pages exactly as the printer does.
        ui.expectPreview([&](const UiPlatform::PrintJob &job) {
            p = render(job, name);
            // The preview paints the same pages one at a time.
            ASSERT_TRUE(job.pages);
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageOrientation(job.landscape ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait);
            EXPECT_EQ(job.pages->layOut(printer.pageLayout()), p.pages);
        });
        // F9 is the window's preview shortcut; verify() then checks that the preview expectation
        // above was met.
        press(w, Qt::Key_F9);
        ui.verify();
        return p;
    }
    // The workbook 导出Excel writes into a file of that name, read back.
    test::XlsxSheet exported(TfrmReportShow &w, const QString &name)
    {
        const QString book = out.filePath(name);
        // The save dialog answers with `book`, and the offer to open must name that same path.
        // OpenChoice::None declines the offer, so nothing is opened. ToolButton10 is the workbook
        // export button.
        ui.expectSaveFile(book).expectOfferToOpen(QStringLiteral("数据已输出至") + book,
                                                  OpenChoice::None);
        click(w, "ToolButton10");
        ui.verify();
        test::XlsxSheet sheet;
        EXPECT_TRUE(sheet.read(book)) << book.toStdString();
        return sheet;
    }
    // A report over a table of `rows` rows with columns of the given widths.
    int widthReport(const QString &title, const QList<int> &widths, int rows,
                    const QString &flags = QString())
    {
        // The table is created only on the first call in a test; later calls empty it and fill it
        // again.
        if (!tableMade)
            data.adoConn.execute(
                QStringLiteral("create table 宽表(id int, a varchar(20), "
                               "b varchar(20), c float)"));
        tableMade = true;
        data.adoConn.execute(QStringLiteral("delete from 宽表"));
        // Row i holds a = 甲i, b = 乙 and c = 1.5 × i, so column c's total is easy to work out: 3
        // rows sum to 9.00, and 120 rows sum to 1.5 × 7260 = 10890.00.
        for (int i = 1; i <= rows; ++i)
            data.adoConn.execute(QStringLiteral("insert into 宽表 values(?, ?, ?, ?)"),
                                 {i, QStringLiteral("甲%1").arg(i), QStringLiteral("乙"), i * 1.5});
        QStringList fields{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // The report gets as many of the fields a, b and c as `widths` has entries, in that order.
        // `flags` is passed to addReport as it stands.
        const int id = addReport(title, 0, QStringLiteral("select * from 宽表 order by id"), {},
                                 fields.mid(0, widths.size()), flags);
        // Each field's width comes from `widths` and its title is set to 上层|列N. The tests find
        // both 上层 and 列N on each printed page, so the | splits the title into two levels.
        for (qsizetype i = 0; i < widths.size(); ++i)
            data.adoConn.execute(
                QStringLiteral("update ReportField set Width = ?, Title = ? where ReportID = ? and "
                               "Field = ?"),
                {widths[i], QStringLiteral("上层|列%1").arg(i + 1), id, fields[i]});
        // Field c gets a total under its column, formatted with two decimals; the printed totals
        // such as 10890.00 come from here.
        data.adoConn.execute(
            QStringLiteral("update ReportField set HJFlag = -1, FieldFormat = '0.00' where "
                           "ReportID = ? and Field = 'c'"),
            {id});
        return id;
    }

    QTemporaryDir out;
    bool tableMade = false;
};

TEST_F(RunnerOutputTest, ExcelExportAsksBeforeReplacingAndSaysWhereTheDataWent)
{
    auto w = open(QStringLiteral("客人住宿明细"));
    ASSERT_GT(w->gridModel()->rowCount(), 1);
    // The cursor is moved to the second record before exporting, so the check at the end can show
    // that the export leaves the result set's position alone.
    w->resultSet().setPosition(1);
    const QString file = out.filePath(QStringLiteral("住宿"));

    // A name without extension gets ".xlsx".
    ui.expectSaveFile(file).expectOfferToOpen(
        QStringLiteral("数据已输出至") + file + QStringLiteral(".xlsx"), OpenChoice::None);
    // The typed name has no extension, and the offer to open names it with .xlsx added.
    // OpenChoice::None declines the offer, so ui.opened() stays empty.
    click(*w, "ToolButton10");
    ui.verify();
    EXPECT_EQ(ui.lastFilter(), QStringLiteral("Excel文件(*.xlsx)"));
    test::XlsxSheet sheet;
    ASSERT_TRUE(sheet.read(file + QStringLiteral(".xlsx")));
    // The page's title and condition above the grid's titles.
    EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("客人住宿明细"));
    EXPECT_TRUE(sheet.text(QStringLiteral("A2")).contains(QStringLiteral("入住日期")));
    EXPECT_EQ(sheet.text(QStringLiteral("E3")), QStringLiteral("住宿日期"));
    EXPECT_EQ(sheet.text(QStringLiteral("E4")), QStringLiteral("入住"));
    // Row 1 holds the title, row 2 the condition, and rows 3 and 4 the two title levels, so the
    // data run from row 5 to row rowCount + 4. A last row of rowCount + 5 means one more row
    // follows the data.
    EXPECT_EQ(sheet.lastRow(), w->gridModel()->rowCount() + 5);
    EXPECT_TRUE(ui.opened().isEmpty());
    EXPECT_EQ(w->resultSet().position(), 1);

    // Answered No, the file stays as it was.
    const QByteArray before = hashOf(file + QStringLiteral(".xlsx"));
    // The file now exists, so the save is followed by the replace question. Answering false must
    // leave the file's hash unchanged.
    ui.expectSaveFile(file + QStringLiteral(".xlsx"))
        .expectQuestion(QStringLiteral("文件已存在，您需要覆盖该文件吗？"), false);
    click(*w, "ToolButton10");
    ui.verify();
    EXPECT_EQ(hashOf(file + QStringLiteral(".xlsx")), before);

    // Cancelled: nothing at all.
    ui.expectSaveFile(QString());
    // An empty answer from the save dialog is a cancel, so no question, message or offer is
    // expected after it.
    click(*w, "ToolButton10");
    ui.verify();

    // A workbook that cannot be put in place: the message, and no file left behind.
    const QString taken = out.filePath(QStringLiteral("taken.xlsx"));
    // A folder named taken.xlsx occupies the file's place, so the workbook cannot be written there
    // even after the replace question is answered yes.
    ASSERT_TRUE(QDir().mkdir(taken));
    ui.expectSaveFile(taken)
        .expectQuestion(QStringLiteral("文件已存在"), true)
        .expectMessage(QStringLiteral("信息导出失败!"));
    click(*w, "ToolButton10");
    ui.verify();
    // Hidden files are listed too, so a dot-named leftover from the failed write would also show
    // up. The only file present is the workbook written first.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("住宿.xlsx")});
}

TEST_F(RunnerOutputTest, ExcelSaveDialogProposesTheDatedNameWhereTheLastExportWentAndOffersToOpen)
{
    // forget() is called here and again at the end of the test, bracketing the remembered export
    // place this test relies on.
    ExportFileName::forget();
    // The clock is fixed, so the proposed name carries 20240310: the report's title, an
    // underscore, the date as yyyyMMdd and .xlsx.
    ScopedClock today(QDateTime(QDate(2024, 3, 10), QTime(14, 5)));
    auto w = open(QStringLiteral("客人住宿明细"));
    ui.expectSaveFile(QString());
    click(*w, "ToolButton10");
    ui.verify();
    EXPECT_EQ(ui.lastProposal(), QStringLiteral("客人住宿明细_20240310.xlsx"));

    // A name typed as ".xls" is written as ".xlsx"; the folder is offered to open.
    const QString typed = out.filePath(QStringLiteral("住宿.xls"));
    const QString written = out.filePath(QStringLiteral("住宿.xlsx"));
    ui.expectSaveFile(typed).expectOfferToOpen(QStringLiteral("数据已输出至") + written,
                                               OpenChoice::Folder);
    click(*w, "ToolButton10");
    ui.verify();
    // Only the .xlsx name exists afterwards; the typed .xls name was replaced, not written beside
    // it.
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_TRUE(QFileInfo::exists(written));
    // OpenChoice::Folder opens the folder that holds the workbook rather than the workbook itself.
    EXPECT_EQ(ui.opened(), QStringList{QFileInfo(written).absolutePath()});

    // The next export starts there; the question asks about the name that would be replaced.
    const QFileInfo old(written);
    // The dialog again answers with the .xls name, but the replace question concerns `written`,
    // the .xlsx file that already exists. Once that is accepted, the offer opens the file itself
    // with OpenChoice::File.
    ui.expectSaveFile(typed)
        .expectQuestion(QStringLiteral("文件已存在"), true)
        .expectOfferToOpen(written, OpenChoice::File);
    click(*w, "ToolButton10");
    ui.verify();
    // This time the proposal is a full path inside `out`, the folder the last export went to, with
    // the same dated name.
    EXPECT_EQ(ui.lastProposal(), out.filePath(QStringLiteral("客人住宿明细_20240310.xlsx")));
    EXPECT_EQ(ui.opened().last(), written);
    ExportFileName::forget();
}

TEST_F(RunnerOutputTest, PrintoutHeaderFooterPagesAndTotals)
{
    session().SysInfo.OfficeName = QStringLiteral("海景酒店");
    session().SysInfo.UserName = QStringLiteral("王");
    ScopedClock printing(QDateTime(QDate(2024, 3, 10), QTime(14, 5)));
    // Three columns of 200 + 200 + 265 = 665 pixels stay portrait (see the orientation test), and
    // 120 rows need at least three pages. ",1" is passed through as the report's flags.
    auto w = open(widthReport(QStringLiteral("长表"), {200, 200, 265}, 120, QStringLiteral(",1")));
    ASSERT_EQ(w->gridModel()->rowCount(), 120);
    const Printout p = previewOf(*w, QStringLiteral("long.pdf"));
    EXPECT_FALSE(p.landscape);
    ASSERT_GE(p.pages, 3);
    for (int n = 1; n <= p.pages; ++n) {
        const QString page = p.page(n);
        // The office name and the report title are printed together, as 海景酒店长表.
        EXPECT_TRUE(page.contains(QStringLiteral("海景酒店长表"))) << n;
        // The text tool shows runs of blanks as one.
        EXPECT_TRUE(page.contains(
            QRegularExpression(QStringLiteral("制表人：王 +制表时间：2024-03-10 14:05"))))
            << n;
        EXPECT_TRUE(
            page.contains(QRegularExpression(QStringLiteral("第%1页 +共%2页").arg(n).arg(p.pages))))
            << n;
        // Both title levels on every page.
        EXPECT_TRUE(page.contains(QStringLiteral("上层"))) << n;
        EXPECT_TRUE(page.contains(QStringLiteral("列3"))) << n;
        // The totals (120 rows of 1.5 × i) only on the last.
        EXPECT_EQ(page.contains(QStringLiteral("10890.00")), n == p.pages) << n;
    }
    // pageText puts blanks between its two parts; the printed pages are matched with " +" because
    // pdftotext may show them as fewer.
    EXPECT_EQ(GridPrintLayout::pageText(2, 5), QStringLiteral("第2页   共5页"));
    // No row is cut or lost: every row shows exactly once.
    QString all;
    for (int n = 1; n <= p.pages; ++n)
        all += p.page(n);
    // The trailing \s keeps 甲1 from matching 甲10 or 甲12, so each count is of one row only. The
    // first, a middle, the next-to-last and the last row are checked.
    for (int i : {1, 60, 119, 120})
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("甲%1\\s").arg(i))), 1) << i;
}

// Paper has no tool-tips: a long title wraps, a total wider than its column prints whole, a long
// condition wraps and a long operator's name leaves the page number alone.
TEST_F(RunnerOutputTest, NothingOnPaperIsCutWithAnEllipsis)
{
    session().SysInfo.OfficeName = QStringLiteral("海景酒店");
    // A long operator name: 前台收银员 followed by twelve copies of one character. It is long enough to
    // crowd the page number printed on the same line.
    session().SysInfo.UserName = QStringLiteral("前台收银员") + QString(12, QChar(0x738B));
    auto w = open(widthReport(QStringLiteral("窄列"), {60, 60, 46}, 200));
    // The update has no ReportID filter, so it retitles field a in every report that has one. The
    // report is then opened again so that the window reads the new title.
    data.adoConn.execute(QStringLiteral("update ReportField set Title = ? where Field = 'a'"),
                         {QStringLiteral("客人姓名及证件号码")});
    w = open(reportId(QStringLiteral("窄列")));
    // 200 rows of 1.5 × i add up to 1.5 × 20100 = 30150.00, which is wider than the 46-pixel
    // column it sits under.
    ASSERT_EQ(w->gridModel()->footerText(2), QStringLiteral("30150.00"));
    const Printout p = previewOf(*w, QStringLiteral("narrow.pdf"));
    QString all;
    for (int n = 1; n <= p.pages; ++n)
        all += p.page(n);
    EXPECT_FALSE(all.contains(QStringLiteral("…"))) << all.left(400).toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("30150.00"))) << "the total prints whole";
    // Blanks and line breaks are removed, so a title wrapped over two lines still reads as one run
    // of text.
    const QString flat = QString(all).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &piece : {QStringLiteral("客人"), QStringLiteral("证件")})
        EXPECT_TRUE(flat.contains(piece)) << piece.toStdString();
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("第1页 +共%1页").arg(p.pages))))
        << "the page number is not overprinted";
}

// A grid a little wider than the paper shrinks onto it; one that would shrink below 7 pt goes on
// over pages across instead, its first column repeated and every page counted.
TEST_F(RunnerOutputTest, OrientationTurnsAt666PixelsAndAWideGridContinuesAcrossPages)
{
    // 665 pixels of columns stay portrait and 666 turn landscape. Three rows are enough, since
    // only the orientation is checked.
    auto narrow = open(widthReport(QStringLiteral("窄表"), {200, 200, 265}, 3));
    EXPECT_FALSE(previewOf(*narrow, QStringLiteral("665.pdf")).landscape);
    auto wide = open(widthReport(QStringLiteral("宽表665"), {200, 200, 266}, 3));
    EXPECT_TRUE(previewOf(*wide, QStringLiteral("666.pdf")).landscape);

    // 400 + 400 + 300 = 1100 pixels still fit on one page once shrunk, and all three titles show
    // on it.
    auto shrunk = open(widthReport(QStringLiteral("较宽表"), {400, 400, 300}, 3));
    const Printout one = previewOf(*shrunk, QStringLiteral("shrunk.pdf"));
    EXPECT_EQ(one.pages, 1);
    EXPECT_TRUE(one.page(1).contains(QStringLiteral("列3")));

    // 2400 pixels would have to shrink too far, so the columns continue across two pages: columns
    // 1 and 2 on the first, and column 1 again with column 3 on the second.
    auto huge = open(widthReport(QStringLiteral("特宽表"), {900, 900, 600}, 3));
    const Printout p = previewOf(*huge, QStringLiteral("huge.pdf"));
    ASSERT_EQ(p.pages, 2);
    const QString first = p.page(1);
    const QString second = p.page(2);
    EXPECT_TRUE(first.contains(QStringLiteral("列2")) && !first.contains(QStringLiteral("列3")));
    EXPECT_TRUE(second.contains(QStringLiteral("列3")) && !second.contains(QStringLiteral("列2")));
    for (const QString &page : {first, second}) {
        EXPECT_TRUE(page.contains(QStringLiteral("列1"))) << "the first column on every page";
        EXPECT_TRUE(page.contains(QStringLiteral("甲3")));
        EXPECT_TRUE(page.contains(QStringLiteral("特宽表")));
    }
    // Row 3 holds c = 1.5 × 3 = 4.50, and the total of three rows is 1.5 + 3 + 4.5 = 9.00; both
    // belong on the page that has column 3.
    EXPECT_TRUE(second.contains(QStringLiteral("4.50"))) << "every column prints whole";
    EXPECT_TRUE(second.contains(QStringLiteral("9.00"))) << "the total under its column";
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("第1页 +共2页"))));
    EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("第2页 +共2页"))));
}

TEST_F(RunnerOutputTest, PrintingNeedsAPrinterAndGoesToItWithoutADialog)
{
    auto w = open(QStringLiteral("客人住宿明细"));
    // With no printers at all, F8 gives the 请先安装打印机！ message instead of printing.
    ui.setPrinters({});
    ui.expectMessage(QStringLiteral("请先安装打印机！"));
    press(*w, Qt::Key_F8);
    ui.verify();

    // A selection list offers no output: its F8 and F9 ask and show nothing.
    ui.setPrinters({QStringLiteral("前台")});
    // No expectation is registered for these presses, so the selection list is expected to ask and
    // show nothing for either key.
    auto list = open(QStringLiteral("客人选择"));
    press(*list, Qt::Key_F8);
    press(*list, Qt::Key_F9);
    list->reject();

    // With a printer present, F8 opens it and prints without a dialog. printed() reads back what
    // the printer got, including the window's title on page 1.
    ui.expectPrinter();
    press(*w, Qt::Key_F8);
    settle(*w);
    ui.verify();
    EXPECT_GE(printed().pages, 1);
    EXPECT_TRUE(printed().page(1).contains(w->windowTitle()));
}

// 导出PDF writes what 打印F8 prints, under the name typed with ".pdf" added, and replaces a file
// only when asked.
TEST_F(RunnerOutputTest, ThePdfButtonWritesThePrintout)
{
    session().SysInfo.OfficeName = QStringLiteral("海景酒店");
    auto w = open(QStringLiteral("客人住宿明细"));
    const QString typed = out.filePath(QStringLiteral("住宿"));
    const QString file = typed + QStringLiteral(".pdf");
    // The typed name has no extension; the message names the file with .pdf added.
    ui.expectSaveFile(typed).expectMessage(QStringLiteral("数据已输出至") + file);
    click(*w, "ToolButton11");
    ui.verify();
    Printout p{file};
    const QString first = p.page(1);
    EXPECT_TRUE(first.contains(QStringLiteral("海景酒店客人住宿明细"))) << first.toStdString();
    const QString firstGuest = w->gridModel()->data(w->gridModel()->index(0, 0)).toString();
    EXPECT_TRUE(first.contains(firstGuest)) << firstGuest.toStdString();

    // The content is read into memory before the second export, so it can be compared byte for
    // byte after the replace question is answered false.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ui.expectSaveFile(file).expectQuestion(QStringLiteral("文件已存在"), false);
    click(*w, "ToolButton11");
    ui.verify();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

// The demo groups its rooms by floor: the window's PDF and workbook show the groups as the grid
// does, a folded floor as its header and subtotal only, and the workbook as an outline.
TEST_F(RunnerOutputTest, AGroupedWindowPrintsAndExportsItsGroupsAsShown)
{
    auto w = open(QStringLiteral("房间收入统计"));
    ReportGrouping *groups = w->grid()->grouping();
    ASSERT_TRUE(groups->isGrouped());
    ASSERT_EQ(groups->groupCount(), 3);
    const int rooms = w->gridModel()->rowCount();
    // The number of rooms on floor 2, used for the folded group's header text, its hidden rows and
    // its subtotal.
    const int second = scalar(QStringLiteral("select count(*) from 房间信息 where 楼层=2")).toInt();
    const QString folded = QStringLiteral("楼层：2层（%1条）").arg(second);
    ASSERT_EQ(groups->headerText(1), folded);
    // Floor 2's group is folded before any output is made, so every output must show it folded.
    groups->setFolded(1, true);
    // Builds a pattern for the smallest room number of a floor. The number must stand at the start
    // of a line or after a blank, and be followed by a blank, so a number inside a longer one does
    // not match.
    const auto room = [this](int floor) {
        return QRegularExpression(
            QStringLiteral("(^|\\s)%1\\s")
                .arg(scalar(
                    QStringLiteral("select min(房号) from 房间信息 where 楼层=%1").arg(floor))),
            QRegularExpression::MultilineOption);
    };

    const QString pdf = out.filePath(QStringLiteral("分层.pdf"));
    ui.expectSaveFile(pdf).expectMessage(QStringLiteral("数据已输出至") + pdf);
    click(*w, "ToolButton11");
    ui.verify();
    const QString text =
        tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("楼层：1层（"))) << text.toStdString();
    EXPECT_TRUE(text.contains(folded));
    EXPECT_TRUE(text.contains(room(1)));
    EXPECT_FALSE(text.contains(room(2))) << "a folded floor prints no rooms";
    EXPECT_TRUE(text.contains(QStringLiteral("共计%1条记录").arg(second))) << "its subtotal";
    EXPECT_TRUE(text.contains(QStringLiteral("共计%1条记录").arg(rooms))) << "the grand total";

    // The same grouped window is exported to a workbook, and then each row's outline level, hidden
    // flag and column A are walked.
    const test::XlsxSheet sheet = exported(*w, QStringLiteral("分层.xlsx"));
    int inGroups = 0;
    int hidden = 0;
    QStringList headers;
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        const test::XlsxSheet::Row r = sheet.rows.value(row);
        // Rows at outline level 1 lie inside a group. Their total must equal the number of rooms,
        // so headers and totals sit outside the outline.
        inGroups += r.level == 1;
        hidden += r.hidden;
        const QString a = sheet.text(QStringLiteral("A%1").arg(row));
        if (a.startsWith(QStringLiteral("楼层：")))
            headers << a;
        if (a == folded) {
            // The folded header is followed by its `second` rows and then its subtotal, so the
            // subtotal sits at row + second + 1. For example, a header at row 10 with 4 rooms puts
            // the subtotal at row 15, which must carry the collapsed mark.
            EXPECT_TRUE(sheet.rows.value(row + second + 1).collapsed) << "its subtotal row";
        }
    }
    // Only the folded floor's rooms are hidden, and the three headers appear in order, with floor
    // 2's header second.
    EXPECT_EQ(inGroups, rooms);
    EXPECT_EQ(hidden, second);
    EXPECT_EQ(headers.size(), 3);
    EXPECT_EQ(headers.value(1), folded);
}

// A group's header never ends a page: with the first group one row short of filling the first
// page, the second group's header would fall on its last line and goes over with its rows.
TEST_F(RunnerOutputTest, AGroupHeaderGoesOverToThePageItsRowsStartOn)
{
    auto w = open(widthReport(QStringLiteral("分组分页"), {200, 200, 265}, 120));
    const Printout plain = previewOf(*w, QStringLiteral("plain.pdf"));
    // perPage is how many rows fit on the first page without groups; 40, say.
    const int perPage = int(plain.page(1).count(QRegularExpression(QStringLiteral("甲\\d+\\s"))));
    ASSERT_GT(perPage, 5);

    // The first perPage − 3 rows go to 甲组 and the rest to 乙组. With perPage = 40, that is 37 rows
    // and 83 rows, where 83 = 123 − 40.
    data.adoConn.execute(QStringLiteral("update 宽表 set b = case when id <= ? then '甲组' else "
                                        "'乙组' end"),
                         {perPage - 3});
    // RunQuery reads the changed rows again before the grid is grouped by field b.
    w->RunQuery();
    settle(*w);
    w->grid()->grouping()->setGroupField(QStringLiteral("b"));
    ASSERT_EQ(w->grid()->grouping()->groupCount(), 2);
    const Printout grouped = previewOf(*w, QStringLiteral("grouped.pdf"));
    const QString first = grouped.page(1);
    EXPECT_EQ(first.count(QRegularExpression(QStringLiteral("甲\\d+\\s"))), perPage - 3);
    EXPECT_TRUE(first.contains(QStringLiteral("列2：甲组（%1条）").arg(perPage - 3)));
    EXPECT_FALSE(first.contains(QStringLiteral("乙组"))) << first.toStdString();
    const QString second = grouped.page(2);
    // The second group's first row has id perPage − 2, so its field a is 甲(perPage − 2). That row
    // must be on page 2, together with its header.
    EXPECT_TRUE(second.contains(QStringLiteral("列2：乙组（%1条）").arg(123 - perPage)));
    EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("甲%1\\s").arg(perPage - 2))));
}

// A PDF or a workbook is written between the window's events: the click returns at once, the
// grid and the outputs wait meanwhile, Esc stops the writing without closing the window, and a
// stopped file leaves nothing behind, not even an older file's replacement.
TEST_F(RunnerOutputTest, FilesAreWrittenBesideTheWindowAndEscStopsThem)
{
    // 3000 generated rows, so a click can return while the file is still being written.
    const int id = addReport(
        QStringLiteral("长清单"), 0,
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "3000) select i as 序号, 'x' || i as 名称 from n"),
        {}, {"序号", "名称"});
    auto w = open(id);
    ASSERT_EQ(w->resultSet().recordCount(), 3000);
    const auto button = [&](const char *name) {
        return w->findChild<QAbstractButton *>(QString::fromLatin1(name));
    };
    // Both outputs go through the same steps: an older file of that name, a yes to the replace
    // question, then Esc while the new file is being written.
    for (const auto &[name, suffix] :
         {std::pair{"ToolButton11", "pdf"}, {"ToolButton10", "xlsx"}}) {
        SCOPED_TRACE(name);
        const QString file = out.filePath(QStringLiteral("older.") + QString::fromLatin1(suffix));
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older file");
        }
        ui.expectSaveFile(file).expectQuestion(QStringLiteral("文件已存在"), true);
        // Clicked directly rather than through click(), because click() would settle the window
        // and let the writing finish.
        button(name)->click();
        ui.verify();
        ASSERT_TRUE(w->isWriting()) << "the click returned before the file was written";
        EXPECT_FALSE(w->grid()->isEnabled());
        EXPECT_FALSE(button("ToolButton8")->isEnabled());
        // reject() is what Esc triggers on a dialog; here it must stop the writing, not close the
        // window.
        w->reject();
        settle(*w);
        EXPECT_TRUE(w->isVisible()) << "Esc stopped the writing, not the window";
        EXPECT_TRUE(w->grid()->isEnabled());
        EXPECT_TRUE(w->findChild<QLabel *>(QStringLiteral("lblRun"))
                        ->text()
                        .startsWith(QStringLiteral("导出已取消")));
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("older file"));
        // Exactly one file is left in the folder: the older file, with no half-written or
        // temporary file beside it.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << QDir(out.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
        // Removed so that the next pass starts with an empty folder, where a count of one again
        // means the older file only.
        QFile::remove(file);
    }

    // Left alone, the workbook is written whole.
    const test::XlsxSheet sheet = exported(*w, QStringLiteral("长清单.xlsx"));
    // B3 holds the first record and B3002 the 3000th, so all the records were written, one per row
    // from row 3.
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("x1"));
    EXPECT_EQ(sheet.text(QStringLiteral("B3002")), QStringLiteral("x3000"));
}

// More than fifty pages go to the printer only after the user has seen the count.
TEST_F(RunnerOutputTest, ALongPrintoutIsConfirmedWithItsPageCount)
{
    ui.setPrinters({QStringLiteral("前台")});
    // 2500 single-column rows come to more than fifty pages, enough to trigger the page count
    // question.
    const int id = addReport(
        QStringLiteral("长清单"), 0,
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "2500) select i as 序号 from n"),
        {}, {"序号"});
    auto w = open(id);
    ASSERT_EQ(w->resultSet().recordCount(), 2500);
    // The question carries the page count before 页，确定打印？. Answering false must print nothing.
    ui.expectPrinter().expectQuestion(QStringLiteral("页，确定打印？"), false);
    press(*w, Qt::Key_F8);
    settle(*w);
    ui.verify();
    EXPECT_FALSE(QFileInfo::exists(ui.lastPrintout())) << "nothing printed";

    ui.expectPrinter().expectQuestion(QStringLiteral("确定打印？"), true);
    press(*w, Qt::Key_F8);
    // Right after the press, before settling, the window is still writing, so the pages go out
    // between the window's events.
    ASSERT_TRUE(w->isWriting()) << "the pages go to the printer between the window's events";
    settle(*w);
    ui.verify();
    EXPECT_GT(printed().pages, 50);

    // Declined in the print dialog: nothing is asked or printed.
    ui.expectPrinter(false);
    // expectPrinter(false) declines the print dialog, so neither the question nor any writing
    // follows.
    press(*w, Qt::Key_F8);
    ui.verify();
    EXPECT_FALSE(w->isWriting());

    // Esc stops a printout under way; the window stays.
    ui.expectPrinter().expectQuestion(QStringLiteral("确定打印？"), true);
    press(*w, Qt::Key_F8);
    ui.verify();
    ASSERT_TRUE(w->isWriting());
    // reject() stands for Esc here and stops the printout under way. The label then shows 打印已取消
    // and the window stays visible.
    w->reject();
    settle(*w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblRun"))->text(),
              QStringLiteral("打印已取消"));

    // A short one is printed without a question.
    auto shortOne = open(QStringLiteral("客人住宿明细"));
    ui.expectPrinter();
    press(*shortOne, Qt::Key_F8);
    settle(*shortOne);
    ui.verify();
    EXPECT_GE(printed().pages, 1);
}

TEST_F(RunnerOutputTest, ATemplateReportShowsItsPageAfterEveryRunOrSaysItsFileIsMissing)
{
    session().SysInfo.OfficeName = QStringLiteral("海景酒店");
    session().SysInfo.UserName = QStringLiteral("王");
    // AppPath points at `out`, so templates are looked for in out's Report folder, which starts
    // out empty.
    session().SysInfo.AppPath = out.path() + QLatin1Char('/');
    const QString page = out.filePath(QStringLiteral("Report/营业日报单.html"));

    // Missing: the message after the run, and again after F9; the preview stays empty.
    ui.expectMessage(QStringLiteral("报表模板文件营业日报单.html不存在，请检查"));
    // The missing template is reported while the window opens, after its run. Even so, the
    // template preview is shown in place of the grid.
    auto missing = open(QStringLiteral("营业日报单"));
    ui.verify();
    EXPECT_TRUE(missing->templatePreview()->isVisible());
    EXPECT_FALSE(missing->grid()->isVisible());
    ui.expectMessage(QStringLiteral("报表模板文件营业日报单.html不存在，请检查"));
    press(*missing, Qt::Key_F9);
    ui.verify();
    // F9 repeats the message, and the preview's document stays empty.
    EXPECT_TRUE(missing->templatePreview()->document()->isEmpty());
    missing->reject();

    ASSERT_TRUE(QDir().mkpath(out.filePath(QStringLiteral("Report"))));
    // With the demo's template copied in, the same report now opens with its page made.
    ASSERT_TRUE(
        QFile::copy(QDir(hotelDir()).filePath(QStringLiteral("Report/营业日报单.html")), page));
    auto w = open(QStringLiteral("营业日报单"));
    ASSERT_GT(w->gridModel()->rowCount(), 0);
    const auto *pages = w->templatePreview()->findChild<PrintPreviewPages *>();
    ASSERT_NE(pages, nullptr);
    // The pages start out fitted to the width of the view.
    EXPECT_EQ(pages->fit(), PrintPreviewPages::Fit::Width) << "readable at once";
    const QString shown = w->templatePreview()->document()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("海景酒店营业日报"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("制表人：王")));
    // Column 2's footer text is the grid's total, and the page must show the same text.
    EXPECT_TRUE(shown.contains(w->gridModel()->footerText(2))) << shown.toStdString();
    saveShot(*w, QStringLiteral("runner-template-page"));
    auto *settings = w->findChild<QToolButton *>(QStringLiteral("ToolButton2"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible() && settings->isEnabled());

    // F8 prints through the print dialog, and so does the preview's own button.
    ui.setPrinters({QStringLiteral("前台")});
    ui.expectPrinter();
    press(*w, Qt::Key_F8);
    settle(*w);
    ui.verify();
    // The printer gets as many pages as the preview shows.
    EXPECT_EQ(printed().pages, pages->pageCount());
    EXPECT_TRUE(printed().page(1).contains(QStringLiteral("海景酒店营业日报")));
    ui.expectPrinter();
    click(*w, "btnTplPrint");
    ui.verify();
    EXPECT_EQ(printed().pages, pages->pageCount());

    // The preview's own button saves a PDF.
    const QString pdf = out.filePath(QStringLiteral("日报"));
    ui.expectSaveFile(pdf).expectMessage(QStringLiteral("数据已输出至") + pdf +
                                         QStringLiteral(".pdf"));
    click(*w, "btnTplPdf");
    ui.verify();
    EXPECT_TRUE(QFile::exists(pdf + QStringLiteral(".pdf")));
    EXPECT_EQ(pagesOf(pdf + QStringLiteral(".pdf")), pages->pageCount()) << "as the preview shows";

    // F7: the designer previews the changed text and saves it; the report shows it at once.
    ui.expectModal([&](QDialog &dialog) {
        // The modal dialog must be the template designer. Its result is returned as the dialog's
        // result.
        auto *designer = qobject_cast<TfrmTemplateDesign *>(&dialog);
        EXPECT_NE(designer, nullptr);
        if (!designer)
            return 0;
        EXPECT_TRUE(designer->editor()->toPlainText().contains(QStringLiteral("{{#rows}}")));
        designer->show();
        saveShot(*designer, QStringLiteral("template-designer"));
        // The editor's text is replaced, {{count}} is inserted at the end, and more text follows.
        // The saved template is therefore <p>共{{count}}项 {{OfficeName}}</p>, and the preview fills
        // count with the number of rows and OfficeName with 海景酒店.
        designer->editor()->setPlainText(QStringLiteral("<p>共"));
        designer->editor()->moveCursor(QTextCursor::End);
        designer->insertName(QStringLiteral("count"));
        designer->editor()->insertPlainText(QStringLiteral("项 {{OfficeName}}</p>"));
        designer->refreshPreview();
        EXPECT_EQ(designer->preview()->toPlainText(),
                  QStringLiteral("共%1项 海景酒店").arg(w->gridModel()->rowCount()));
        designer->btnSaveClick();
        return designer->result();
    });
    press(*w, Qt::Key_F7);
    settle(*w);
    ui.verify();
    EXPECT_EQ(w->templatePreview()->document()->toPlainText(),
              QStringLiteral("共%1项 海景酒店").arg(w->gridModel()->rowCount()));
    QFile saved(page);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()),
              QStringLiteral("<p>共{{count}}项 {{OfficeName}}</p>"));
}

// A template's page is made beside the window: the window takes its events and shows how far it
// is; Esc gives the control back while the worker is still held up, and the page shown stays;
// a page left to finish is the page the window's own thread would have made, page for page.
TEST_F(RunnerOutputTest, ATemplatePageIsMadeBesideTheWindowAndACancelKeepsThePageShown)
{
    session().SysInfo.OfficeName = QStringLiteral("海景酒店");
    session().SysInfo.AppPath = out.path() + QLatin1Char('/');
    // ReportTemplate::folder gives the folder under AppPath that templates are read from; the
    // demo's template is copied there.
    const QString reportFolder = ReportTemplate::folder(session().SysInfo.AppPath);
    ASSERT_TRUE(QDir().mkpath(reportFolder));
    ASSERT_TRUE(QFile::copy(QDir(hotelDir()).filePath(QStringLiteral("Report/营业日报单.html")),
                            QDir(reportFolder).filePath(QStringLiteral("营业日报单.html"))));
    auto w = open(QStringLiteral("营业日报单"));
    TemplatePreview &preview = *w->templatePreview();
    const TemplateDocument *shown = preview.document();
    const int pages = preview.view()->pageCount();
    const QString text = shown->toPlainText();
    ASSERT_TRUE(text.contains(QStringLiteral("海景酒店营业日报")));

    // The worker is held up in the layout until the test lets it go.
    auto held = std::make_shared<std::atomic<bool>>(false);
    // Shared pointers because the hook runs on the worker thread and keeps its own copies, so the
    // flags live as long as any copy of the hook. `held` tells the test that the worker reached
    // the layout stage, and `letGo` lets it continue.
    auto letGo = std::make_shared<std::atomic<bool>>(false);
    // The hook stops only at the LayOut stage and waits there in 10 ms steps until `letGo` is set.
    // The wait is at most 1000 × 10 ms = 10 s, so a worker that is never let go still ends.
    TemplatePageMaker::setStageHook([held, letGo](TemplatePageMaker::Stage stage) {
        if (stage != TemplatePageMaker::Stage::LayOut)
            return;
        *held = true;
        for (int i = 0; i < 1000 && !*letGo; ++i)
            QThread::msleep(10);
    });
    // The guard lets the worker go and removes the hook on every way out, including a failed
    // ASSERT that returns early.
    const auto release = qScopeGuard([&] {
        *letGo = true;
        TemplatePageMaker::setStageHook(nullptr);
    });
    // A different office name, so the page made after F9 can be told apart from the one already
    // shown.
    session().SysInfo.OfficeName = QStringLiteral("山景酒店");
    // A 10 ms timer that counts on the window's thread. More than ten ticks while the worker is
    // held show that the event loop kept running.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    press(*w, Qt::Key_F9);
    ASSERT_TRUE(w->isWriting()) << "F9 returned before the page was made";
    // Waits up to 5 s for the worker to be held and the progress panel to show.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return *held && child<QWidget>(*w, QStringLiteral("pnlRun"))->isVisible(); }, 5000));
    EXPECT_GT(ticks, 10) << "the window took its events meanwhile";
    EXPECT_TRUE(
        child<QLabel>(*w, "lblRun")->text().startsWith(QStringLiteral("正在生成报表页面…已完成")))
        << child<QLabel>(*w, "lblRun")->text().toStdString();
    EXPECT_EQ(child<QPushButton>(*w, "btnStopRun")->text(), QStringLiteral("取消生成(Esc)"));
    EXPECT_FALSE(child<QAbstractButton>(*w, "ToolButton8")->isEnabled());

    // This time a real Esc key press is sent to the window.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isWriting(); }, 1000));
    // `letGo` is still false here, so the window regained control without waiting for the held
    // worker.
    EXPECT_FALSE(*letGo) << "the control came back while the worker was still held up";
    EXPECT_TRUE(w->isVisible()) << "Esc stopped the page, not the window";
    EXPECT_TRUE(
        child<QLabel>(*w, "lblRun")->text().startsWith(QStringLiteral("报表页面的生成已取消")));
    // The document object, its page count and its text are still the ones shown before F9.
    EXPECT_EQ(preview.document(), shown);
    EXPECT_EQ(preview.view()->pageCount(), pages);
    EXPECT_EQ(preview.document()->toPlainText(), text);
    *letGo = true;

    // Left to finish, the page is the one the window's thread makes of the same rows.
    TemplatePageMaker::setStageHook(nullptr);
    // With the hook removed, F9 makes the page to the end, and settle() waits for it.
    press(*w, Qt::Key_F9);
    settle(*w);
    ASSERT_NE(preview.document(), shown);
    EXPECT_TRUE(preview.document()->toPlainText().contains(QStringLiteral("山景酒店营业日报")));
    QString source;
    QString error;
    ASSERT_TRUE(
        ReportTemplate::read(reportFolder, QStringLiteral("营业日报单.html"), &source, &error));
    // The page built on this thread from the same template, rows, office name, condition and user
    // name. The worker's page must match it in text, in page count, and page by page on paper.
    TemplatePreview direct;
    direct.setHtml(ReportTemplate::render(source, *w->gridModel(),
                                          {session().SysInfo.OfficeName, w->conditionText(),
                                           session().SysInfo.UserName}),
                   reportFolder);
    EXPECT_EQ(preview.document()->toPlainText(), direct.document()->toPlainText());
    ASSERT_EQ(preview.view()->pageCount(), direct.view()->pageCount());
    const auto pdfOf = [&](const TemplatePreview &from, const QString &name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(name));
        from.printTo(printer);
        return out.filePath(name);
    };
    const QString made = pdfOf(preview, QStringLiteral("made.pdf"));
    const QString expected = pdfOf(direct, QStringLiteral("direct.pdf"));
    ASSERT_EQ(pagesOf(made), pagesOf(expected));
    for (int n = 1; n <= pagesOf(made); ++n)
        EXPECT_EQ(pdfPage(made, n), pdfPage(expected, n)) << "page " << n;

    // Another paper: the same page laid out on it beside the window.
    const QString before = preview.document()->toPlainText();
    // The page setup dialog is answered with A6. Both the layout and the printout take A6, while
    // the page's text stays as it was.
    ui.expectModal([](QDialog &dialog) {
        auto *setup = qobject_cast<QPageSetupDialog *>(&dialog);
        EXPECT_NE(setup, nullptr);
        if (setup)
            setup->printer()->setPageSize(QPageSize(QPageSize::A6));
        return int(QDialog::Accepted);
    });
    click(*w, "btnTplPageSetup");
    ui.verify();
    EXPECT_EQ(preview.printerLayout().pageSize().id(), QPageSize::A6);
    EXPECT_EQ(preview.printout().printerLayout().pageSize().id(), QPageSize::A6);
    EXPECT_EQ(preview.document()->toPlainText(), before);

    // A page saved before is laid out beside the window too, on the paper chosen.
    QFile saved(out.filePath(QStringLiteral("旧页面.html")));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write(QStringLiteral("<p>旧页面</p>").toUtf8());
    saved.close();
    // The open dialog returns the saved page. It is shown and laid out on A6, the paper chosen
    // above.
    ui.expectOpenFile(saved.fileName());
    click(*w, "btnTplOpen");
    ui.verify();
    EXPECT_EQ(preview.document()->toPlainText(), QStringLiteral("旧页面"));
    EXPECT_EQ(preview.printout().printerLayout().pageSize().id(), QPageSize::A6);
}

// A template page of many pages goes to the printer a page at a time once the count is
// confirmed, with the page setup's paper; Esc stops it and the window stays.
TEST_F(RunnerOutputTest, ALongTemplatePageIsPrintedAPageAtATimeOnceItsCountIsConfirmed)
{
    session().SysInfo.AppPath = out.path() + QLatin1Char('/');
    const QString reportFolder = ReportTemplate::folder(session().SysInfo.AppPath);
    ASSERT_TRUE(QDir().mkpath(reportFolder));
    QFile page(QDir(reportFolder).filePath(QStringLiteral("长页.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // One table row per record, numbered by {{序号}}, so 4000 records make more than fifty pages.
    page.write(
        QStringLiteral("<table>{{#rows}}<tr><td>第{{序号}}行</td></tr>{{/rows}}</table>").toUtf8());
    page.close();
    const int id = addReport(
        QStringLiteral("长页"), 3,
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "4000) select i as 序号 from n"),
        {}, {"序号"});
    // The report's template file name is set to 长页.html, so opening the report renders this page.
    data.adoConn.execute(QStringLiteral("update ReportList set MXReportName = ? where id = ?"),
                         {QStringLiteral("长页.html"), id});
    auto w = open(id);
    const int pages = w->templatePreview()->view()->pageCount();
    ASSERT_GT(pages, 50);

    // The question starts with the page count, as 共<pages>页; answering false prints nothing.
    ui.expectPrinter().expectQuestion(QStringLiteral("共%1页，确定打印？").arg(pages), false);
    press(*w, Qt::Key_F8);
    settle(*w);
    ui.verify();
    EXPECT_FALSE(QFileInfo::exists(ui.lastPrintout())) << "nothing printed";

    // Esc between two pages.
    auto *stop = child<QPushButton>(*w, "btnStopRun");
    // A zero-interval timer watches from the window's event loop for the writing to start with the
    // 取消打印(Esc) button shown. It then presses Esc once and stops itself.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, w.get(), [&] {
        if (!w->isWriting() || stop->text() != QStringLiteral("取消打印(Esc)"))
            return;
        watch.stop();
        QTest::keyClick(w.get(), Qt::Key_Escape);
    });
    watch.start();
    ui.expectPrinter().expectQuestion(QStringLiteral("确定打印？"), true);
    press(*w, Qt::Key_F8);
    settle(*w);
    ui.verify();
    // The watcher has stopped itself, so it ran while pages were going out; that needs the event
    // loop to turn between pages.
    EXPECT_FALSE(watch.isActive()) << "the pages went to the printer between the window's events";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(child<QLabel>(*w, "lblRun")->text(), QStringLiteral("打印已取消"));

    ui.expectPrinter().expectQuestion(QStringLiteral("确定打印？"), true);
    press(*w, Qt::Key_F8);
    settle(*w);
    ui.verify();
    // Left to finish, every page reaches the printer, and the last page holds row 4000.
    ASSERT_EQ(printed().pages, pages);
    EXPECT_TRUE(printed().page(pages).contains(QStringLiteral("第4000行")));
}

// The logo beside the template shows whatever the working folder; files elsewhere, links out of
// the folder and pipes are named and left out, on the screen and in print alike.
TEST_F(RunnerOutputTest, ATemplatePageLoadsTheLogoBesideItAndNothingElse)
{
    const QString reportFolder = out.filePath(QStringLiteral("Report"));
    ASSERT_TRUE(QDir().mkpath(reportFolder));
    // An 8 × 6 red logo in the report folder; its size is what later checks read back.
    QImage logo(8, 6, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QDir(reportFolder).filePath(QStringLiteral("logo.png"))));
    const QString pipe = QDir(reportFolder).filePath(QStringLiteral("pipe.png"));
    // A named pipe and a link to /dev/zero, both with .png names inside the folder, so only their
    // kind of file sets them apart from a real picture.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"),
                            QDir(reportFolder).filePath(QStringLiteral("zero.png"))));

    TemplateDocument page;
    page.setFolder(reportFolder);
    // The four refused sources, in the order the page names them: a file URL outside the folder, a
    // relative path that climbs out, the pipe and the link.
    const QStringList refused{QStringLiteral("file:///etc/shadow"),
                              QStringLiteral("../Setting.ini"), QStringLiteral("pipe.png"),
                              QStringLiteral("zero.png")};
    QString html = QStringLiteral("<p>页</p><img src=\"logo.png\">");
    for (const QString &url : refused)
        html += QStringLiteral("<img src=\"%1\">").arg(url);
    // With its size given, an image is first read when it is drawn.
    html += QStringLiteral("<img src=\"%1\" width=\"5\" height=\"5\">")
                .arg(QUrl::fromLocalFile(pipe).toString());
    page.setPage(html);
    // Each refusal is reported in that order, as its source followed by ：.
    ASSERT_EQ(page.refused().size(), refused.size()) << page.refused().join(u'\n').toStdString();
    for (qsizetype i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(page.refused()[i].startsWith(refused[i] + QStringLiteral("："))) << i;
    EXPECT_EQ(page.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("logo.png")))
                  .value<QImage>()
                  .size(),
              QSize(8, 6));

    // Printing lays the page out again on a copy of it, which loads the same way.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("page.pdf")));
    page.print(&printer);
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("page.pdf"))));
    // Printing loads the page again on a copy. The sized pipe image, read only when drawn, is
    // refused there too, which makes five refusals where there were four.
    EXPECT_EQ(page.refused().size(), refused.size() + 1);
}

// The relative logo of a template resolves against Report/, not against the working folder.
TEST_F(RunnerOutputTest, ATemplateLogoShowsFromAnyWorkingFolder)
{
    session().SysInfo.AppPath = out.path() + QLatin1Char('/');
    const QString reportFolder = ReportTemplate::folder(session().SysInfo.AppPath);
    ASSERT_TRUE(QDir().mkpath(reportFolder));
    QImage logo(8, 6, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QDir(reportFolder).filePath(QStringLiteral("logo.png"))));
    QFile page(QDir(reportFolder).filePath(QStringLiteral("营业日报单.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<img src=\"logo.png\"><p>{{OfficeName}}</p>");
    page.close();
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // The working folder is moved elsewhere while the report opens and restored afterwards, so the
    // logo can only be found through the Report folder.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    auto w = open(QStringLiteral("营业日报单"));
    QDir::setCurrent(before);
    const QImage shown = w->templatePreview()
                             ->document()
                             ->resource(QTextDocument::ImageResource, QUrl("logo.png"))
                             .value<QImage>();
    EXPECT_EQ(shown.size(), QSize(8, 6));
    EXPECT_TRUE(w->templatePreview()->document()->refused().isEmpty());
}

// A preview of many pages: find shows the page of each match in turn, marked, and says when
// there is none; page setup reaches the paper; 打印 prints the page shown; 退出 closes.
TEST_F(RunnerOutputTest, TheTemplatePreviewFindsSetsUpThePageAndPrintsWhatItShows)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("日报"));
    auto *preview = new TemplatePreview(&window);
    (new QVBoxLayout(&window))->addWidget(preview);
    QString html = QStringLiteral("<table border=\"1\">");
    for (int i = 1; i <= 200; ++i)
        html += QStringLiteral("<tr><td>第%1行</td><td>客房</td></tr>").arg(i);
    preview->setHtml(html + QStringLiteral("</table>"), out.path());
    window.resize(900, 700);
    window.show();

    // No mark shows before any find.
    EXPECT_FALSE(hasMark(preview->view()->viewport()->grab().toImage()));
    // findNext returns the 1-based page of the match, while currentPage is 0-based, hence the + 1.
    const int late = preview->findNext(QStringLiteral("第150行"));
    ASSERT_GT(late, 1);
    EXPECT_EQ(preview->view()->currentPage() + 1, late);
    EXPECT_TRUE(hasMark(preview->view()->viewport()->grab().toImage())) << "marked on the screen";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = out.filePath(QStringLiteral("pages.pdf"));
    printer.setOutputFileName(pdf);
    preview->printTo(printer);
    const Printout pages{pdf};
    EXPECT_TRUE(pages.page(late).contains(QStringLiteral("第150行")));
    EXPECT_FALSE(pages.page(late - 1).contains(QStringLiteral("第150行")));
    const QString image = out.filePath(QStringLiteral("page"));
    // Renders page `late` of the PDF at 40 dpi to page.png (-singlefile drops the page-number
    // suffix), so the mark can be looked for on paper.
    tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-f"), QString::number(late), QStringLiteral("-singlefile"),
          QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, image});
    const QImage onPaper(image + QStringLiteral(".png"));
    ASSERT_FALSE(onPaper.isNull());
    EXPECT_FALSE(hasMark(onPaper)) << "the mark stays on the screen";
    // A range of pages chosen in the print dialog.
    QPrinter some(QPrinter::HighResolution);
    some.setOutputFormat(QPrinter::PdfFormat);
    some.setOutputFileName(out.filePath(QStringLiteral("some.pdf")));
    // Choosing pages 2 to 3, as the print dialog would, gives a two-page PDF whose pages match
    // pages 2 and 3 of the full printout.
    QPageRanges range;
    range.addRange(2, 3);
    some.setPageRanges(range);
    preview->printTo(some);
    ASSERT_EQ(pagesOf(some.outputFileName()), 2);
    EXPECT_EQ(pdfPage(some.outputFileName(), 1), pages.page(2));
    EXPECT_EQ(pdfPage(some.outputFileName(), 2), pages.page(3));
    // After the matches further down, the search wraps, so 第1行 is found on page 1.
    EXPECT_EQ(preview->findNext(QStringLiteral("第1行")), 1) << "from the top after the end";
    EXPECT_EQ(preview->findNext(QStringLiteral("第200行")), preview->view()->pageCount());
    EXPECT_EQ(pagesOf(pdf), preview->view()->pageCount());
    ui.expectMessage(QStringLiteral("报表中没有找到“餐厅”"));
    // A search with no match returns 0 and shows the 没有找到 message.
    EXPECT_EQ(preview->findNext(QStringLiteral("餐厅")), 0);
    ui.verify();
    auto *find = preview->findChild<QToolButton *>(QStringLiteral("btnTplFind"));
    find->click();
    EXPECT_TRUE(preview->findInput()->isVisible());
    preview->findInput()->setText(QStringLiteral("第100行"));
    QTest::keyClick(preview->findInput(), Qt::Key_Return);
    // Return in the find field searches for its text. The page shown must be the one holding the
    // document's first 第100行.
    EXPECT_EQ(preview->view()->currentPage() + 1,
              preview->pageOf(preview->document()->find(QStringLiteral("第100行")).position()));
    saveShot(window, QStringLiteral("template-preview-find"));

    ui.expectModal([](QDialog &dialog) {
        auto *setup = qobject_cast<QPageSetupDialog *>(&dialog);
        EXPECT_NE(setup, nullptr);
        if (setup)
            setup->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    // The page count before the page setup turns the paper landscape. A lower page holds fewer
    // rows, so the count grows.
    const int portrait = preview->view()->pageCount();
    preview->findChild<QToolButton *>(QStringLiteral("btnTplPageSetup"))->click();
    ui.verify();
    EXPECT_GT(preview->view()->pageCount(), portrait) << "laid out again on the lower paper";
    // The print button only emits printRequested, and the window does the printing. The preview is
    // therefore printed directly here to check the paper.
    QSignalSpy printing(preview, &TemplatePreview::printRequested);
    preview->findChild<QToolButton *>(QStringLiteral("btnTplPrint"))->click();
    EXPECT_EQ(printing.count(), 1) << "the window prints, beside itself";
    Printout printed{out.filePath(QStringLiteral("printed.pdf"))};
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(printed.file);
    preview->printTo(paper);
    const QString info = tool(QStringLiteral("pdfinfo"), {printed.file});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape on paper";
    EXPECT_TRUE(printed.page(1).contains(QStringLiteral("第1行")));
    EXPECT_FALSE(printed.page(1).isEmpty());

    preview->findChild<QToolButton *>(QStringLiteral("btnTplExit"))->click();
    EXPECT_FALSE(window.isVisible());
}

// A template page passed through to the view, recording which pages it paints.
class CountingPages : public PagedPrintout
{
public:
    // Holds only a reference, so the TemplatePrintout must outlive this object, and the view must
    // drop this object before it goes away.
    explicit CountingPages(const TemplatePrintout &pages) : m_pages(pages) {}
    // Ignores the layout it is given and returns the page count the template printout already has.
    int layOut(const QPageLayout &) override { return m_pages.pageCount(); }
    void paintPage(QPainter &painter, int index) const override
    {
        // Records the index, then paints through. `painted` is mutable because paintPage is const.
        painted.insert(index);
        m_pages.paintPage(painter, index);
    }
    // No margin of its own, so pages are placed exactly as the template printout paints them.
    double marginMillimetres() const override { return 0; }

    // Indexes of the pages painted since the last clear(), held in ascending order.
    mutable std::set<int> painted;

private:
    const TemplatePrintout &m_pages;
};

// A page of thousands of rows paints only the pages in view, the first at once and a far match's
// page, marked, when find shows it.
TEST_F(RunnerOutputTest, ALongTemplatePagePaintsOnlyThePagesInView)
{
    QWidget window;
    auto *preview = new TemplatePreview(&window);
    (new QVBoxLayout(&window))->addWidget(preview);
    QString html = QStringLiteral("<table border=\"1\">");
    for (int i = 1; i <= 3000; ++i)
        html += QStringLiteral("<tr><td>第%1行</td><td>客房</td></tr>").arg(i);
    preview->setHtml(html + QStringLiteral("</table>"), out.path());
    window.resize(900, 700);
    window.show();
    const int pages = preview->view()->pageCount();
    ASSERT_GT(pages, 50);

    // The counting printout wraps the preview's printout and is put into the view, with the
    // default printer's page size, portrait and no margins. The grab forces a paint.
    CountingPages counting(preview->printout());
    preview->view()->setPrintout(
        &counting, QPageLayout(QPrinter().pageLayout().pageSize(), QPageLayout::Portrait, {}));
    preview->view()->viewport()->grab();
    ASSERT_FALSE(counting.painted.empty());
    EXPECT_EQ(*counting.painted.begin(), 0);
    // Fitted to the width, only the first page, or the first two, should have been painted,
    // starting from page 0.
    EXPECT_LE(counting.painted.size(), 2u) << "fitted to the width, about one page shows";

    counting.painted.clear();
    const int found = preview->findNext(QStringLiteral("第2900行"));
    // Row 2900 of 3000 falls within the last five pages.
    ASSERT_GT(found, pages - 5);
    const QImage shown = preview->view()->viewport()->grab().toImage();
    // `found` is 1-based and the painted indexes are 0-based.
    EXPECT_TRUE(counting.painted.count(found - 1));
    EXPECT_LE(counting.painted.size(), 2u);
    EXPECT_TRUE(hasMark(shown));
    // The view drops the counting printout before that object goes out of scope.
    preview->view()->setPrintout(nullptr, QPageLayout());
}

// A paper as the page setup leaves the printer.
struct TemplatePaper
{
    // Used by PrintTo and as each instance's test-name suffix.
    const char *name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    // Margins in `units`: left, top, right, bottom.
    QMarginsF margins;
    QPageLayout::Unit units;
};

// Lets GoogleTest print a parameter as its name instead of its raw bytes.
void PrintTo(const TemplatePaper &paper, std::ostream *out)
{
    *out << paper.name;
}

// Parameterized over TemplatePaper; each test writes its PDFs into its own temporary folder.
class TemplatePagesTest : public ::testing::TestWithParam<TemplatePaper>
{
protected:
    QTemporaryDir out;
};

// Each page the preview paints or prints holds what the same page of Qt's own printout holds,
// where it holds it, and there are as many: line and page breaks, margins and page numbers alike.
TEST_P(TemplatePagesTest, ThePreviewPaintsEachPageAsThePdfPrintsIt)
{
    const TemplatePaper &paper = GetParam();
    TemplateDocument page;
    page.setFolder(out.path());
    // A centred heading, a paragraph repeated twelve times so that it wraps across lines, and a
    // 160-row table with right-aligned amounts. Together they give line breaks, page breaks and
    // alignments to compare.
    QString html = QStringLiteral("<h2 align=\"center\">海景酒店营业日报</h2><p>") +
                   QStringLiteral("客房收入按营业日统计，含早餐与服务费。").repeated(12) +
                   QStringLiteral("</p><table width=\"100%\" border=\"1\" cellpadding=\"4\">");
    for (int i = 1; i <= 160; ++i)
        html += QStringLiteral("<tr><td>%1</td><td>客房%2</td><td align=\"right\">%3.00</td></tr>")
                    .arg(i)
                    .arg(i % 7)
                    .arg(i * 37);
    page.setPage(html + QStringLiteral("</table><p align=\"right\">制表人：王</p>"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    // The margins are given in the paper's own unit, millimetres or points, and setPageLayout must
    // accept them.
    ASSERT_TRUE(printer.setPageLayout(
        QPageLayout(QPageSize(paper.size), paper.orientation, paper.margins, paper.units)));
    const QPageLayout chosen = printer.pageLayout();
    page.print(&printer);

    // The printout is told the printer's layout, margins included, and laid out on a sheet of the
    // same size and orientation but without margins. Its page count must equal that of Qt's own
    // printout.
    TemplatePrintout printout(page);
    printout.setPrinterLayout(chosen);
    const QPageLayout sheet(chosen.pageSize(), chosen.orientation(), QMarginsF());
    const int pages = printout.layOut(sheet);
    EXPECT_GT(pages, 2);
    ASSERT_EQ(pages, pagesOf(printed));

    // What the preview paints, each page on a sheet of its own.
    QPrinter sheets(QPrinter::HighResolution);
    sheets.setOutputFormat(QPrinter::PdfFormat);
    const QString painted = out.filePath(QStringLiteral("painted.pdf"));
    sheets.setOutputFileName(painted);
    // Full-page mode puts the painter's origin at the sheet's corner, so the margins the printout
    // draws itself land where Qt put them.
    sheets.setFullPage(true);
    ASSERT_TRUE(sheets.setPageLayout(sheet));
    QPainter painter(&sheets);
    // The scale makes one painter unit 1/96 inch, the unit paintPage is drawn in here; at 1200
    // dpi, for example, the factor is 12.5.
    painter.scale(sheets.logicalDpiX() / 96.0, sheets.logicalDpiY() / 96.0);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            sheets.newPage();
        printout.paintPage(painter, i);
    }
    painter.end();

    // Printed from the layout, and from one made for plain A4 (laid out again for this paper).
    TemplatePrintout plain(page);
    // `plain` is first laid out for A4 portrait without margins. Printing it on the chosen layout
    // must lay it out again and give the same pages.
    plain.layOut(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const auto printedBy = [&](const TemplatePrintout &from, const QString &name) {
        QPrinter to(QPrinter::HighResolution);
        to.setOutputFormat(QPrinter::PdfFormat);
        to.setOutputFileName(out.filePath(name));
        to.setPageLayout(chosen);
        // print returns the number of pages it sent, which must equal the page count.
        EXPECT_EQ(from.print(to), pages) << name.toStdString();
        return out.filePath(name);
    };
    const QString direct = printedBy(printout, QStringLiteral("direct.pdf"));
    const QString again = printedBy(plain, QStringLiteral("again.pdf"));
    for (int n = 1; n <= pages; ++n) {
        const QString expected = pdfPage(printed, n);
        // Each page of Qt's printout must hold some text, so a pair of equally empty pages cannot
        // pass.
        EXPECT_FALSE(expected.trimmed().isEmpty()) << n;
        EXPECT_EQ(pdfPage(painted, n), expected) << "page " << n;
        EXPECT_EQ(pdfPage(direct, n), expected) << "page " << n;
        EXPECT_EQ(pdfPage(again, n), expected) << "page " << n;
    }
}

// Four papers: A4 without margins, A4 landscape with 10 mm margins, A5 with uneven margins, and
// Letter with margins in points. The lambda names each instance after its paper.
INSTANTIATE_TEST_SUITE_P(Papers, TemplatePagesTest,
                         ::testing::Values(TemplatePaper{"A4WithoutMargins",
                                                         QPageSize::A4,
                                                         QPageLayout::Portrait,
                                                         {},
                                                         QPageLayout::Millimeter},
                                           TemplatePaper{"A4Landscape",
                                                         QPageSize::A4,
                                                         QPageLayout::Landscape,
                                                         {10, 10, 10, 10},
                                                         QPageLayout::Millimeter},
                                           TemplatePaper{"A5UnevenMargins",
                                                         QPageSize::A5,
                                                         QPageLayout::Portrait,
                                                         {5, 30, 25, 12},
                                                         QPageLayout::Millimeter},
                                           TemplatePaper{"LetterInPoints",
                                                         QPageSize::Letter,
                                                         QPageLayout::Portrait,
                                                         {36, 54, 36, 54},
                                                         QPageLayout::Point}),
                         [](const ::testing::TestParamInfo<TemplatePaper> &paper) {
                             return std::string(paper.param.name);
                         });

// 保存 writes the page with its logo inside; 打开 shows it again, wherever the logo was.
TEST_F(RunnerOutputTest, AShownTemplatePageIsSavedWithItsImagesAndOpenedAgain)
{
    QImage logo(8, 6, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(out.filePath(QStringLiteral("logo.png"))));
    QWidget window;
    window.setWindowTitle(QStringLiteral("日报"));
    auto *preview = new TemplatePreview(&window);
    preview->setHtml(QStringLiteral("<p>桃源宾馆</p><img src=\"logo.png\"><p>合计 1,250.00</p>"),
                     out.path());
    const QString saved = out.filePath(QStringLiteral("saved"));
    ui.expectSaveFile(saved);
    ui.expectMessage(QStringLiteral("报表页面已保存至") + saved + QStringLiteral(".html"));
    preview->findChild<QToolButton *>(QStringLiteral("btnTplSave"))->click();
    ui.verify();
    QFile file(saved + QStringLiteral(".html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved page carries the logo inline as base64 PNG data, so it no longer needs the file
    // beside it.
    EXPECT_TRUE(file.readAll().contains("data:image/png;base64,"));
    ui.expectSaveFile(saved);
    ui.expectQuestion(QStringLiteral("文件已存在"), false);
    preview->savePage();
    ui.verify();

    QTemporaryDir emptyFolder;
    TemplatePreview other;
    // Another preview, over an empty folder, opens the saved page. The logo still shows at 8 × 6,
    // and nothing is refused.
    other.setHtml(QStringLiteral("<p>别的</p>"), emptyFolder.path());
    ui.expectOpenFile(saved + QStringLiteral(".html"));
    other.findChild<QToolButton *>(QStringLiteral("btnTplOpen"))->click();
    ui.verify();
    EXPECT_EQ(other.document()->toPlainText(), preview->document()->toPlainText());
    EXPECT_TRUE(other.document()->refused().isEmpty())
        << other.document()->refused().join(u'\n').toStdString();
    // The image sits in the document as an object replacement character, and its format names the
    // resource to read.
    QTextCursor image = other.document()->find(QString(QChar::ObjectReplacementCharacter));
    ASSERT_FALSE(image.isNull());
    const QString name = image.charFormat().toImageFormat().name();
    EXPECT_EQ(
        other.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size(),
        QSize(8, 6));

    const QString notAPage = out.filePath(QStringLiteral("deep.html"));
    QFile deep(notAPage);
    ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
    // 100 nested <table> tags. Opening this file gives a message mentioning 嵌套 and keeps the page
    // already shown.
    deep.write(QString(QStringLiteral("<table>")).repeated(100).toUtf8());
    deep.close();
    ui.expectOpenFile(notAPage);
    ui.expectMessage(QStringLiteral("嵌套"));
    other.openPage();
    ui.verify();
    EXPECT_EQ(other.document()->toPlainText(), preview->document()->toPlainText())
        << "a refused page leaves the shown one";
}

// A stored template name that climbs out of Report/ to the database: the preview neither shows
// it nor opens the designer, and the designer writes nowhere but in Report/.
TEST_F(RunnerOutputTest, ATemplateNamedByAPathIsNeitherShownNorWritten)
{
    // With AppPath set to work.path(), ../pelto.mdb, taken from the Report folder, names the file
    // the test hashes as the database.
    session().SysInfo.AppPath = work.path() + QLatin1Char('/');
    const QString reportFolder = ReportTemplate::folder(session().SysInfo.AppPath);
    ASSERT_TRUE(QDir().mkpath(reportFolder));
    data.adoConn.execute(QStringLiteral(
        "update ReportList set MXReportName='../pelto.mdb' where title='营业日报单'"));
    const QString invalid = QStringLiteral("报表模板文件名“../pelto.mdb”无效");
    ui.expectMessage(invalid);
    auto w = open(QStringLiteral("营业日报单"));
    ui.verify();
    EXPECT_TRUE(w->templatePreview()->document()->isEmpty());
    ui.expectMessage(invalid);
    press(*w, Qt::Key_F7);
    settle(*w);
    ui.verify();

    const QString database = QDir(work.path()).filePath(QStringLiteral("pelto.mdb"));
    // A link inside Report that points back to the database: a name inside the folder that
    // resolves outside it.
    ASSERT_TRUE(QFile::link(QStringLiteral("../pelto.mdb"),
                            QDir(reportFolder).filePath(QStringLiteral("db.html"))));
    const QByteArray before = hashOf(database);
    // A template with a mistake is saved only when the author says so, told where it is.
    {
        TfrmTemplateDesign designer(reportFolder, QStringLiteral("坏模板.html"),
                                    QStringLiteral("<p>{{#rows}}x</p>"), *w->gridModel(), {});
        // The mistake is reported with its line and column, 第1行第4列, for the {{#rows}} that starts
        // at the fourth character. Answered false, nothing is written; the next save's question,
        // answered true, writes the file.
        ui.expectQuestion(QStringLiteral("第1行第4列：区段“rows”没有结束标记{{/rows}}"), false);
        designer.btnSaveClick();
        ui.verify();
        EXPECT_FALSE(QFile::exists(QDir(reportFolder).filePath(QStringLiteral("坏模板.html"))));
        ui.expectQuestion(QStringLiteral("仍要保存吗？"), true);
        designer.btnSaveClick();
        ui.verify();
        EXPECT_TRUE(QFile::exists(QDir(reportFolder).filePath(QStringLiteral("坏模板.html"))));
    }
    // A name that climbs out and a link that resolves outside Report are both refused, each with
    // its own message, and the designer is not accepted.
    for (const auto &[name, message] :
         {std::pair{"../pelto.mdb", invalid},
          std::pair{"db.html",
                    QStringLiteral("报表模板文件db.html不在 Report 文件夹中，不能保存。")}}) {
        TfrmTemplateDesign designer(reportFolder, QString::fromUtf8(name),
                                    QStringLiteral("<p>x</p>"), *w->gridModel(), {});
        ui.expectMessage(message);
        designer.btnSaveClick();
        ui.verify();
        EXPECT_NE(designer.result(), QDialog::Accepted);
    }
    // The database is byte for byte unchanged after all the saves.
    EXPECT_EQ(hashOf(database), before);
}

// The chart pane's chart is printed on a page of its own after the grid, or alone as the pane's
// menu chooses; hidden, the printout is the grid's. Saved alone as a picture or in the workbook
// beside the exported cells.
TEST_F(RunnerOutputTest, TheShownChartIsPrintedAfterTheGridOrAloneAndWrittenIntoFiles)
{
    auto w = open(QStringLiteral("营业日报"));
    ReportChartPane &pane = *w->chartPane();
    ASSERT_TRUE(pane.isVisible());
    ASSERT_GT(w->gridModel()->rowCount(), 1);
    const QString firstItem = w->gridModel()->data(w->gridModel()->index(0, 0)).toString();

    // With the chart pane shown, the preview holds the grid's page and then the chart's page.
    const Printout both = previewOf(*w, QStringLiteral("both.pdf"));
    ASSERT_EQ(both.pages, 2);
    EXPECT_TRUE(both.page(1).contains(QStringLiteral("共计"))) << "the grid first";
    // The grid's page numbers count the chart's page, which has its own number.
    EXPECT_TRUE(both.page(1).simplified().contains(GridPrintLayout::pageText(1, 2).simplified()));
    EXPECT_TRUE(both.page(2).simplified().contains(GridPrintLayout::pageText(2, 2).simplified()));
    const QString chartPage = both.page(2);
    EXPECT_TRUE(chartPage.contains(QStringLiteral("营业日报"))) << chartPage.toStdString();
    EXPECT_TRUE(chartPage.contains(firstItem)) << "the bars' labels";
    EXPECT_FALSE(chartPage.contains(QStringLiteral("共计"))) << "no grid on the chart's page";

    // Set to print the chart alone: one landscape page with the bars' labels and no grid total.
    pane.setPrintPages(ChartPrintLayout::Pages::Chart);
    const Printout alone = previewOf(*w, QStringLiteral("alone.pdf"));
    EXPECT_EQ(alone.pages, 1);
    EXPECT_TRUE(alone.landscape);
    EXPECT_TRUE(alone.page(1).contains(firstItem));
    EXPECT_FALSE(alone.page(1).contains(QStringLiteral("共计")));

    const QString png = out.filePath(QStringLiteral("日报.png"));
    ui.expectSaveFile(png).expectOfferToOpen(QStringLiteral("数据已输出至") + png,
                                             OpenChoice::None);
    // The pane's export signal is emitted directly with the png kind, and the picture is written
    // at 1200 × 800.
    Q_EMIT pane.exportRequested(QStringLiteral("png"));
    ui.verify();
    EXPECT_EQ(ui.lastFilter(), QStringLiteral("PNG图片(*.png)"));
    EXPECT_EQ(QImage(png).size(), QSize(1200, 800));

    const QString book = out.filePath(QStringLiteral("日报.xlsx"));
    ui.expectSaveFile(book).expectOfferToOpen(QStringLiteral("数据已输出至"), OpenChoice::None);
    click(*w, "ToolButton10");
    ui.verify();
    // unzip -p prints the chart part of the workbook, which must hold a bar chart.
    const QString chartXml =
        tool(QStringLiteral("unzip"),
             {QStringLiteral("-p"), book, QStringLiteral("xl/charts/chart1.xml")});
    EXPECT_TRUE(chartXml.contains(QStringLiteral("<c:barChart>")));
    // Below the title, the condition and the titles: one item a row, in the grid's order.
    const int last = 3 + w->gridModel()->rowCount();
    // The category range runs from A4 to A(3 + rows); with 5 rows, for example, that is $A$4:$A$8.
    EXPECT_TRUE(chartXml.contains(QStringLiteral("<c:f>'营业日报'!$A$4:$A$%1</c:f>").arg(last)))
        << chartXml.toStdString();
    test::XlsxSheet sheet;
    ASSERT_TRUE(sheet.read(book));
    EXPECT_EQ(sheet.text(QStringLiteral("A4")), firstItem);

    // After F10, the preview holds only the grid's page, as it does when the pane is hidden.
    press(*w, Qt::Key_F10);
    const Printout grid = previewOf(*w, QStringLiteral("grid.pdf"));
    EXPECT_EQ(grid.pages, 1);
    EXPECT_TRUE(grid.page(1).contains(QStringLiteral("共计")));
}

}  // namespace

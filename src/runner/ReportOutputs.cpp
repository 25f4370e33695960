/*
 * Turns the runner window's grid, chart pane and template page into printouts, previews, PDF,
 * Excel and chart files. Each long job goes to SlicedWork as a step function that writes one page
 * or one batch of rows per call. A single-shot connection sends that job's end to paperEnded or
 * excelEnded, which tidy up. A template page is made by TemplatePageMaker, whose finished signal
 * reaches pageEnded. A Paper holds one printout's printer and painter and sits in m_paper from
 * startPaper until paperEnded; a PDF is written to a ".part" file and renamed onto its target only
 * after a good write.
 */
#include "ReportOutputs.h"

#include "ReportChartPane.h"
#include "ShowReportFrm.h"
#include "TemplateDesignFrm.h"
#include "TemplateDocument.h"
#include "TemplatePreview.h"
#include "TemplatePrintout.h"
#include "services/Clock.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/UiPlatform.h"
#include "services/report/ExportFileName.h"
#include "services/report/ReportExcelExport.h"
#include "services/report/ReportGridModel.h"
#include "services/report/TemplateRows.h"
#include "ui/ChartPicture.h"
#include "ui/ReportGridView.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace tavi {

namespace {

// Rows of the workbook written in one step between two looks at the clock.
constexpr int kExcelStep = 200;

}  // namespace

// A printout being painted a page at a time: on a printer, or into a PDF beside its final name.
struct ReportOutputs::Paper
{
    // Null until openPrinter or pdfPaper fills it; the handle carries its own deleter, so a Paper
    // frees whichever printer it got.
    UiPlatform::PrinterHandle printer{nullptr, nullptr};
    // Declared after the printer so it is destroyed first; it is opened in startPaper and ended in
    // paperEnded or in the destructor.
    QPainter painter;
    // Paints the page of an index with the painter opened on the printer.
    std::function<void(QPainter &, int)> paint;
    // The indices of the pages printed, in order.
    QList<int> pages;
    // The PDF being written; empty on a printer.
    QString part;
    // Position in pages of the next page to paint; the step returns it after each page, so after
    // the third of five pages SlicedWork sees 3 of 5.
    int next = 0;
};

namespace {

// The grid's pages laid out on the paper's printer, each painted in 1/96 inch.
void gridOnPaper(const std::shared_ptr<ChartPrintLayout> &layout, QList<int> *pages,
                 std::function<void(QPainter &, int)> *paint, QPrinter &printer)
{
    // layOut returns the page count for this printer's paper, and every index is printed in order:
    // a 4-page layout gives pages {0, 1, 2, 3}.
    const int count = layout->layOut(printer);
    for (int index = 0; index < count; ++index)
        *pages << index;
    // Device pixels per 1/96 inch: a 600 dpi printer gives 6.25, so the layout's coordinates come
    // out at the same physical size at any resolution.
    const double unit = printer.resolution() / 96.0;
    *paint = [layout, unit](QPainter &painter, int index) {
        // save and restore keep the scale from piling up, because the same painter paints every
        // page of the job.
        painter.save();
        painter.scale(unit, unit);
        layout->paintPage(painter, index);
        painter.restore();
    };
}

}  // namespace

// The window is the QObject parent, so the outputs go when the window goes.
ReportOutputs::ReportOutputs(TfrmReportShow &window) : QObject(&window), m_window(window)
{
    // done is widened to 64 bits before it is multiplied by 100, so large counts stay in range; a
    // total of 0 shows 100. For example, 50 of 200 rows shows 25%.
    connect(&m_work, &SlicedWork::progressed, this, [this](int done, int total) {
        const int percent = total > 0 ? int(qint64(done) * 100 / total) : 100;
        Q_EMIT progressed(QStringLiteral("正在%1…已完成 %2%").arg(m_what).arg(percent));
    });
    connect(&m_maker, &TemplatePageMaker::finished, this, &ReportOutputs::pageEnded);
    // Page making sends no progress of its own here: every 100 ms the ticker reads the maker's
    // percent and elapsed milliseconds, which are shown as whole seconds.
    m_pageTicker.setInterval(100);
    connect(&m_pageTicker, &QTimer::timeout, this, [this] {
        Q_EMIT progressed(QStringLiteral("正在%1…已完成 %2%，已用时 %3 秒")
                              .arg(m_what)
                              .arg(m_maker.percent())
                              .arg(m_maker.elapsed() / 1000));
    });
}

ReportOutputs::~ReportOutputs()
{
    // The painter goes before the file it writes to is removed.
    if (m_paper && m_paper->painter.isActive()) {
        // An empty part means a real printer: the job is aborted so no half printout is sent. A
        // PDF painter just ends, and its part file is removed below.
        if (m_paper->part.isEmpty())
            m_paper->printer->abort();
        m_paper->painter.end();
    }
    if (m_paper && !m_paper->part.isEmpty())
        QFile::remove(m_paper->part);
}

// Entry for F8 and F9; it returns at once while another job is writing, so only one job at a time
// uses m_paper.
void ReportOutputs::printGrid(bool preview)
{
    const ReportDefinition &def = m_window.definition();
    // A selection list has no toolbar, so its keys print nothing either.
    if (def.type() == ReportType::InformationSelection || isWriting())
        return;
    // A template report prints its made page, not the grid: a preview only makes the page again,
    // and a print makes it and then runs printTemplate through pageEnded.
    if (def.type() == ReportType::Template) {
        if (preview) {
            loadTemplate();
            return;
        }
        loadTemplate([this] { printTemplate(); });
        return;
    }
    // The preview lays its pages out on the default paper, so only the printer needs one
    // installed.
    if (!preview && UiPlatform::instance().printerNames().isEmpty()) {
        MsgInfo(&m_window, QStringLiteral("请先安装打印机！"));
        return;
    }
    // The job is the same description that the preview and the printer dialog are given; title and
    // orientation come from the window and the layout.
    UiPlatform::PrintJob job;
    job.title = m_window.windowTitle();
    // The platform preview gets the layout to paint and its page list. Its own print and PDF
    // buttons come back through printGrid(false) and exportToPdf, so they take the same guarded
    // paths as F8 and the PDF button.
    if (preview) {
        std::shared_ptr<ChartPrintLayout> layout = printout();
        job.landscape = layout->landscape();
        job.paint = [layout](QPrinter &printer) { layout->paint(printer); };
        job.pages = layout;
        job.printOut = [this] { printGrid(false); };
        job.exportPdf = [this] { exportToPdf(); };
        UiPlatform::instance().preview(&m_window, job);
        return;
    }
    const std::shared_ptr<ChartPrintLayout> layout = printout();
    auto paper = std::make_unique<Paper>();
    job.landscape = layout->landscape();
    // A null handle means no printer was opened (for example, the user cancelled), and nothing is
    // printed.
    paper->printer = UiPlatform::instance().openPrinter(&m_window, job);
    if (!paper->printer)
        return;
    // The pages are laid out on the printer's own paper, so the count asked about in printPaper is
    // the real one.
    gridOnPaper(layout, &paper->pages, &paper->paint, *paper->printer);
    printPaper(std::move(paper));
}

void ReportOutputs::printPaper(std::unique_ptr<Paper> paper)
{
    // A long printout goes to paper only when the user has seen how long it is.
    if (paper->pages.size() > GridPrintLayout::kPagesToConfirm &&
        !MsgAsk(&m_window, QStringLiteral("共%1页，确定打印？").arg(paper->pages.size())))
        return;
    // The word passed here is also what isPrinting compares m_what against.
    startPaper(std::move(paper), QStringLiteral("打印"));
}

// Unlike printGrid, the job sets askPrinter, and its orientation comes from the preview's page
// setup, not from the grid layout.
void ReportOutputs::printTemplate()
{
    if (isWriting())
        return;
    UiPlatform::PrintJob job;
    job.title = m_window.windowTitle();
    job.askPrinter = true;
    job.landscape =
        m_window.templatePreview()->printerLayout().orientation() == QPageLayout::Landscape;
    auto paper = std::make_unique<Paper>();
    paper->printer = UiPlatform::instance().openPrinter(&m_window, job);
    if (!paper->printer)
        return;
    templateOnPaper(*paper);
    printPaper(std::move(paper));
}

void ReportOutputs::templateOnPaper(Paper &paper) const
{
    const TemplatePreview &preview = *m_window.templatePreview();
    QPrinter &printer = *paper.printer;
    // The paper of the page setup, whatever the printer had.
    printer.setPageLayout(preview.printerLayout());
    // forPrinter may give a printout laid out again for this printer; null means the preview's own
    // printout already fits and is used as it is.
    const std::shared_ptr<const TemplatePrintout> other = preview.printout().forPrinter(printer);
    const TemplatePrintout &pages = other ? *other : preview.printout();
    paper.pages = pages.pagesFor(printer);
    // other is captured so that a re-laid printout lives as long as the paint function; pages
    // points either into it or into the preview's printout, and printer is the Paper's.
    paper.paint = [other, &pages, &printer](QPainter &painter, int index) {
        pages.printPage(painter, printer, index);
    };
}

// The office name, the condition text of the last run and the user name, in the order
// ReportTemplate::Variables takes them; the designer and page making use the same set.
ReportTemplate::Variables ReportOutputs::templateVariables() const
{
    return {session().SysInfo.OfficeName, m_window.conditionText(), session().SysInfo.UserName};
}

// The chart is included only when the pane's print choice is not Grid-only; otherwise an empty
// ChartData goes in and the layout prints the grid alone.
std::unique_ptr<ChartPrintLayout> ReportOutputs::printout() const
{
    const ReportChartPane &pane = *m_window.chartPane();
    const ChartPrintLayout::Pages pages = pane.printPages();
    return std::make_unique<ChartPrintLayout>(
        *m_window.gridModel(), printTexts(),
        pages == ChartPrintLayout::Pages::Grid ? ChartData() : pane.chart().data(), pages,
        m_window.grid()->grouping());
}

void ReportOutputs::exportChart(const QString &suffix)
{
    if (isWriting())
        return;
    const ReportChartPane &pane = *m_window.chartPane();
    // A pane that draws nothing says why, and that same text is shown instead of a file dialog.
    if (!pane.problem().isEmpty()) {
        MsgInfo(&m_window, pane.problem());
        return;
    }
    // Any suffix other than pdf or svg gets the PNG filter.
    const QString filter = suffix == QLatin1String("pdf")   ? QStringLiteral("PDF文件(*.pdf)")
                           : suffix == QLatin1String("svg") ? QStringLiteral("SVG图片(*.svg)")
                                                            : QStringLiteral("PNG图片(*.png)");
    const QString fileName = askExportFile(QStringLiteral("导出图表"), suffix, filter);
    if (fileName.isEmpty())
        return;
    // The picture is written at once, not in slices; a non-empty return is the error text.
    const QString error = ChartPicture(pane.chart().data(), m_window.windowTitle()).write(fileName);
    if (!error.isEmpty()) {
        MsgInfo(&m_window, QStringLiteral("信息导出失败!\n") + error);
        return;
    }
    ExportFileName::remember(fileName);
    offerToOpen(fileName);
}

GridPrintLayout::Texts ReportOutputs::printTexts() const
{
    // The office name is put in front of the window title to make the printed heading; the time is
    // read when the printout is built.
    return {session().SysInfo.OfficeName + m_window.windowTitle(), m_window.conditionText(),
            session().SysInfo.UserName, Clock::now()};
}

// Returns false without starting anything when a page is already being made or the template file
// cannot be read; in both cases m_afterPage keeps whatever it held.
bool ReportOutputs::loadTemplate(std::function<void()> then)
{
    if (m_maker.isRunning())
        return false;
    const QString name = m_window.definition().mxReportName;
    const QString folder = ReportTemplate::folder(session().SysInfo.AppPath);
    QString text;
    QString error;
    if (!ReportTemplate::read(folder, name, &text, &error)) {
        MsgInfo(&m_window, error);
        return false;
    }
    const ReportGridModel &model = *m_window.gridModel();
    TemplatePageMaker::Order order;
    order.templateText = text;
    order.rows = TemplateRows(model);
    order.variables = templateVariables();
    order.folder = folder;
    order.printer = m_window.templatePreview()->printerLayout();
    order.sourceDpi = TemplatePrintout::screenDpi();
    // The rows are copied out of the model here, before the order is handed to the worker thread
    // that makes the page.
    order.rows.take(model, order.rows.rowCount());
    // Set before startPage so pageEnded finds it; a later call replaces an earlier pending action
    // only once that page has ended.
    m_afterPage = std::move(then);
    startPage(std::move(order));
    return true;
}

void ReportOutputs::layOutTemplate(const QString &page, const QPageLayout &paper)
{
    const TemplatePreview &preview = *m_window.templatePreview();
    // An empty page has nothing to lay out, so the shown page stays.
    if (isWriting() || page.isEmpty())
        return;
    TemplatePageMaker::Order order;
    order.page = page;
    order.folder = preview.document()->folder();
    order.printer = paper;
    order.sourceDpi = TemplatePrintout::screenDpi();
    startPage(std::move(order));
}

void ReportOutputs::startPage(TemplatePageMaker::Order order)
{
    // The same word feeds the ticker's progress text and the stop button's choice in the window.
    m_what = QStringLiteral("生成报表页面");
    m_maker.start(std::move(order));
    m_pageTicker.start();
    Q_EMIT writingChanged(true);
}

void ReportOutputs::pageEnded(TemplatePageMaker::Outcome outcome)
{
    m_pageTicker.stop();
    // Taken out before anything else, so a page made later does not run this action again; a
    // cancel or a failure simply drops it.
    const std::function<void()> then = std::exchange(m_afterPage, nullptr);
    Q_EMIT writingChanged(false);
    // On a cancel, the print or PDF that waited for this page does not happen.
    if (outcome == TemplatePageMaker::Outcome::Cancelled) {
        Q_EMIT cancelled(QStringLiteral("报表页面的生成已取消，显示的仍是原来的页面"));
        return;
    }
    if (outcome == TemplatePageMaker::Outcome::Failed) {
        MsgInfo(&m_window, QStringLiteral("报表模板文件") + m_window.definition().mxReportName +
                               QStringLiteral("有错误：") + m_maker.error());
        return;
    }
    std::unique_ptr<TemplatePageMaker::Page> page = m_maker.takePage();
    // Copied before the page is moved into the preview, because the page object is no longer
    // reachable afterwards.
    const QStringList refused = page->refused;
    m_window.templatePreview()->showPage(std::move(page));
    if (!refused.isEmpty())
        MsgInfo(&m_window,
                QStringLiteral("报表模板引用的这些文件没有显示：\n") + refused.join(u'\n'));
    // Runs only after a made page is shown, for example printTemplate after F8 on a template
    // report.
    if (then)
        then();
}

void ReportOutputs::designTemplate()
{
    const ReportDefinition &def = m_window.definition();
    // Only template reports have a template file; for any other type this does nothing.
    if (def.type() != ReportType::Template)
        return;
    const QString folder = ReportTemplate::folder(session().SysInfo.AppPath);
    QString text;
    QString error;
    if (!ReportTemplate::read(folder, def.mxReportName, &text, &error)) {
        MsgInfo(&m_window, error);
        return;
    }
    TfrmTemplateDesign designer(folder, def.mxReportName, text, *m_window.gridModel(),
                                templateVariables(), &m_window);
    // Only an accepted designer makes the page again from the saved file; a cancel leaves the
    // shown page.
    if (UiPlatform::instance().execModal(designer) == QDialog::Accepted)
        loadTemplate();
}

void ReportOutputs::saveTemplatePdf()
{
    if (isWriting())
        return;
    QString fileName = UiPlatform::instance().saveFileName(
        &m_window, QStringLiteral("保存为PDF"), m_window.windowTitle() + QStringLiteral(".pdf"),
        QStringLiteral("PDF文件(*.pdf)"));
    if (fileName.isEmpty())
        return;
    // A name typed without a suffix gets ".pdf": "report" becomes "report.pdf", while "report.txt"
    // stays as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    if (QFileInfo::exists(fileName) &&
        !MsgAsk(&m_window, QStringLiteral("文件已存在，您需要覆盖该文件吗？")))
        return;
    // The page was made beforehand (exportToPdf calls this only after loadTemplate), so the paper
    // is laid out from the preview at once.
    std::unique_ptr<Paper> paper = pdfPaper(fileName);
    templateOnPaper(*paper);
    startPaper(std::move(paper), QStringLiteral("导出PDF"));
}

std::unique_ptr<ReportOutputs::Paper> ReportOutputs::pdfPaper(const QString &fileName)
{
    // paperEnded renames the part file to this name, so it must be set before the paper starts.
    m_fileName = fileName;
    auto paper = std::make_unique<Paper>();
    // Written beside the target first, so a failure or a cancel leaves an older file as it was.
    paper->part = fileName + QStringLiteral(".part");
    // HighResolution gives the PDF the printer resolution that gridOnPaper scales to.
    paper->printer = UiPlatform::PrinterHandle(new QPrinter(QPrinter::HighResolution),
                                               [](QPrinter *p) { delete p; });
    paper->printer->setOutputFormat(QPrinter::PdfFormat);
    paper->printer->setOutputFileName(paper->part);
    paper->printer->setDocName(m_window.windowTitle());
    return paper;
}

QString ReportOutputs::askExportFile(const QString &caption, const QString &suffix,
                                     const QString &filter, const QString &oldSuffix)
{
    const QString typed = UiPlatform::instance().saveFileName(
        &m_window, caption, ExportFileName::proposal(m_window.windowTitle(), suffix), filter);
    if (typed.isEmpty())
        return QString();
    // withSuffix adds the suffix or puts it in place of oldSuffix, so the overwrite question below
    // asks about the name really written.
    QString fileName = ExportFileName::withSuffix(typed, suffix, oldSuffix);
    if (QFileInfo::exists(fileName) &&
        !MsgAsk(&m_window, QStringLiteral("文件已存在，您需要覆盖该文件吗？")))
        return QString();
    return fileName;
}

// writingChanged(true) comes after the work has started, so the window's isWriting already reads
// true when it disables its controls.
void ReportOutputs::startWriting(int total, SlicedWork::Step step, const QString &what)
{
    m_what = what;
    m_work.start(total, std::move(step));
    Q_EMIT writingChanged(true);
}

// Only one job runs at a time, so cancelling the maker when it runs, else the sliced work, reaches
// whichever one it is.
void ReportOutputs::cancel()
{
    if (m_maker.isRunning())
        m_maker.cancel();
    else
        m_work.cancel();
}

void ReportOutputs::exportToPdf()
{
    const ReportDefinition &def = m_window.definition();
    if (def.type() == ReportType::InformationSelection || isWriting())
        return;
    if (def.type() == ReportType::Template) {
        // The PDF of a template report is its page: the page is made again from the current rows,
        // then saveTemplatePdf asks for the file.
        loadTemplate([this] { saveTemplatePdf(); });
        return;
    }
    const QString fileName = askExportFile(QStringLiteral("导出PDF"), QStringLiteral("pdf"),
                                           QStringLiteral("PDF文件(*.pdf)"));
    if (fileName.isEmpty())
        return;
    const std::shared_ptr<ChartPrintLayout> layout = printout();
    std::unique_ptr<Paper> paper = pdfPaper(fileName);
    // The orientation is set before gridOnPaper lays out the pages, because the page count depends
    // on it.
    paper->printer->setPageOrientation(layout->landscape() ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
    gridOnPaper(layout, &paper->pages, &paper->paint, *paper->printer);
    startPaper(std::move(paper), QStringLiteral("导出PDF"));
}

void ReportOutputs::startPaper(std::unique_ptr<Paper> paper, const QString &what)
{
    // A page range of the print dialog may hold none of the pages.
    if (paper->pages.isEmpty()) {
        MsgInfo(&m_window, QStringLiteral("所选的页不在报表中，没有可打印的页。"));
        return;
    }
    // A painter that cannot open on a PDF printer leaves a part file, which is removed; a printer
    // that refuses leaves nothing to clean.
    if (!paper->painter.begin(paper->printer.get())) {
        if (!paper->part.isEmpty())
            QFile::remove(paper->part);
        MsgInfo(&m_window, paper->part.isEmpty()
                               ? QStringLiteral("打印失败，打印机没有接受这份打印。")
                               : QStringLiteral("信息导出失败!"));
        return;
    }
    // The reference p stays valid after the move, because it points at the Paper object, not at
    // the unique_ptr.
    m_paper = std::move(paper);
    Paper &p = *m_paper;
    // m_work is shared with the Excel export, so the single-shot connection makes this job's end
    // reach paperEnded only once.
    connect(&m_work, &SlicedWork::finished, this, &ReportOutputs::paperEnded,
            Qt::SingleShotConnection);
    startWriting(
        int(p.pages.size()),
        [&p] {
            // Each page after the first needs newPage; a refused new page returns -1, which ends
            // the work as failed. Otherwise the step returns pages done, e.g. 1 after the first.
            if (p.next > 0 && !p.printer->newPage())
                return -1;
            p.paint(p.painter, p.pages[p.next]);
            return ++p.next;
        },
        what);
}

void ReportOutputs::paperEnded(SlicedWork::Outcome outcome)
{
    std::unique_ptr<Paper> paper = std::move(m_paper);
    const bool toPrinter = paper->part.isEmpty();
    // Only a finished printer job is sent; a cancel or a failure aborts it before the painter
    // ends.
    if (toPrinter && outcome != SlicedWork::Outcome::Done)
        paper->printer->abort();
    paper->painter.end();
    Q_EMIT writingChanged(false);
    if (toPrinter) {
        if (outcome == SlicedWork::Outcome::Cancelled)
            Q_EMIT cancelled(QStringLiteral("打印已取消"));
        else if (outcome == SlicedWork::Outcome::Failed ||
                 paper->printer->printerState() == QPrinter::Error)
            MsgInfo(&m_window, QStringLiteral("打印失败，打印机没有接受这份打印。"));
        return;
    }
    const QString fileName = m_fileName;
    // The steps run in order and stop at the first false. The old target is removed only once a
    // complete part exists, and the rename happens only after that removal; if any step fails, the
    // old file stays and the part is removed.
    const bool written = outcome == SlicedWork::Outcome::Done &&
                         paper->printer->printerState() != QPrinter::Error &&
                         QFileInfo::exists(paper->part) &&
                         (!QFileInfo::exists(fileName) || QFile::remove(fileName)) &&
                         QFile::rename(paper->part, fileName);
    if (!written)
        QFile::remove(paper->part);
    // A cancel says so in the strip; only a failure gets the message box.
    if (outcome == SlicedWork::Outcome::Cancelled) {
        Q_EMIT cancelled(QStringLiteral("导出已取消，没有写入文件"));
        return;
    }
    if (!written) {
        MsgInfo(&m_window, QStringLiteral("信息导出失败!"));
        return;
    }
    ExportFileName::remember(fileName);
    MsgInfo(&m_window, QStringLiteral("数据已输出至") + fileName);
}

void ReportOutputs::exportToExcel()
{
    if (m_window.definition().type() == ReportType::InformationSelection || isWriting())
        return;
    // The workbook is xlsx whatever was typed, and the name says so.
    const QString fileName =
        askExportFile(QStringLiteral("导出Excel"), QStringLiteral("xlsx"),
                      QStringLiteral("Excel文件(*.xlsx)"), QStringLiteral("xls"));
    if (fileName.isEmpty())
        return;
    // excelEnded reads the name from here once the sliced work ends.
    m_fileName = fileName;
    m_excel = std::make_unique<ReportExcelExport>(
        *m_window.gridModel(),
        ReportExcelExport::Heading{session().SysInfo.OfficeName, m_window.windowTitle(),
                                   m_window.conditionText()},
        m_window.grid()->grouping());
    // The chart shown beside the grid goes into the workbook too.
    const ReportChartPane &pane = *m_window.chartPane();
    // Pages other than Grid mean the pane's chart is part of the printout, so the workbook gets it
    // too.
    if (pane.printPages() != ChartPrintLayout::Pages::Grid)
        m_excel->setChart(pane.chart().data(), m_window.windowTitle());
    const QString error = m_excel->begin(fileName);
    if (!error.isEmpty()) {
        // A workbook that does not begin is dropped at once, and no work starts.
        m_excel.reset();
        MsgInfo(&m_window, QStringLiteral("信息导出失败!\n") + error);
        return;
    }
    ReportExcelExport *excel = m_excel.get();
    // The same single-shot rule as startPaper, so excelEnded runs once for this export.
    connect(&m_work, &SlicedWork::finished, this, &ReportOutputs::excelEnded,
            Qt::SingleShotConnection);
    startWriting(
        excel->rowCount(),
        [excel] {
            const int written = excel->writeRows(kExcelStep);
            // Rows were left, so nothing written means the workbook failed.
            return written == 0 && excel->rowCount() > 0 ? -1 : written;
        },
        QStringLiteral("导出Excel"));
}

void ReportOutputs::excelEnded(SlicedWork::Outcome outcome)
{
    // Taken out first, so m_excel is empty again whatever the outcome is.
    std::unique_ptr<ReportExcelExport> excel = std::move(m_excel);
    Q_EMIT writingChanged(false);
    if (outcome == SlicedWork::Outcome::Cancelled) {
        // A cancelled workbook is aborted, not finished.
        excel->abort();
        Q_EMIT cancelled(QStringLiteral("导出已取消，没有写入文件"));
        return;
    }
    // finish reports failure as error text; an empty string means the file was written.
    const QString error = excel->finish();
    if (!error.isEmpty()) {
        MsgInfo(&m_window, QStringLiteral("信息导出失败!\n") + error);
        return;
    }
    ExportFileName::remember(m_fileName);
    offerToOpen(m_fileName);
}

void ReportOutputs::offerToOpen(const QString &fileName)
{
    UiPlatform &ui = UiPlatform::instance();
    QString open;
    // The three choices are the file, its folder or nothing; the folder is the file's absolute
    // path.
    switch (ui.offerToOpen(&m_window, messageText(session().MsgTitle),
                           messageText(QStringLiteral("数据已输出至") + fileName))) {
    case UiPlatform::OpenChoice::File:
        open = fileName;
        break;
    case UiPlatform::OpenChoice::Folder:
        open = QFileInfo(fileName).absolutePath();
        break;
    case UiPlatform::OpenChoice::None:
        return;
    }
    // openPath failing means nothing opened the path, and the message names the path that was
    // tried.
    if (!ui.openPath(open))
        MsgInfo(&m_window, QStringLiteral("没有可以打开“%1”的程序").arg(open));
}

}  // namespace tavi

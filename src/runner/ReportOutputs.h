#pragma once

#include "TemplatePageMaker.h"
#include "services/SlicedWork.h"
#include "services/report/ReportTemplate.h"
#include "ui/ChartPrintLayout.h"
#include "ui/GridPrintLayout.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace tavi {

class ReportExcelExport;
class TfrmReportShow;

/// What the runner makes of its grid besides showing it: the printout and its preview, the PDF
/// and Excel files, and a template report's page. The long ones (the printout, PDF, Excel) are
/// written a slice at a time between the window's events, and a template's page is made on a
/// worker thread, with progress and a cancel; meanwhile the grid and the page shown stay as they
/// are.
class ReportOutputs : public QObject
{
    Q_OBJECT

public:
    explicit ReportOutputs(TfrmReportShow &window);
    ~ReportOutputs() override;

    /// "打印F8" (at once, on the current printer) and "预览F9" of the grid.
    void printGrid(bool preview);
    /// Starts making the template's page from the grid beside the window; the embedded preview
    /// shows it when it is made, and `then` runs after. A missing or broken template is
    /// reported, a cancel says so, and either way the page shown stays as it was. False when
    /// nothing was started.
    bool loadTemplate(std::function<void()> then = nullptr);
    /// A page filled already (the one shown, on another paper; one saved before) read and laid
    /// out beside the window, then shown; the page shown stays until then.
    void layOutTemplate(const QString &page, const QPageLayout &paper);
    /// The template designer on the report's template file.
    void designTemplate();
    /// Asks for a file and writes the grid into a workbook there, with the chart pane's chart
    /// while the pane is shown.
    void exportToExcel();
    /// Asks for a file and writes there what the printout prints (a template report: its page).
    void exportToPdf();
    /// Asks for a file and saves the template report's page shown there as PDF, a page at a
    /// time.
    void saveTemplatePdf();
    /// The template report's page shown, through the print dialog, a page at a time.
    void printTemplate();
    /// Asks for a file and writes the chart pane's chart there (png, svg or pdf by `suffix`).
    void exportChart(const QString &suffix);

    /// True while a printout or a file is being written, or a template's page made.
    bool isWriting() const { return m_work.isRunning() || m_maker.isRunning(); }
    /// True while a template's page is being made.
    bool isMakingPage() const { return m_maker.isRunning(); }
    /// Stops the file being written; nothing is left where it was to go.
    void cancel();
    /// True while a printout goes to the printer (not into a file).
    bool isPrinting() const { return isWriting() && m_what == QStringLiteral("打印"); }
    /// Milliseconds the file has been written for.
    qint64 elapsed() const { return m_maker.isRunning() ? m_maker.elapsed() : m_work.elapsed(); }

    /// The texts around a printed grid: office and report name, condition, operator, time.
    GridPrintLayout::Texts printTexts() const;
    ReportTemplate::Variables templateVariables() const;
    /// The printout of 打印F8, 预览F9 and 导出PDF: the grid, with the chart pane's chart as
    /// the pane's print choice says while the pane is shown.
    std::unique_ptr<ChartPrintLayout> printout() const;

Q_SIGNALS:
    /// A file started or stopped being written.
    void writingChanged(bool writing);
    /// How far the file is, in words.
    void progressed(const QString &text);
    /// The writing was cancelled, in words.
    void cancelled(const QString &text);

private:
    /// The file an export writes: the dated proposal, `suffix` added (or put in place of
    /// `oldSuffix`), an existing file replaced only on yes. Empty when the user declines.
    QString askExportFile(const QString &caption, const QString &suffix, const QString &filter,
                          const QString &oldSuffix = QString());
    void startWriting(int total, SlicedWork::Step step, const QString &what);
    void excelEnded(SlicedWork::Outcome outcome);
    struct Paper;
    /// A paper writing a PDF to `fileName` through a file beside it.
    std::unique_ptr<Paper> pdfPaper(const QString &fileName);
    /// The template's page shown, on the paper's printer with the preview's page setup.
    void templateOnPaper(Paper &paper) const;
    /// Prints, after asking when the printout is long.
    void printPaper(std::unique_ptr<Paper> paper);
    void startPaper(std::unique_ptr<Paper> paper, const QString &what);
    void paperEnded(SlicedWork::Outcome outcome);
    void offerToOpen(const QString &fileName);
    void startPage(TemplatePageMaker::Order order);
    void pageEnded(TemplatePageMaker::Outcome outcome);

    TfrmReportShow &m_window;
    SlicedWork m_work;
    QString m_what;
    QString m_fileName;
    std::unique_ptr<ReportExcelExport> m_excel;
    std::unique_ptr<Paper> m_paper;
    TemplatePageMaker m_maker;
    QTimer m_pageTicker;
    /// What follows the page being made (a print, a PDF).
    std::function<void()> m_afterPage;
};

}  // namespace tavi

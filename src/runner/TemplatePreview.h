#pragma once

#include "TemplatePageMaker.h"

#include <QPageLayout>
#include <QTextCursor>
#include <QWidget>
#include <memory>

class QLineEdit;
class QPrinter;
class QToolButton;

namespace tavi {

class PrintPreviewPages;
class TemplateDocument;
class TemplatePrintout;

/// The embedded preview `rmPrv` of a template report: the rendered page laid out in pages as
/// printing lays it out, each painted when it comes into view, with zoom, find, page setup,
/// print, open and save of a page (HTML with its images inside), save as PDF and Excel, and exit.
class TemplatePreview : public QWidget
{
    Q_OBJECT

public:
    explicit TemplatePreview(QWidget *parent = nullptr);
    ~TemplatePreview() override;

    /// Shows a rendered page whose images and style sheets come from `folder`; returns why
    /// each of those it asks for was refused.
    QStringList setHtml(const QString &html, const QString &folder);
    /// Shows a page made beside the window, laid out already, with the page setup it was laid out
    /// for; the page shown before goes.
    void showPage(std::unique_ptr<TemplatePageMaker::Page> page);
    /// The paper, orientation and margins chosen in the page setup.
    QPageLayout printerLayout() const;
    /// The page shown, as it was read.
    const QString &html() const { return m_html; }
    /// The page shown; empty before the first rendering.
    TemplateDocument *document() const { return m_document; }
    PrintPreviewPages *view() const { return m_view; }
    /// The pages shown, as the last layout made them.
    const TemplatePrintout &printout() const { return *m_printout; }
    /// Lays the page out on a printer (or a PDF) with the page setup chosen here.
    void printTo(QPrinter &printer) const;

    /// Finds `text` after the last find (from the top after the end), marks it in the preview
    /// and shows its page; returns that page (1 = first), 0 when the page does not hold it.
    int findNext(const QString &text);
    /// The page (1 = first) a position of the page falls on when printed.
    int pageOf(int position) const;
    /// "页面设置": paper, orientation and margins for the preview, the printout and the PDF. The
    /// page shown is laid out again here, or by the window beside itself when it takes
    /// `paperChosen`.
    void pageSetup();
    /// "保存": asks for a file and writes the page shown there as HTML, its images inside.
    void savePage();
    /// "打开": asks for a page saved before and shows it; the window lays it out beside itself
    /// when it takes `pageOpened`.
    void openPage();
    QLineEdit *findInput() const { return m_findText; }

Q_SIGNALS:
    /// "打印", "保存为PDF" and "导出Excel": the window writes them beside itself.
    void printRequested();
    /// Another paper was chosen; the page keeps the old one until it is laid out on it.
    void paperChosen(const QPageLayout &paper);
    /// A page saved before was opened, to be shown.
    void pageOpened(const QString &html);
    void pdfRequested();
    void excelRequested();

private:
    QToolButton *addButton(const QString &name, const QString &text, const QString &tip);
    /// Lays the pages out again on the paper chosen here.
    void layOut();
    /// The page with its images written into it, for a file that stands alone.
    QString standaloneHtml() const;

    std::unique_ptr<QPrinter> m_printer;
    /// The worker that laid the page shown out, while its layout holds the worker's fonts.
    std::shared_ptr<void> m_worker;
    TemplateDocument *m_document = nullptr;
    QString m_html;
    std::unique_ptr<TemplatePrintout> m_printout;
    PrintPreviewPages *m_view = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_findBar = nullptr;
    QLineEdit *m_findText = nullptr;
    /// The last find's match, marked in the preview.
    QTextCursor m_found;
};

}  // namespace tavi

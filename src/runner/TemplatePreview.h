#pragma once

#include <QWidget>
#include <memory>

class QPrintPreviewWidget;
class QPrinter;
class QToolButton;

namespace tavi {

class TemplateDocument;

/// The embedded preview `rmPrv` of a template report: the rendered page laid out in pages, with
/// zoom, print, save as PDF and save as Excel.
class TemplatePreview : public QWidget
{
    Q_OBJECT

public:
    explicit TemplatePreview(QWidget *parent = nullptr);
    ~TemplatePreview() override;

    /// Shows a rendered page whose images and style sheets come from `folder`; returns why
    /// each of those it asks for was refused.
    QStringList setHtml(const QString &html, const QString &folder);
    /// The page shown; empty before the first rendering.
    TemplateDocument *document() const { return m_document; }
    QPrintPreviewWidget *view() const { return m_view; }
    /// Lays the page out on a printer (or a PDF).
    void printTo(QPrinter &printer) const;

Q_SIGNALS:
    void printRequested();
    void pdfRequested();
    void excelRequested();

private:
    QToolButton *addButton(const QString &name, const QString &text, const QString &tip);

    std::unique_ptr<QPrinter> m_printer;
    TemplateDocument *m_document = nullptr;
    QPrintPreviewWidget *m_view = nullptr;
    QWidget *m_bar = nullptr;
};

}  // namespace tavi

/*
 * Shows a template report's page in pages as it prints: a bar of buttons, a find bar hidden until
 * asked for, and a `PrintPreviewPages` view painting a `TemplatePrintout` laid out over the
 * `TemplateDocument` shown. The document, its printout and the worker handle of a page from
 * `TemplatePageMaker` are swapped as one, and the printout always goes before its document,
 * because its laid-out copy is the document's child. `m_printer` keeps the page setup: `layOut`
 * gives it to the printout with its margins and gives the view the bare sheet. Page setup and open
 * hand their result to the window through signals when it listens, and otherwise act here.
 */
#include "TemplatePreview.h"

#include "TemplateDocument.h"
#include "TemplatePageMaker.h"
#include "TemplatePrintout.h"
#include "services/Messages.h"
#include "services/UiPlatform.h"
#include "services/report/ExportFileName.h"
#include "services/report/ReportTemplate.h"
#include "ui/PrintPreviewPages.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavi {

namespace {

// The largest page file opened: a saved page holds its images, so it is larger than a template.
constexpr qint64 kMaxPageBytes = 64ll << 20;

}  // namespace

TemplatePreview::TemplatePreview(QWidget *parent)
    : QWidget(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("rmPrv"));
    m_document = new TemplateDocument(this);
    // The printout keeps a reference to the document, so the document is made first and must
    // outlive every printout built over it.
    m_printout = std::make_unique<TemplatePrintout>(*m_document);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_bar);

    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("pnlFind"));
    auto *findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(4, 0, 4, 2);
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("edtFind"));
    m_findText->setPlaceholderText(QStringLiteral("要查找的文字"));
    findRow->addWidget(m_findText, 1);
    auto *next = new QToolButton(m_findBar);
    next->setObjectName(QStringLiteral("btnFindNext"));
    next->setText(QStringLiteral("查找下一个"));
    findRow->addWidget(next);
    m_findBar->hide();
    layout->addWidget(m_findBar);
    // An empty find text does nothing, so Enter in an empty field neither searches nor shows the
    // not-found message.
    const auto find = [this] {
        if (!m_findText->text().isEmpty())
            findNext(m_findText->text());
    };
    connect(next, &QToolButton::clicked, this, find);
    connect(m_findText, &QLineEdit::returnPressed, this, find);

    m_view = new PrintPreviewPages(this);
    m_view->setObjectName(QStringLiteral("prvPages"));
    // A whole page in a window is too small to read; the page's width is what one reads by.
    m_view->setFit(PrintPreviewPages::Fit::Width);
    layout->addWidget(m_view, 1);

    // Each step multiplies or divides by 1.25, so one zoom in and one zoom out come back to the
    // zoom they started from.
    connect(
        addButton(QStringLiteral("btnZoomIn"), QStringLiteral("放大"), QStringLiteral("放大预览")),
        &QToolButton::clicked, m_view, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    connect(
        addButton(QStringLiteral("btnZoomOut"), QStringLiteral("缩小"), QStringLiteral("缩小预览")),
        &QToolButton::clicked, m_view, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    connect(addButton(QStringLiteral("btnFitWidth"), QStringLiteral("适合宽度"),
                      QStringLiteral("页面宽度适合窗口")),
            &QToolButton::clicked, m_view,
            [this] { m_view->setFit(PrintPreviewPages::Fit::Width); });
    connect(addButton(QStringLiteral("btnWholePage"), QStringLiteral("整页"),
                      QStringLiteral("整页显示")),
            &QToolButton::clicked, m_view,
            [this] { m_view->setFit(PrintPreviewPages::Fit::Page); });
    const auto showFind = [this] {
        m_findBar->show();
        m_findText->setFocus();
        // The last text is selected so that typing replaces it.
        m_findText->selectAll();
    };
    connect(addButton(QStringLiteral("btnTplFind"), QStringLiteral("查找"),
                      QStringLiteral("在报表中查找文字 (Ctrl+F)")),
            &QToolButton::clicked, this, showFind);
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    // Ctrl+F works only while the focus is in this preview or one of its children.
    findKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, showFind);
    connect(addButton(QStringLiteral("btnTplPageSetup"), QStringLiteral("页面设置"),
                      QStringLiteral("纸张、方向和页边距")),
            &QToolButton::clicked, this, &TemplatePreview::pageSetup);
    connect(addButton(QStringLiteral("btnTplPrint"), QStringLiteral("打印"),
                      QStringLiteral("选择打印机后打印报表")),
            &QToolButton::clicked, this, &TemplatePreview::printRequested);
    connect(addButton(QStringLiteral("btnTplOpen"), QStringLiteral("打开"),
                      QStringLiteral("打开以前保存的报表页面")),
            &QToolButton::clicked, this, &TemplatePreview::openPage);
    connect(addButton(QStringLiteral("btnTplSave"), QStringLiteral("保存"),
                      QStringLiteral("把报表页面连同图片保存为网页文件，以后可以打开")),
            &QToolButton::clicked, this, &TemplatePreview::savePage);
    connect(addButton(QStringLiteral("btnTplPdf"), QStringLiteral("保存为PDF"),
                      QStringLiteral("把报表保存为PDF文件")),
            &QToolButton::clicked, this, &TemplatePreview::pdfRequested);
    connect(addButton(QStringLiteral("btnTplExcel"), QStringLiteral("导出Excel"),
                      QStringLiteral("把报表的数据导出为Excel文件")),
            &QToolButton::clicked, this, &TemplatePreview::excelRequested);
    connect(addButton(QStringLiteral("btnTplExit"), QStringLiteral("退出"),
                      QStringLiteral("关闭报表窗口")),
            &QToolButton::clicked, this, [this] { window()->close(); });
    bar->addStretch(1);
    // Gives the view a printout from the start: that of the empty document, on the printer's
    // default page layout.
    layOut();
}

// Members are destroyed in reverse order of declaration, before the QObject base deletes its
// children. The document is therefore deleted here by hand, so that it is gone while `m_worker` is
// still held. The view drops its pointer first so that it never paints a printout that is gone.
TemplatePreview::~TemplatePreview()
{
    // The page's layout holds the fonts of the worker that made it: it goes first.
    m_view->setPrintout(nullptr, QPageLayout());
    m_printout.reset();
    delete std::exchange(m_document, nullptr);
}

// Buttons go onto the bar in the order they are added; the stretch added after the last one keeps
// them all at the left.
QToolButton *TemplatePreview::addButton(const QString &name, const QString &text,
                                        const QString &tip)
{
    auto *b = new QToolButton(m_bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    m_bar->layout()->addWidget(b);
    return b;
}

QStringList TemplatePreview::setHtml(const QString &html, const QString &folder)
{
    // The last match is a cursor on the old contents, so it is dropped, and the next find starts
    // from the top.
    m_found = QTextCursor();
    m_printout->setMark(0, 0);
    m_html = html;
    // The folder is set before the page so that its images and style sheets are looked up there as
    // the page is read.
    m_document->setFolder(folder);
    m_document->setPage(html);
    // The copy laid out before is of the page that went.
    m_printout = std::make_unique<TemplatePrintout>(*m_document);
    layOut();
    // Whatever the document could not load while reading this page.
    return m_document->refused();
}

void TemplatePreview::showPage(std::unique_ptr<TemplatePageMaker::Page> page)
{
    m_found = QTextCursor();
    // The old printout and document are held in locals until `layOut` has given the view the new
    // printout, so the view never points at a printout that is gone.
    std::unique_ptr<TemplatePrintout> oldPrintout =
        std::exchange(m_printout, std::move(page->printout));
    std::unique_ptr<TemplateDocument> oldDocument(
        std::exchange(m_document, page->document.release()));
    std::shared_ptr<void> oldWorker = std::exchange(m_worker, std::move(page->worker));
    m_html = std::move(page->html);
    // The document becomes a child of this widget, as the one made in the constructor is.
    m_document->setParent(this);
    // The printer takes the page setup the page was laid out for. `layOut` then hands that same
    // layout to the new printout, and the copy the worker laid out can be kept.
    m_printer->setPageLayout(m_printout->printerLayout());
    layOut();
    // The old layout's copy is a child of the old page, and both hold the old worker's fonts.
    oldPrintout.reset();
    oldDocument.reset();
}

QPageLayout TemplatePreview::printerLayout() const
{
    return m_printer->pageLayout();
}

void TemplatePreview::printTo(QPrinter &printer) const
{
    // Another printer gets this preview's page setup copied into it; `m_printer` itself already
    // has it. The printout then lays the page out again only when that printer's layout differs
    // from its own.
    if (&printer != m_printer.get())
        printer.setPageLayout(m_printer->pageLayout());
    m_printout->print(printer);
}

void TemplatePreview::layOut()
{
    // The view takes the whole sheet: the printout keeps the printer's margins itself.
    const QPageLayout printer = m_printer->pageLayout();
    m_printout->setPrinterLayout(printer);
    m_view->setPrintout(m_printout.get(),
                        QPageLayout(printer.pageSize(), printer.orientation(), QMarginsF()));
}

int TemplatePreview::pageOf(int position) const
{
    return m_printout->pageOf(position);
}

int TemplatePreview::findNext(const QString &text)
{
    // Searches from the end of the last match so that repeated calls step forward. When nothing
    // follows it, the search wraps round to the top.
    QTextCursor found = m_document->find(text, m_found.isNull() ? 0 : m_found.selectionEnd());
    if (found.isNull())
        found = m_document->find(text, 0);
    if (found.isNull()) {
        // When nothing matches, `m_found` and the mark stay as they were.
        MsgInfo(this, QStringLiteral("报表中没有找到“%1”。").arg(text));
        return 0;
    }
    m_found = found;
    m_printout->setMark(found.selectionStart(), found.selectionEnd());
    const int page = pageOf(found.selectionStart());
    m_view->showPage(page - 1);
    // The match a third down the view, as long as its page stays the one at the top.
    const double paper = m_printer->pageLayout().fullRectPixels(96).height() * m_view->zoom();
    const double below = m_printout->depthOf(found.selectionStart()) * m_view->zoom() -
                         m_view->viewport()->height() / 3.0;
    QScrollBar *bar = m_view->verticalScrollBar();
    bar->setValue(bar->value() + int(std::clamp(below, 0.0, paper / 2 - 1)));
    return page;
}

void TemplatePreview::pageSetup()
{
    // The dialog edits a separate printer, so a cancel leaves `m_printer` unchanged.
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setPageLayout(m_printer->pageLayout());
    QPageSetupDialog dialog(&chosen, this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (UiPlatform::instance().execModal(dialog) != QDialog::Accepted)
        return;
    // Once a page is shown and the window listens, the new paper only goes out in `paperChosen`.
    // `m_printer` keeps the old paper until the relaid page arrives through `showPage`. With no
    // page, or no listener, the paper is applied and laid out here.
    if (!m_html.isEmpty() &&
        isSignalConnected(QMetaMethod::fromSignal(&TemplatePreview::paperChosen))) {
        Q_EMIT paperChosen(chosen.pageLayout());
        return;
    }
    m_printer->setPageLayout(chosen.pageLayout());
    layOut();
}

QString TemplatePreview::standaloneHtml() const
{
    // Works on a clone, so the document shown keeps its image names.
    std::unique_ptr<QTextDocument> copy(m_document->clone());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            // Images already written in as `data:` URLs are left as they are.
            if (!image.isValid() || image.name().startsWith(QLatin1String("data:")))
                continue;
            // The picture comes from the document shown, which holds the loaded resources; an
            // image it never loaded keeps its name.
            const QImage picture =
                m_document->resource(QTextDocument::ImageResource, QUrl(image.name()))
                    .value<QImage>();
            if (picture.isNull())
                continue;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            // The image is written in as PNG, base64-encoded into a `data:` URL. That URL becomes
            // the format of the fragment's whole range in the copy.
            image.setName(QStringLiteral("data:image/png;base64,") +
                          QString::fromLatin1(png.toBase64()));
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    return copy->toHtml();
}

void TemplatePreview::savePage()
{
    // An empty page is not saved, and no file dialog is shown.
    if (m_document->isEmpty())
        return;
    const QString typed = UiPlatform::instance().saveFileName(
        this, QStringLiteral("保存报表页面"),
        ExportFileName::proposal(window()->windowTitle(), QStringLiteral("html")),
        QStringLiteral("报表页面(*.html)"));
    if (typed.isEmpty())
        return;
    const QString fileName =
        ExportFileName::withSuffix(typed, QStringLiteral("html"), QStringLiteral("htm"));
    if (QFileInfo::exists(fileName) &&
        !MsgAsk(this, QStringLiteral("文件已存在，您需要覆盖该文件吗？")))
        return;
    // `QSaveFile` writes to a temporary file and replaces the target only on `commit`, so any
    // failed step leaves an existing file as it was. A failure at opening, writing or committing
    // is reported with the file's error text.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(standaloneHtml().toUtf8()) < 0 ||
        !file.commit()) {
        MsgInfo(this, QStringLiteral("报表页面保存失败：") + file.errorString());
        return;
    }
    // The file name is remembered only after a successful save.
    ExportFileName::remember(fileName);
    MsgInfo(this, QStringLiteral("报表页面已保存至") + fileName);
}

void TemplatePreview::openPage()
{
    const QString fileName = UiPlatform::instance().openFileName(
        this, QStringLiteral("打开报表页面"), QString(), QStringLiteral("报表页面(*.html *.htm)"));
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgInfo(this, QStringLiteral("不能打开报表页面：") + file.errorString());
        return;
    }
    // The size is checked before anything is read: a file over 64 MiB (64 << 20 bytes) is refused.
    if (file.size() > kMaxPageBytes) {
        MsgInfo(
            this,
            QStringLiteral("文件%1太大，不是保存的报表页面。").arg(QFileInfo(fileName).fileName()));
        return;
    }
    const QString html = QString::fromUtf8(file.readAll());
    // The page is checked by `ReportTemplate::pageError` before it is shown; a non-empty error is
    // shown and the page is dropped.
    if (const QString error = ReportTemplate::pageError(html); !error.isEmpty()) {
        MsgInfo(this, error);
        return;
    }
    // With the window listening, the window lays the page out instead of this preview.
    if (isSignalConnected(QMetaMethod::fromSignal(&TemplatePreview::pageOpened))) {
        Q_EMIT pageOpened(html);
        return;
    }
    // The page keeps the folder of the page shown before, so its relative references resolve there
    // and not beside the file opened.
    const QStringList refused = setHtml(html, m_document->folder());
    if (!refused.isEmpty())
        MsgInfo(this, QStringLiteral("报表页面引用的这些文件没有显示：\n") + refused.join(u'\n'));
}

}  // namespace tavi

/*
 * Lays a clone of a text document out on a high-resolution PDF `QPrinter` that is used only as a
 * paint device, and paints it a page at a time. The preview gets pages scaled to 96 dpi, moved by
 * the printer's margins and showing the find's mark; a printer gets them scaled to its own
 * resolution, without the mark. `layOut` must run before painting, `pageOf` or `depthOf` give
 * anything; it sets the page body, the margin offset and the number's place that those read.
 * `forPrinter` and `print` lay out a separate printout when the target printer's layout differs
 * from the one laid out.
 */
#include "TemplatePrintout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tavi {

namespace {

// The margins printing gives a printer that has none, in millimetres.
constexpr double kBareMargin = 2;

}  // namespace

QPointF TemplatePrintout::screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Logical dpi is rounded to whole numbers; with no screen, 100 × 100 is used.
    return screen ? QPointF(std::round(screen->logicalDotsPerInchX()),
                            std::round(screen->logicalDotsPerInchY()))
                  : QPointF(100, 100);
}

TemplatePrintout::TemplatePrintout(const QTextDocument &page) : TemplatePrintout(page, screenDpi())
{}

TemplatePrintout::TemplatePrintout(const QTextDocument &page, QPointF sourceDpi)
    : m_page(page),
      m_sourceDpi(sourceDpi),
      m_printer(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                QPageLayout::Millimeter)
{}

TemplatePrintout::~TemplatePrintout() = default;

// Nothing is laid out again here. The margins take effect at the next `layOut`, whose merged
// layout then differs from `m_laidOutFor`.
void TemplatePrintout::setPrinterLayout(const QPageLayout &printer)
{
    m_printer = printer;
}

int TemplatePrintout::layOut(const QPageLayout &paper)
{
    // Margins come from the printer layout, and size and orientation from `paper`. The size is
    // replaced only when it is not equivalent; the orientation is always taken.
    QPageLayout layout = m_printer;
    if (!paper.pageSize().isEquivalentTo(layout.pageSize()))
        layout.setPageSize(paper.pageSize());
    layout.setOrientation(paper.orientation());
    // A page laid out beside the window comes to the view laid out already.
    if (m_copy && layout.isEquivalentTo(m_laidOutFor))
        return m_copy->pageCount();
    m_copy.reset();
    m_laidOutFor = layout;
    m_device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_device->setOutputFormat(QPrinter::PdfFormat);
    m_device->setPageLayout(layout);
    // A layout without margins gets 2 mm on each side, here and in `forPrinter` alike, so both
    // compare the same layouts.
    if (m_device->pageLayout().margins().isNull())
        m_device->setPageMargins(QMarginsF(kBareMargin, kBareMargin, kBareMargin, kBareMargin),
                                 QPageLayout::Millimeter);

    // The copy printing makes: a child of the page, so that it loads what the page loads.
    m_copy.reset(m_page.clone(const_cast<QTextDocument *>(&m_page)));
    // A block's additional layout formats are not document content, so the clone lacks them. They
    // are copied block by block, while both documents still have blocks.
    for (QTextBlock from = m_page.firstBlock(), to = m_copy->firstBlock();
         from.isValid() && to.isValid(); from = from.next(), to = to.next())
        to.layout()->setFormats(from.layout()->formats());
    m_copy->documentLayout()->setPaintDevice(m_device.get());
    const QPointF dpi = m_sourceDpi;
    // 2 cm in source-dpi pixels: at 96 dpi, int(0.787 × 96) = 75.
    const int horizontal = int((2 / 2.54) * dpi.x());
    const int vertical = int((2 / 2.54) * dpi.y());
    QTextFrameFormat frame = m_copy->rootFrame()->frameFormat();
    frame.setLeftMargin(horizontal);
    frame.setRightMargin(horizontal);
    frame.setTopMargin(vertical);
    frame.setBottomMargin(vertical);
    m_copy->rootFrame()->setFrameFormat(frame);

    const double deviceDpiY = m_device->logicalDpiY();
    m_body = QRectF(0, 0, m_device->width(), m_device->height());
    // The number ends at the right edge of the frame margin. Its baseline is one ascent plus 5
    // points below the top of the bottom margin. The margin's pixel count is scaled from source
    // dpi to device dpi: 75 at 96 dpi on a 1200 dpi device is 937.5 pixels.
    m_numberAt = QPointF(m_body.width() - horizontal * (m_device->logicalDpiX() / dpi.x()),
                         m_body.height() - vertical * (deviceDpiY / dpi.y()) +
                             QFontMetrics(m_copy->defaultFont(), m_device.get()).ascent() +
                             5 * deviceDpiY / 72.0);
    m_copy->setPageSize(m_body.size());
    // The offset from the paper's corner to the printable area, i.e. the printer's left and top
    // margins in device pixels.
    m_inside = m_device->pageRect(QPrinter::DevicePixel).topLeft() -
               m_device->paperRect(QPrinter::DevicePixel).topLeft();
    return m_copy->pageCount();
}

int TemplatePrintout::pageCount() const
{
    return m_copy ? m_copy->pageCount() : 0;
}

void TemplatePrintout::paintPage(QPainter &painter, int index) const
{
    if (!m_copy || index < 0 || index >= m_copy->pageCount())
        return;
    painter.save();
    // The preview paints in 1/96 inch, so device pixels are scaled down. The move by `m_inside`
    // places the body within the margins, because the view's sheet has none.
    painter.scale(96.0 / m_device->logicalDpiX(), 96.0 / m_device->logicalDpiY());
    painter.translate(m_inside);
    paintBody(painter, index, true);
    painter.restore();
}

int TemplatePrintout::print(QPrinter &printer) const
{
    const std::unique_ptr<TemplatePrintout> other = forPrinter(printer);
    const TemplatePrintout &pages = other ? *other : *this;
    QPainter painter(&printer);
    // A printer whose painter cannot open gets nothing; 0 is returned.
    if (!painter.isActive())
        return 0;
    int printed = 0;
    for (int index : pages.pagesFor(printer)) {
        // A new sheet precedes every page but the first. If one fails, printing stops and the
        // count printed so far is returned.
        if (printed > 0 && !printer.newPage())
            break;
        pages.printPage(painter, printer, index);
        ++printed;
    }
    return printed;
}

std::unique_ptr<TemplatePrintout> TemplatePrintout::forPrinter(QPrinter &printer) const
{
    // This changes the caller's printer before the comparison, so a printer without margins
    // matches a layout that got 2 mm.
    if (printer.pageLayout().margins().isNull())
        printer.setPageMargins(QMarginsF(kBareMargin, kBareMargin, kBareMargin, kBareMargin),
                               QPageLayout::Millimeter);
    if (m_copy && printer.pageLayout().isEquivalentTo(m_device->pageLayout()))
        return nullptr;
    auto other = std::make_unique<TemplatePrintout>(m_page, m_sourceDpi);
    other->setPrinterLayout(printer.pageLayout());
    other->layOut(printer.pageLayout());
    return other;
}

QList<int> TemplatePrintout::pagesFor(const QPrinter &printer) const
{
    const QPageRanges ranges = printer.pageRanges();
    QList<int> pages;
    for (int index = 0; index < pageCount(); ++index) {
        // Ranges count from 1, indexes from 0: ranges 2-3 on 5 pages give indexes 1 and 2.
        if (ranges.isEmpty() || ranges.contains(index + 1))
            pages << index;
    }
    return pages;
}

void TemplatePrintout::printPage(QPainter &painter, const QPrinter &printer, int index) const
{
    if (!m_copy || index < 0 || index >= m_copy->pageCount())
        return;
    // The printer's painter starts inside its margins, as the layout's pages do.
    painter.save();
    painter.scale(double(printer.logicalDpiX()) / m_device->logicalDpiX(),
                  double(printer.logicalDpiY()) / m_device->logicalDpiY());
    paintBody(painter, index, false);
    painter.restore();
}

void TemplatePrintout::paintBody(QPainter &painter, int index, bool marked) const
{
    painter.save();
    // The copy is one continuous layout. Page `index` is the strip from index × height down, moved
    // up to the origin. Page 2 of height H shows y from 2H to 3H.
    painter.translate(0, -index * m_body.height());
    const QRectF view(0, index * m_body.height(), m_body.width(), m_body.height());

    painter.save();
    painter.setClipRect(view, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Black on the paper whatever the desktop's text colour.
    context.palette.setColor(QPalette::Text, Qt::black);
    // Positions of the copy match those of the page, since it is a clone; an empty or reversed
    // range paints no mark.
    if (marked && m_markEnd > m_markStart) {
        QAbstractTextDocumentLayout::Selection mark;
        mark.cursor = QTextCursor(m_copy.get());
        mark.cursor.setPosition(m_markStart);
        mark.cursor.setPosition(m_markEnd, QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(255, 235, 0));
        context.selections.append(mark);
    }
    m_copy->documentLayout()->draw(&painter, context);
    painter.restore();

    // The number in the device's pixels, so that it keeps its size on any painter.
    const QString number = QString::number(index + 1);
    const QFont printed(m_copy->defaultFont(), m_device.get());
    QFont font = printed;
    // Fixing the pixel size resolved on the device keeps the number at device-pixel size on a
    // painter of any other resolution.
    font.setPixelSize(QFontInfo(printed).pixelSize());
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(
        QPointF(std::round(m_numberAt.x() - QFontMetrics(printed).horizontalAdvance(number)),
                std::round(m_numberAt.y() + view.top())),
        number);
    painter.restore();
}

void TemplatePrintout::setMark(int start, int end)
{
    m_markStart = start;
    m_markEnd = end;
}

double TemplatePrintout::topOf(int position) const
{
    if (!m_copy)
        return -1;
    // A position outside the copy gives no valid block, and so -1.
    const QTextBlock block = m_copy->findBlock(position);
    if (!block.isValid())
        return -1;
    double top = m_copy->documentLayout()->blockBoundingRect(block).top();
    // The line's offset within its block is added, so a position on a later line of a long
    // paragraph gets that line's top.
    if (const QTextLayout *lines = block.layout(); lines && lines->lineCount() > 0)
        top += lines->lineForTextPosition(position - block.position()).y();
    return top;
}

int TemplatePrintout::pageOf(int position) const
{
    const double top = topOf(position);
    // A body 13000 pixels high and a top at 27000 give int(2.08) + 1 = page 3.
    return top < 0 ? 0 : int(top / m_body.height()) + 1;
}

double TemplatePrintout::depthOf(int position) const
{
    if (!m_device)
        return 0;
    const double top = std::max(0.0, topOf(position));
    // The margin is added to the remainder on the page, then converted to 1/96 inch. A top at
    // 27000, a body 13000 high, a margin of 94 and 1200 dpi give (94 + 1000) × 96 / 1200 = 87.5.
    // An unknown position counts as the page's top.
    return (m_inside.y() + std::fmod(top, m_body.height())) * 96.0 / m_device->logicalDpiY();
}

}  // namespace tavi

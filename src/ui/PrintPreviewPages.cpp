/*
 * Lays a PagedPrintout out once on the given paper, then shows its pages stacked vertically with
 * kGap between them, each painted on demand by the printout at the current zoom. Scroll positions
 * are screen pixels, and page i starts at i times pageStride, the zoomed paper height plus the
 * gap, so currentPage and showPage convert between the two by that stride. The zoom is either set
 * directly, which drops any fit, or derived from the viewport by applyFit; each change recomputes
 * the scroll ranges and then returns to the page shown before. scrollContentsBy reports a page
 * only when it differs from the last one reported.
 */
#include "PrintPreviewPages.h"

#include "services/PagedPrintout.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace tavi {

namespace {

constexpr int kGap = 12;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 5;

}  // namespace

PrintPreviewPages::PrintPreviewPages(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PrintPreviewPages::setPrintout(PagedPrintout *printout, const QPageLayout &paper)
{
    m_printout = printout;
    m_paper = paper;
    if (printout) {
        const double margin = printout->marginMillimetres();
        // Units change first so the printout's margin is read in millimetres; it replaces whatever
        // margins the paper carried.
        m_paper.setUnits(QPageLayout::Millimeter);
        m_paper.setMargins(QMarginsF(margin, margin, margin, margin));
    }
    m_pages = printout ? printout->layOut(m_paper) : 0;
    // Forgets the page reported for any earlier printout, so the next scroll reports its page.
    m_reportedPage = -1;
    applyFit();
    showPage(0);
}

QSizeF PrintPreviewPages::paperSize() const
{
    return m_paper.fullRectPixels(96).size();
}

double PrintPreviewPages::pageStride() const
{
    return paperSize().height() * m_zoom + kGap;
}

int PrintPreviewPages::currentPage() const
{
    if (m_pages == 0)
        return 0;
    // The page that fills the most of the top of the view.
    return std::clamp(int(std::lround(verticalScrollBar()->value() / pageStride())), 0,
                      m_pages - 1);
}

void PrintPreviewPages::showPage(int index)
{
    index = std::clamp(index, 0, std::max(0, m_pages - 1));
    verticalScrollBar()->setValue(int(std::lround(index * pageStride())));
    viewport()->update();
}

void PrintPreviewPages::setZoom(double zoom)
{
    m_fit = Fit::None;
    const int page = currentPage();
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateScrollBars();
    showPage(page);
}

void PrintPreviewPages::setFit(Fit fit)
{
    const int page = currentPage();
    m_fit = fit;
    applyFit();
    showPage(page);
}

void PrintPreviewPages::applyFit()
{
    const QSizeF paper = paperSize();
    if (paper.isEmpty())
        return;
    // Both fits leave kGap on each side of the page; with Fit::None the zoom is kept and only the
    // scroll bars follow.
    const double width = (viewport()->width() - 2 * kGap) / paper.width();
    const double height = (viewport()->height() - 2 * kGap) / paper.height();
    if (m_fit == Fit::Width)
        m_zoom = std::clamp(width, kMinZoom, kMaxZoom);
    else if (m_fit == Fit::Page)
        m_zoom = std::clamp(std::min(width, height), kMinZoom, kMaxZoom);
    updateScrollBars();
}

void PrintPreviewPages::updateScrollBars()
{
    const QSizeF paper = paperSize() * m_zoom;
    // Every page with the gap above it, plus one closing gap below the last page.
    const double total = m_pages * pageStride() + kGap;
    verticalScrollBar()->setRange(0, std::max(0, int(total) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(
        0, std::max(0, int(paper.width()) + 2 * kGap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
}

void PrintPreviewPages::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int page = currentPage();
    applyFit();
    if (m_fit != Fit::None)
        showPage(page);
}

void PrintPreviewPages::scrollContentsBy(int, int)
{
    viewport()->update();
    const int page = currentPage();
    if (page != m_reportedPage) {
        m_reportedPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

void PrintPreviewPages::paintEvent(QPaintEvent *event)
{
    if (!m_printout || m_pages == 0)
        return;
    QPainter painter(viewport());
    const QSizeF paper = paperSize() * m_zoom;
    const double stride = pageStride();
    const double top = verticalScrollBar()->value();
    const double x = std::max(double(kGap), (viewport()->width() - paper.width()) / 2) -
                     horizontalScrollBar()->value();
    const QRect dirty = event->rect();
    // Only pages overlapping the dirty band are painted, found by dividing its top and bottom by
    // the stride.
    const int first = std::max(0, int((top + dirty.top() - kGap) / stride));
    const int last = std::min(m_pages - 1, int((top + dirty.bottom()) / stride));
    // The printout paints from the printable corner, so the origin moves past the zoomed margins.
    const QPointF inside = m_paper.paintRectPixels(96).topLeft() * m_zoom;
    for (int index = first; index <= last; ++index) {
        const QRectF sheet(x, kGap + index * stride - top, paper.width(), paper.height());
        // The translucent sheet offset by 3 pixels shows only at the right and bottom once the
        // white sheet covers it.
        painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // Keeps anything the printout paints past the sheet off the gaps and the neighbouring
        // pages.
        painter.setClipRect(sheet);
        painter.translate(sheet.topLeft() + inside);
        painter.scale(m_zoom, m_zoom);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        m_printout->paintPage(painter, index);
        painter.restore();
    }
}

}  // namespace tavi

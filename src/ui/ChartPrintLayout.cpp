/*
 * Prints a report grid with its chart by pairing a GridPrintLayout with a chart page of its own.
 * layOut must run before paintPage: it has the grid count its pages, measures the chart page's
 * area at 1/96 inch, and keeps the page total. paintPage sends indices below the grid's page count
 * to the grid and paints the chart page for any later index. In GridAndChart mode the grid is told
 * that one page follows it, so the totals on its own pages count the chart page too.
 */
#include "ChartPrintLayout.h"

#include "ChartPicture.h"
#include "PrintFont.h"
#include "PrintedPages.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace tavi {

namespace {

// The header line above a chart and the footer below it, as on the grid's pages.
constexpr double kHeaderHeight = 36;
constexpr double kFooterHeight = 24;

}  // namespace

ChartPrintLayout::ChartPrintLayout(const ReportGridModel &model, GridPrintLayout::Texts texts,
                                   ChartData chart, Pages pages, const ReportGrouping *grouping)
    : m_grid(model, texts, grouping),
      m_texts(std::move(texts)),
      m_chart(std::move(chart)),
      m_pages(pages)
{
    // The grid adds this page to the total it prints on each of its pages, so "共N页" on the grid's
    // pages matches the chart page's number.
    if (pages == Pages::GridAndChart)
        m_grid.setPagesAfter(1);
}

bool ChartPrintLayout::landscape() const
{
    // A chart alone always prints across the paper, whatever the grid's width.
    return m_pages == Pages::Chart || m_grid.landscape();
}

int ChartPrintLayout::layOut(const QPageLayout &paper)
{
    // In Chart mode the grid is never laid out, so index 0 is already the chart page.
    m_gridPages = m_pages == Pages::Chart ? 0 : m_grid.layOut(paper);
    QPageLayout inside = paper;
    const double margin = marginMillimetres();
    inside.setUnits(QPageLayout::Millimeter);
    inside.setMargins(QMarginsF(margin, margin, margin, margin));
    const QRectF mm = inside.paintRect(QPageLayout::Millimeter);
    // The page's paint rectangle, converted from millimetres to 1/96 inch: a 180 mm wide area
    // gives 180 / 25.4 * 96, about 680 units.
    m_area = QRectF(0, 0, mm.width() / 25.4 * 96, mm.height() / 25.4 * 96);
    // For example, 3 grid pages and a chart make 4; Grid mode adds no chart page.
    m_total = m_gridPages + (m_pages == Pages::Grid ? 0 : 1);
    return m_total;
}

int ChartPrintLayout::layOut(QPrinter &printer)
{
    const double margin = marginMillimetres();
    // The margins go on the printer first, so the page layout read back from it uses the same
    // margins that the other overload applies.
    printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    return layOut(printer.pageLayout());
}

void ChartPrintLayout::paintPage(QPainter &painter, int index) const
{
    if (index < m_gridPages) {
        m_grid.paintPage(painter, index);
        return;
    }
    painter.save();
    painter.setFont(printFont(19, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, m_area.width(), kHeaderHeight), Qt::AlignCenter, m_texts.title);
    painter.setFont(printFont(12));
    painter.drawText(QRectF(0, kHeaderHeight, m_area.width(), kFooterHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, m_texts.condition);
    const double bottom = m_area.height() - kFooterHeight;
    painter.drawText(QRectF(0, bottom, m_area.width(), kFooterHeight),
                     Qt::AlignLeft | Qt::AlignBottom, m_grid.footerLeft());
    painter.drawText(QRectF(0, bottom, m_area.width(), kFooterHeight),
                     Qt::AlignRight | Qt::AlignBottom,
                     GridPrintLayout::pageText(index + 1, m_total));
    painter.restore();
    // No taller than a screen of its width: on an upright page the bars would stretch.
    const double top = kHeaderHeight + kFooterHeight + 8;
    // For example, with a width of 680 and a bottom of 976: top is 68 and the room is 900, but 680
    // * 0.75 = 510 wins.
    const double height = std::min(bottom - 8 - top, m_area.width() * 0.75);
    // ChartPicture lays the chart out at a screen width and scales it into this rectangle.
    ChartPicture(m_chart).paint(painter, QRectF(0, top, m_area.width(), height));
}

int ChartPrintLayout::paint(QPrinter &printer)
{
    // The page count from layOut tells printPages how many indices to paint.
    return printPages(*this, printer, layOut(printer));
}

}  // namespace tavi

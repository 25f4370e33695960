#pragma once

#include "GridPrintLayout.h"
#include "services/report/ReportChart.h"

#include <QRectF>
#include <memory>

namespace tavi {

/// A printout of the grid with its chart: the grid's pages and the chart on a page of its own
/// after them, or the chart alone. The chart's page has the grid's header and footer, and the
/// page numbers count it.
class ChartPrintLayout : public PagedPrintout
{
public:
    enum class Pages
    {
        Grid,
        GridAndChart,
        Chart
    };

    ChartPrintLayout(const ReportGridModel &model, GridPrintLayout::Texts texts, ChartData chart,
                     Pages pages, const ReportGrouping *grouping = nullptr);

    /// The grid's orientation; a chart alone prints across the paper.
    bool landscape() const;
    int layOut(const QPageLayout &paper) override;
    void paintPage(QPainter &painter, int index) const override;
    double marginMillimetres() const override { return m_grid.marginMillimetres(); }
    /// Sets the printout's margins on `printer` and lays the pages out on its paper.
    int layOut(QPrinter &printer);
    /// Lays out and paints every page on `printer`; returns the number of pages.
    int paint(QPrinter &printer);

private:
    GridPrintLayout m_grid;
    GridPrintLayout::Texts m_texts;
    ChartData m_chart;
    Pages m_pages;
    int m_gridPages = 0;
    int m_total = 0;
    // The chart page's area inside the margins, in 1/96 inch.
    QRectF m_area;
};

}  // namespace tavi

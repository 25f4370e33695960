#pragma once

#include "services/PagedPrintout.h"
#include "services/report/ReportGrouping.h"

#include <QDateTime>
#include <QString>
#include <vector>

class QPageLayout;
class QPainter;
class QPrinter;

namespace tavi {

class ReportGridModel;

/// The printout of a result grid: margins of 1.5 cm, the office and report name above every
/// page, the condition above the grid, both title levels on every page, rows never cut across
/// pages, the totals on the last page, and "制表人…制表时间…" and "第N页   共M页" below. A grid
/// wider than the paper shrinks to the paper's width down to a readable 7 pt; wider still, it
/// continues on further pages across with its first column repeated, and the page numbers count
/// them. Header and footer keep their sizes. A grouped grid prints as it shows: each group's
/// header, its rows unless folded and its subtotals; a group never starts on a page's last line.
class GridPrintLayout : public PagedPrintout
{
public:
    struct Texts
    {
        /// Centre of the page header: the office name followed by the window caption.
        QString title;
        /// Printed above the grid on the first page.
        QString condition;
        QString userName;
        /// When printing started; shown in the footer.
        QDateTime printedAt;
    };

    GridPrintLayout(const ReportGridModel &model, Texts texts,
                    const ReportGrouping *grouping = nullptr);

    /// Landscape when the columns' widths add up to 666 pixels or more.
    bool landscape() const;
    int layOut(const QPageLayout &paper) override;
    void paintPage(QPainter &painter, int index) const override;
    double marginMillimetres() const override { return 15; }
    /// Sets the printout's margins on `printer` and lays the pages out on its paper.
    int layOut(QPrinter &printer);
    /// Lays out and paints every page on `printer`; returns the number of pages.
    int paint(QPrinter &printer);
    /// Pages that another printout prints after the grid's: the page numbers count them too.
    void setPagesAfter(int pages) { m_pagesAfter = pages; }
    /// Above this many pages a printout is confirmed first.
    static constexpr int kPagesToConfirm = 50;

    /// The left part of the page footer.
    QString footerLeft() const;
    /// The right part of the page footer.
    static QString pageText(int page, int pages);

private:
    struct Page
    {
        /// The first printed line (a grid row, or with a grouping an entry of `m_lines`).
        int firstRow = 0;
        int rows = 0;
        bool totals = false;
    };
    struct Sheet
    {
        /// The grid's size on paper, 1 at full size.
        double scale = 1;
        /// The paper inside the margins, in pixels of 1/96 inch.
        double width = 0;
        double height = 0;
        /// The columns of each page across.
        std::vector<std::vector<int>> bands;
    };
    /// The paper inside the margins of `paper`, and the grid's scale and pages across on it.
    Sheet sheet(const QPageLayout &paper) const;
    std::vector<Page> paginate(const Sheet &sheet) const;
    void paintPage(QPainter &painter, const Sheet &sheet, const Page &page,
                   const std::vector<int> &band, bool first, int number, int pages) const;
    double titleHeight() const;
    /// The lower title row, as high as its longest wrapped title needs.
    double lowerTitleHeight() const;
    bool hasUpperTitles() const;
    /// The condition above the grid, wrapped to the page's width.
    double conditionHeight(double width) const;
    bool hasTotals() const;
    /// A row of totals: the footer's, or a group's subtotals.
    void paintTotals(QPainter &painter, const std::vector<int> &band,
                     const std::vector<double> &left, double y, int group) const;

    const ReportGridModel &m_model;
    Texts m_texts;
    const ReportGrouping *m_grouping;
    std::vector<ReportGrouping::Line> m_lines;
    // The last layout: a few numbers a page, whatever the rows hold.
    Sheet m_sheet;
    std::vector<Page> m_pages;
    int m_pagesAfter = 0;
};

}  // namespace tavi

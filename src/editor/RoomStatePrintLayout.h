#pragma once

#include <QDateTime>
#include <QString>

class QPainter;
class QPrinter;

namespace tavi {

class RoomStatePlan;

/// The printout of the room-state view: the office and view name above every page, the days
/// shown, the two header rows and the rooms in the view's colours, the free rooms and the
/// occupancy under the last room, the legend under the grid and "制表人…" and "第N页   共M页"
/// below, as the result grid's printout has them.
class RoomStatePrintLayout
{
public:
    struct Texts
    {
        /// Centre of the page header: the office name followed by the window caption.
        QString title;
        QString userName;
        /// When printing started; shown in the footer.
        QDateTime printedAt;
    };

    RoomStatePrintLayout(const RoomStatePlan &plan, Texts texts);

    /// Landscape when the columns add up to 666 pixels or more.
    bool landscape() const;
    /// Lays out and paints every page on `printer`; returns the number of pages.
    int paint(QPrinter &printer) const;
    /// The number of pages `paint` would print on `printer`.
    int pageCount(QPrinter &printer) const;
    /// The line above the grid: the first and last day shown.
    QString daysText() const;
    /// The legend under the grid: each state met, or why there are none.
    QString legendText() const;

private:
    struct Sheet
    {
        double unit = 1;
        double scale = 1;
        double width = 0;
        double height = 0;
        double dayWidth = 0;
        int roomsPerPage = 1;
        int pages = 1;
    };
    Sheet sheet(QPrinter &printer) const;
    void paintPage(QPainter &painter, const Sheet &sheet, int page) const;
    void paintLegend(QPainter &painter, double top, double width) const;
    /// Rows under the rooms on the last page: the free rooms and the occupancy.
    int summaryRows() const;

    const RoomStatePlan &m_plan;
    Texts m_texts;
};

}  // namespace tavi

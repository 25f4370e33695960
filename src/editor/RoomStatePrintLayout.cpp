/*
 * Paints the room-state plan onto a printer, page by page. `sheet` works out every size from the
 * printer's paint rectangle in 1/96-inch units, so the view's pixel sizes carry over to paper.
 * `pageCount` and `paint` both start from `sheet`, so they agree on the page count. `paint` scales
 * the painter by the unit and hands each page to `paintPage`, which draws the title, the days
 * line, the grid scaled to the paper's width, the summary rows on the last page, the legend and
 * the footer. The plan is held by reference and must outlive the layout.
 */
#include "RoomStatePrintLayout.h"

#include "services/RoomStatePlan.h"
#include "ui/GridPrintLayout.h"
#include "ui/PrintFont.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace tavi {

namespace {

// Sizes in the view's pixels (1/96 inch).
constexpr double kHeaderHeight = 36;
constexpr double kLineHeight = 20;
constexpr double kRowHeight = 20;
constexpr double kFooterHeight = 24;
constexpr double kRoomWidth = 60;
constexpr double kDayWidth = 30;
constexpr int kLandscapeWidth = 666;

const QColor kLine(160, 160, 160);
// The header cells' colour of the view (16774625 as the design gives it, blue-green-red).
const QColor kFixedBack(0xE1, 0xF5, 0xFF);

// Fills only when `back` is valid, so a default `QColor` leaves the cell unfilled. The border is
// drawn in every case, and empty text draws nothing more.
void cell(QPainter &painter, const QRectF &rect, const QString &text, const QColor &back)
{
    if (back.isValid())
        painter.fillRect(rect, back);
    painter.setPen(kLine);
    painter.drawRect(rect);
    if (text.isEmpty())
        return;
    painter.setPen(Qt::black);
    painter.drawText(rect, int(Qt::AlignCenter | Qt::TextSingleLine), text);
}

}  // namespace

RoomStatePrintLayout::RoomStatePrintLayout(const RoomStatePlan &plan, Texts texts)
    : m_plan(plan), m_texts(std::move(texts))
{}

bool RoomStatePrintLayout::landscape() const
{
    // For example, 21 days give 60 + 630 = 690, which is landscape; 20 days give 660, which is
    // portrait.
    return kRoomWidth + kDayWidth * m_plan.days() >= kLandscapeWidth;
}

QString RoomStatePrintLayout::daysText() const
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    // The end date is the first day plus `days() - 1`, so 7 days end six days after the first.
    return QStringLiteral("日期：") + m_plan.first().toString(format) + QStringLiteral(" 至 ") +
           m_plan.first().addDays(m_plan.days() - 1).toString(format);
}

QString RoomStatePrintLayout::legendText() const
{
    if (!m_plan.error().isEmpty())
        return m_plan.error();
    if (!m_plan.hasStatement())
        return QStringLiteral("没有设置房态语句，只列出房间。");
    return m_plan.states().isEmpty() ? QStringLiteral("这些日子没有房态。")
                                     : QStringLiteral("图例：");
}

int RoomStatePrintLayout::summaryRows() const
{
    return m_plan.rooms().isEmpty() ? 0 : 2;
}

RoomStatePrintLayout::Sheet RoomStatePrintLayout::sheet(QPrinter &printer) const
{
    // This sets the margins on the printer itself, so `pageCount` changes the printer's page
    // layout as `paint` does.
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    Sheet s;
    // Printer pixels per view pixel; for example 6.25 at 600 dpi.
    s.unit = printer.resolution() / 96.0;
    s.width = paper.width() / s.unit;
    s.height = paper.height() / s.unit;
    // The days share the paper's width; on narrow paper the grid shrinks to fit.
    const int days = std::max(m_plan.days(), 1);
    // The day columns widen to fill the paper but never go below 30. On 700 units of width, 10
    // days get (700 - 60) / 10 = 64 each; 30 days get 30, and the scale below becomes 700 / 960 ≈
    // 0.73.
    s.dayWidth = std::max(kDayWidth, (s.width - kRoomWidth) / days);
    s.scale = std::min(1.0, s.width / (kRoomWidth + s.dayWidth * days));
    const double fixed = kHeaderHeight + kLineHeight + kFooterHeight + kLineHeight;
    // The height left for room rows in unscaled pixels, after the fixed lines and the two date
    // header rows. For example, a height of 1000 at scale 1 gives 1000 - 100 - 40 = 860, which is
    // 43 rooms per page.
    const double grid = (s.height - fixed) / s.scale - 2 * kRowHeight;
    s.roomsPerPage = std::max(1, int(grid / kRowHeight));
    const int rooms = int(m_plan.rooms().size());
    s.pages = std::max(1, int(std::ceil(double(rooms) / s.roomsPerPage)));
    // The summary rows stay with the last rooms; without room for them they take a page.
    const int onLast = rooms - (s.pages - 1) * s.roomsPerPage;
    if (rooms > 0 && onLast + summaryRows() > s.roomsPerPage)
        ++s.pages;
    return s;
}

int RoomStatePrintLayout::pageCount(QPrinter &printer) const
{
    return sheet(printer).pages;
}

int RoomStatePrintLayout::paint(QPrinter &printer) const
{
    const Sheet s = sheet(printer);
    QPainter painter;
    // Nothing is printed if the painter cannot start on the printer.
    if (!painter.begin(&printer))
        return 0;
    painter.scale(s.unit, s.unit);
    for (int page = 0; page < s.pages; ++page) {
        // If a new page cannot be started, the result is the number of pages already painted.
        if (page > 0 && !printer.newPage())
            return page;
        paintPage(painter, s, page);
    }
    painter.end();
    return s.pages;
}

void RoomStatePrintLayout::paintPage(QPainter &painter, const Sheet &sheet, int page) const
{
    // The outer save is undone at the end of the page, so font and pen changes do not reach the
    // next page.
    painter.save();
    painter.setFont(printFont(19, true));
    painter.drawText(QRectF(0, 0, sheet.width, kHeaderHeight),
                     int(Qt::AlignCenter | Qt::TextSingleLine), m_texts.title);
    painter.setFont(printFont(12));
    painter.drawText(QRectF(0, kHeaderHeight, sheet.width, kLineHeight),
                     int(Qt::AlignLeft | Qt::AlignVCenter), daysText());

    // Confines the grid's translate and scale, so the legend and footer are drawn at page scale.
    painter.save();
    painter.translate(0, kHeaderHeight + kLineHeight);
    painter.scale(sheet.scale, sheet.scale);
    const int days = m_plan.days();
    const auto left = [&](int day) { return kRoomWidth + day * sheet.dayWidth; };
    // Draws one grid row: the label in the header colour, then each day's text and background,
    // taken from the two callbacks.
    const auto row = [&](double top, const QString &label, auto text, auto back) {
        cell(painter, QRectF(0, top, kRoomWidth, kRowHeight), label, kFixedBack);
        for (int d = 0; d < days; ++d)
            cell(painter, QRectF(left(d), top, sheet.dayWidth, kRowHeight), text(d), back(d));
    };
    // An invalid colour, so a day with no state stays unfilled.
    const QColor none;
    cell(painter, QRectF(0, 0, kRoomWidth, 2 * kRowHeight), QStringLiteral("日期/房号"),
         kFixedBack);
    for (int d = 0; d < days; ++d) {
        const QDate date = m_plan.first().addDays(d);
        cell(painter, QRectF(left(d), 0, sheet.dayWidth, kRowHeight),
             RoomStatePlan::dayText(date, d == 0), kFixedBack);
        cell(painter, QRectF(left(d), kRowHeight, sheet.dayWidth, kRowHeight),
             RoomStatePlan::weekdayText(date), kFixedBack);
    }
    double top = 2 * kRowHeight;
    const int rooms = int(m_plan.rooms().size());
    // Clamps the page's last room to the room count; a summary-only page gets an empty range.
    const int last = std::min(rooms, (page + 1) * sheet.roomsPerPage);
    for (int r = page * sheet.roomsPerPage; r < last; ++r, top += kRowHeight) {
        row(
            top, m_plan.rooms()[r], [&](int d) { return m_plan.state(r, d).left(1); },
            [&](int d) {
                const QString state = m_plan.state(r, d);
                // The colour uses the state's position in `states()`, the same index `paintLegend`
                // passes, so each grid cell and its legend swatch get the same arguments.
                return state.isEmpty() ? none
                                       : QColor(QRgb(RoomStatePlan::stateColor(
                                             state, int(m_plan.states().indexOf(state)))));
            });
    }
    if (page == sheet.pages - 1 && summaryRows() > 0) {
        row(
            top, QStringLiteral("空房"),
            [&](int d) { return QString::number(m_plan.freeRooms(d)); },
            [&](int) { return kFixedBack; });
        top += kRowHeight;
        row(
            top, QStringLiteral("占用率%"), [&](int d) { return m_plan.occupancyText(d); },
            [&](int) { return kFixedBack; });
        top += kRowHeight;
    }
    painter.restore();

    painter.setFont(printFont(12));
    // `top` is the grid's bottom in scaled units. It is multiplied back to page units, then offset
    // by the title lines plus a 4-pixel gap.
    paintLegend(painter, kHeaderHeight + kLineHeight + top * sheet.scale + 4, sheet.width);
    const QRectF footer(0, sheet.height - kFooterHeight, sheet.width, kFooterHeight);
    const QString right = GridPrintLayout::pageText(page + 1, sheet.pages);
    // The left footer text is clipped before the page text and an 8-pixel gap, so the two cannot
    // overlap.
    const double rightWidth = QFontMetricsF(painter.font()).horizontalAdvance(right) + 8;
    painter.drawText(footer.adjusted(0, 0, -rightWidth, 0),
                     int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     QStringLiteral("制表人：") + m_texts.userName +
                         QStringLiteral("  制表时间：") +
                         m_texts.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    painter.drawText(footer, int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine), right);
    painter.restore();
}

void RoomStatePrintLayout::paintLegend(QPainter &painter, double top, double width) const
{
    const QRectF line(0, top, width, kLineHeight);
    const QString lead = legendText();
    painter.setPen(Qt::black);
    painter.drawText(line, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), lead);
    // For an error or a missing statement only the message is drawn; with no states the loop below
    // draws nothing.
    if (!m_plan.error().isEmpty() || !m_plan.hasStatement())
        return;
    const QFontMetricsF metrics(painter.font());
    double x = metrics.horizontalAdvance(lead) + 4;
    for (int i = 0; i < m_plan.states().size(); ++i) {
        const QString &state = m_plan.states()[i];
        // Each swatch is 24 wide and inset 4 at the top and bottom. The label starts 28 past the
        // swatch, and the next swatch starts 16 after the label.
        const QRectF swatch(x, top + 4, 24, kLineHeight - 8);
        painter.fillRect(swatch, QColor(QRgb(RoomStatePlan::stateColor(state, i))));
        painter.setPen(kLine);
        painter.drawRect(swatch);
        painter.setPen(Qt::black);
        x += 28;
        painter.drawText(QRectF(x, top, width - x, kLineHeight),
                         int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), state);
        x += metrics.horizontalAdvance(state) + 16;
    }
}

}  // namespace tavi

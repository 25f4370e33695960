/*
 * Lays a report grid out on printed pages and paints them. layOut runs three steps in order: it
 * builds the list of lines (rows, group headers and subtotals) when a grouping is present, then
 * works out the Sheet (paper size at 1/96 inch, scale and column bands), then splits the lines
 * into Pages. The page count is row pages times bands. paintPage turns an index into a row page
 * and a band, so every band of one row page prints before the next row page. Each page draws the
 * header and footer at paper size, and the titles, rows and totals at the sheet's scale.
 */
#include "GridPrintLayout.h"

#include "PrintFont.h"
#include "PrintedPages.h"
#include "services/report/ReportGridModel.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavi {

namespace {

// Sizes in the grid's pixels (1/96 inch).
constexpr double kHeaderHeight = 36;
constexpr double kConditionHeight = 20;
constexpr double kTitleRowHeight = 22;
constexpr double kRowHeight = 20;
constexpr double kFooterHeight = 24;
constexpr double kPadding = 3;
// A grid at least this many grid pixels wide prints in landscape.
constexpr int kLandscapeWidth = 666;
constexpr int kMaxTitleLines = 3;
// Cells print in 12 pixels (9 pt); a grid shrinks to no less than 7 pt.
constexpr double kMinScale = 7.0 / 9.0;
// Height per wrapped line of a lower title, used by lowerTitleHeight.
constexpr double kTitleLineHeight = 15;

const QColor kLine(160, 160, 160);
const QColor kTitleBack(240, 240, 240);
const QColor kAlternateBack(245, 248, 247);

// The sum of every column's width, in grid pixels.
int gridWidth(const ReportGridModel &model)
{
    int width = 0;
    for (int c = 0; c < model.columnCount(); ++c)
        width += model.column(c).width;
    return width;
}

void titleCell(QPainter &painter, const QRectF &rect, const QString &text, const QColor &back)
{
    painter.fillRect(rect, back);
    painter.setPen(kLine);
    painter.drawRect(rect);
    painter.setPen(Qt::black);
    painter.drawText(rect.adjusted(kPadding, 0, -kPadding, 0),
                     int(Qt::AlignCenter | Qt::TextWrapAnywhere), text);
}

void cell(QPainter &painter, const QRectF &rect, const QString &text, Qt::Alignment align,
          const QColor &back)
{
    // An invalid colour leaves the cell unfilled and draws only its border.
    if (back.isValid())
        painter.fillRect(rect, back);
    painter.setPen(kLine);
    painter.drawRect(rect);
    if (text.isEmpty())
        return;
    painter.setPen(Qt::black);
    const QRectF inner = rect.adjusted(kPadding, 0, -kPadding, 0);
    // A value wider than its cell ends with an ellipsis instead of running into its neighbour.
    const QString shown =
        QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, inner.width());
    painter.drawText(inner, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

// Paper has no tool-tips: a text that must be read whole (a total, the report's name, the
// footer) is drawn smaller rather than cut, down to a size that still prints.
void drawFitted(QPainter &painter, const QRectF &rect, int flags, const QString &text)
{
    const QFont original = painter.font();
    QFont font = original;
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    if (width > rect.width() && width > 0) {
        // The pixel size shrinks in proportion to the text's width, with a floor of 5. For
        // example, a 16 pixel font, a text 400 wide and a rectangle 300 wide give 12 pixels.
        const int pixels = std::max(5, int(original.pixelSize() * rect.width() / width));
        font.setPixelSize(pixels);
        painter.setFont(font);
    }
    painter.drawText(rect, flags | Qt::TextSingleLine, text);
    // The caller's font is restored whether or not the text was shrunk.
    painter.setFont(original);
}

// Lines a title needs in a column, wrapped as Chinese text wraps: anywhere.
int titleLines(const QString &text, double width)
{
    // An empty title, or a column with no room inside its padding, counts as one line.
    if (text.isEmpty() || width <= 2 * kPadding)
        return 1;
    const QRectF needed =
        QFontMetricsF(printFont(12))
            .boundingRect(QRectF(0, 0, width - 2 * kPadding, 1000), Qt::TextWrapAnywhere, text);
    // Wrapped height divided by line spacing, rounded up: a height of 40 at a spacing of 15 gives
    // 3 lines, the most allowed.
    return std::clamp(int(std::ceil(needed.height() / QFontMetricsF(printFont(12)).lineSpacing())),
                      1, kMaxTitleLines);
}

}  // namespace

GridPrintLayout::GridPrintLayout(const ReportGridModel &model, Texts texts,
                                 const ReportGrouping *grouping)
    : m_model(model),
      m_texts(std::move(texts)),
      m_grouping(grouping && grouping->isGrouped() ? grouping : nullptr)
{}

bool GridPrintLayout::landscape() const
{
    return gridWidth(m_model) >= kLandscapeWidth;
}

QString GridPrintLayout::footerLeft() const
{
    return QStringLiteral("制表人：") + m_texts.userName + QStringLiteral("  制表时间：") +
           m_texts.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString GridPrintLayout::pageText(int page, int pages)
{
    return QStringLiteral("第%1页   共%2页").arg(page).arg(pages);
}

double GridPrintLayout::lowerTitleHeight() const
{
    int lines = 1;
    for (int c = 0; c < m_model.columnCount(); ++c)
        lines = std::max(lines, titleLines(m_model.column(c).lowerTitle, m_model.column(c).width));
    // Two lines give 2 * 15 + 6 = 36; one line gives 21, raised to the 22 of a plain title row.
    return std::max(kTitleRowHeight, lines * kTitleLineHeight + 6);
}

bool GridPrintLayout::hasUpperTitles() const
{
    bool upper = false;
    // When the model has no two-level titles, the loop never runs and the answer is false.
    for (int c = 0; c < m_model.columnCount() && m_model.twoLevelTitles(); ++c)
        upper = upper || !m_model.column(c).upperTitle.isEmpty();
    return upper;
}

double GridPrintLayout::titleHeight() const
{
    return lowerTitleHeight() + (hasUpperTitles() ? kTitleRowHeight : 0);
}

double GridPrintLayout::conditionHeight(double width) const
{
    if (m_texts.condition.isEmpty())
        return 0;
    const QRectF needed =
        QFontMetricsF(printFont(12))
            .boundingRect(QRectF(0, 0, width, 10000), Qt::TextWrapAnywhere, m_texts.condition);
    // A condition is at least 20 high; a longer one gets its wrapped height plus 4.
    return std::max(kConditionHeight, needed.height() + 4);
}

bool GridPrintLayout::hasTotals() const
{
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (m_model.column(c).footer != ReportColumn::Footer::None)
            return true;
    }
    return false;
}

std::vector<GridPrintLayout::Page> GridPrintLayout::paginate(const Sheet &sheet) const
{
    // The grid's rows are measured in grid pixels, the header and the condition in paper pixels.
    const double body =
        (sheet.height - kHeaderHeight - kFooterHeight) / sheet.scale - titleHeight();
    const double condition = conditionHeight(sheet.width) / sheet.scale;
    const auto capacity = [&](size_t index) {
        // Only the first row page carries the condition. Its height is measured at paper width and
        // divided by the scale into grid pixels.
        const double room = body - (index == 0 ? condition : 0);
        // Each page takes at least one line, so pagination always moves forward even when the room
        // is too small.
        return std::max(1, int(room / kRowHeight));
    };
    std::vector<Page> pages;
    const int rows = m_grouping ? int(m_lines.size()) : m_model.rowCount();
    int next = 0;
    // do-while gives an empty grid one page with no rows, so pages.back() below always exists.
    do {
        Page page{next, std::min(capacity(pages.size()), rows - next), false};
        // A group's header goes over to the page its rows start on.
        const int last = page.firstRow + page.rows - 1;
        // A group header that would end a page moves to the next one. The rows > 1 test keeps at
        // least one line on the page.
        if (m_grouping && page.rows > 1 && last + 1 < rows &&
            m_lines[size_t(last)].kind == ReportGrouping::Line::Kind::Header)
            --page.rows;
        next += page.rows;
        pages.push_back(page);
    } while (next < rows);
    if (hasTotals()) {
        // The totals row joins the last page if one more row fits there. Otherwise it gets a page
        // of its own, starting after the last row and holding no rows.
        if (pages.back().rows < capacity(pages.size() - 1))
            pages.back().totals = true;
        else
            pages.push_back({rows, 0, true});
    }
    return pages;
}

GridPrintLayout::Sheet GridPrintLayout::sheet(const QPageLayout &paper) const
{
    QPageLayout inside = paper;
    const double margin = marginMillimetres();
    inside.setUnits(QPageLayout::Millimeter);
    inside.setMargins(QMarginsF(margin, margin, margin, margin));
    // The paper inside the margins, in 1/96 inch: the unit the grid's widths use.
    const QRectF rect = inside.paintRectPixels(96);
    Sheet s;
    s.width = rect.width();
    s.height = rect.height();
    const int columns = m_model.columnCount();
    // A floor of 1 keeps a grid without width from dividing by zero.
    const int width = std::max(1, gridWidth(m_model));
    // A grid wider than the paper shrinks to fit, but not below a size that still reads; beyond
    // that it goes on over further pages across, its first column repeated on each.
    s.scale = std::min(1.0, s.width / width);
    std::vector<int> all(size_t(std::max(0, columns)));
    std::iota(all.begin(), all.end(), 0);
    if (s.scale >= kMinScale || columns < 2) {
        s.bands = {all};
        return s;
    }
    s.scale = kMinScale;
    // The room in grid pixels at the smallest scale: 700 / (7/9) = 900.
    const double room = s.width / s.scale;
    const int label = m_model.column(0).width;
    std::vector<int> band{0};
    double used = label;
    for (int c = 1; c < columns; ++c) {
        const int w = m_model.column(c).width;
        // A band always keeps column 0 plus at least one more, even when they overflow. With room
        // 900, column 0 at 100 and columns of 500, 400 and 300, the bands are {0,1} at 600 and
        // {0,2,3} at 800.
        if (band.size() > 1 && used + w > room) {
            s.bands.push_back(band);
            band = {0};
            used = label;
        }
        band.push_back(c);
        used += w;
    }
    s.bands.push_back(band);
    // A first column and one more that are wider than the paper together still print whole.
    double widest = 0;
    for (const std::vector<int> &b : s.bands) {
        double w = 0;
        for (int c : b)
            w += m_model.column(c).width;
        widest = std::max(widest, w);
    }
    // A band wider than the room shrinks the whole sheet below 7/9 so that it fits.
    s.scale = std::min(s.scale, s.width / widest);
    return s;
}

int GridPrintLayout::layOut(const QPageLayout &paper)
{
    // The lines are rebuilt on every layout, so the pages follow the model's current rows.
    m_lines = m_grouping ? m_grouping->lines(false) : std::vector<ReportGrouping::Line>();
    m_sheet = sheet(paper);
    m_pages = paginate(m_sheet);
    // For example, 4 row pages times 2 bands make 8 printed pages.
    return int(m_pages.size() * m_sheet.bands.size());
}

int GridPrintLayout::layOut(QPrinter &printer)
{
    const double margin = marginMillimetres();
    printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    return layOut(printer.pageLayout());
}

void GridPrintLayout::paintPage(QPainter &painter, int index) const
{
    const int across = int(m_sheet.bands.size());
    const int total = int(m_pages.size()) * across;
    // An index out of range paints nothing.
    if (index < 0 || index >= total)
        return;
    // With 2 bands, index 5 is row page 2, band 1, printed as page 6.
    const size_t down = size_t(index / across);
    paintPage(painter, m_sheet, m_pages[down], m_sheet.bands[size_t(index % across)], down == 0,
              index + 1, total + m_pagesAfter);
}

int GridPrintLayout::paint(QPrinter &printer)
{
    return printPages(*this, printer, layOut(printer));
}

void GridPrintLayout::paintPage(QPainter &painter, const Sheet &sheet, const Page &page,
                                const std::vector<int> &band, bool first, int number,
                                int pages) const
{
    // Header and footer keep their sizes whatever the grid's width.
    painter.setFont(printFont(19, true));
    painter.setPen(Qt::black);
    drawFitted(painter, QRectF(0, 0, sheet.width, kHeaderHeight), Qt::AlignCenter, m_texts.title);
    double top = kHeaderHeight;
    const QFont text = printFont(12);
    painter.setFont(text);
    if (first && !m_texts.condition.isEmpty()) {
        const double condition = conditionHeight(sheet.width);
        painter.drawText(QRectF(0, top, sheet.width, condition),
                         int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere),
                         m_texts.condition);
        top += condition;
    }

    painter.save();
    // Translating below the header and then scaling lets the titles and rows be drawn in grid
    // pixels from y 0.
    painter.translate(0, top);
    painter.scale(sheet.scale, sheet.scale);
    const size_t count = band.size();
    // left[k] is the x of the band's k-th column, and left[count] is the band's whole width.
    std::vector<double> left(count + 1, 0);
    for (size_t k = 0; k < count; ++k)
        left[k + 1] = left[k] + m_model.column(band[k]).width;
    const auto columnAt = [&](size_t k) -> const ReportColumn & { return m_model.column(band[k]); };

    double y = 0;
    const double titles = titleHeight();
    const bool twoRows = hasUpperTitles();
    for (size_t k = 0; k < count; ++k) {
        const ReportColumn &col = columnAt(k);
        const double x = left[k];
        if (twoRows && !col.upperTitle.isEmpty()) {
            // An upper title spans its neighbours on this page that share it.
            const int group = m_model.upperTitleSpan(band[k]).first;
            // A span starts afresh at the band's first column, after a gap where the band skips
            // columns (column 0 repeated, then a later one), at a new span, or after a column with
            // no upper title.
            const bool starts = k == 0 || band[k - 1] != band[k] - 1 ||
                                m_model.upperTitleSpan(band[k - 1]).first != group ||
                                columnAt(k - 1).upperTitle.isEmpty();
            if (starts) {
                size_t end = k + 1;
                while (end < count && band[end] == band[end - 1] + 1 &&
                       !columnAt(end).upperTitle.isEmpty() &&
                       m_model.upperTitleSpan(band[end]).first == group)
                    ++end;
                // One merged cell covers the run of shared columns, from x up to left[end].
                titleCell(painter, QRectF(x, y, left[end] - x, kTitleRowHeight), col.upperTitle,
                          kTitleBack);
            }
            // The lower title fills the rest of the title height under the upper row.
            titleCell(painter, QRectF(x, y + kTitleRowHeight, col.width, titles - kTitleRowHeight),
                      col.lowerTitle, kTitleBack);
        } else {
            titleCell(painter, QRectF(x, y, col.width, titles), col.lowerTitle, kTitleBack);
        }
    }
    y += titles;

    for (int at = page.firstRow; at < page.firstRow + page.rows; ++at) {
        const ReportGrouping::Line line =
            m_grouping ? m_lines[size_t(at)]
                       : ReportGrouping::Line{ReportGrouping::Line::Kind::Row, at};
        if (line.kind == ReportGrouping::Line::Kind::Header) {
            const QRectF whole(0, y, left[count], kRowHeight);
            cell(painter, whole, QString(), Qt::AlignLeft, kTitleBack);
            painter.setPen(Qt::black);
            drawFitted(painter, whole.adjusted(kPadding, 0, -kPadding, 0),
                       int(Qt::AlignLeft | Qt::AlignVCenter), m_grouping->headerText(line.index));
            y += kRowHeight;
            continue;
        }
        if (line.kind == ReportGrouping::Line::Kind::Subtotal) {
            paintTotals(painter, band, left, y, line.index);
            y += kRowHeight;
            continue;
        }
        const int r = line.index;
        // The shade alternates by model row, not by printed line, so the stripes stay with the
        // rows across page breaks and group lines.
        const QColor back = r % 2 ? kAlternateBack : QColor(Qt::white);
        for (size_t k = 0; k < count; ++k) {
            const QModelIndex index = m_model.index(r, band[k]);
            QString shown = m_model.data(index).toString();
            const QVariant check = m_model.data(index, Qt::CheckStateRole);
            // A checked cell prints a tick in place of its text.
            if (check.isValid() && check.toInt() == Qt::Checked)
                shown = QStringLiteral("√");
            // Only the model's horizontal alignment is kept; cell adds vertical centring.
            const auto align = Qt::Alignment(m_model.data(index, Qt::TextAlignmentRole).toInt() &
                                             Qt::AlignHorizontal_Mask);
            cell(painter, QRectF(left[k], y, columnAt(k).width, kRowHeight), shown, align, back);
        }
        y += kRowHeight;
    }
    if (page.totals)
        paintTotals(painter, band, left, y, -1);
    painter.restore();

    // The page number keeps its room; the operator and time give way to it.
    painter.setFont(text);
    const QString numberText = pageText(number, pages);
    // The page number needs its width plus 12 of gap. The operator and time get the rest and
    // shrink to fit if needed.
    const double numberWidth = QFontMetricsF(painter.font()).horizontalAdvance(numberText) + 12;
    const double bottom = sheet.height - kFooterHeight;
    painter.setPen(Qt::black);
    drawFitted(painter, QRectF(0, bottom, std::max(1.0, sheet.width - numberWidth), kFooterHeight),
               Qt::AlignLeft | Qt::AlignBottom, footerLeft());
    painter.drawText(QRectF(0, bottom, sheet.width, kFooterHeight),
                     Qt::AlignRight | Qt::AlignBottom, numberText);
}

void GridPrintLayout::paintTotals(QPainter &painter, const std::vector<int> &band,
                                  const std::vector<double> &left, double y, int group) const
{
    const size_t count = band.size();
    const auto textOf = [&](int column) {
        // A negative group means the grand totals from the model's footer; otherwise it is that
        // group's subtotal.
        return group < 0 ? m_model.footerText(column) : m_grouping->subtotalText(group, column);
    };
    // All backgrounds are drawn before any text, so a count that runs over its neighbours is not
    // covered by their fills.
    for (size_t k = 0; k < count; ++k)
        cell(painter, QRectF(left[k], y, left[k + 1] - left[k], kRowHeight), QString(),
             Qt::AlignLeft, kTitleBack);
    painter.setPen(Qt::black);
    for (size_t k = 0; k < count; ++k) {
        const QString total = textOf(band[k]);
        if (total.isEmpty())
            continue;
        // As in the grid, a count wider than its column runs on over the empty footers.
        const bool isCount = m_model.column(band[k]).footer == ReportColumn::Footer::Count;
        size_t last = k;
        // For example, a count followed by two empty footers is laid out across three columns.
        while (isCount && last + 1 < count && textOf(band[last + 1]).isEmpty())
            ++last;
        const QRectF inner = QRectF(left[k], y, left[last + 1] - left[k], kRowHeight)
                                 .adjusted(kPadding, 0, -kPadding, 0);
        // Counts are left-aligned so they can run on to the right; every other total is
        // right-aligned.
        drawFitted(painter, inner,
                   int((isCount ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter), total);
    }
}

}  // namespace tavi

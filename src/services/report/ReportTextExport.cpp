/*
 * Turns the grid model into rows of text and into CSV. The constructor captures the header titles
 * and footer texts once. `row` formats one model row when asked. `forEachLine` walks the rows
 * either flat or by group (header, member rows, subtotal), and stops as soon as its callback
 * returns false. `writeCsv` drives `forEachLine` and decides per cell whether to put an apostrophe
 * in front. It appends each line to a text buffer that is flushed as UTF-8 whenever it passes a
 * block size.
 */
#include "ReportTextExport.h"

#include "ReportGridModel.h"
#include "ReportGrouping.h"

#include <QBuffer>

namespace tavi {

namespace {

// Quotes the field only when it holds a comma, a double quote, CR or LF. Inside the quotes every
// double quote is doubled, so a"b,c is written as "a""b,c".
void appendCsvField(QString &line, const QString &text)
{
    bool quote = false;
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line += text;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == u'"')
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

// A text a spreadsheet opening the file would take for a formula: one starting with "=", "@",
// a tab or a carriage return, or (unless it shows a number) with "+" or "-".
bool startsFormula(const QString &text, bool signs = true)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    // With `signs` false, only =, @, tab and CR count. `writeCsv` uses this for number cells, so
    // "-12.5" passes unchanged while "=1" is still caught.
    return c == u'=' || c == u'@' || c == u'\t' || c == u'\r' ||
           (signs && (c == u'+' || c == u'-'));
}

// A text cell as data, never as a formula: an apostrophe in front, as spreadsheets themselves
// mark a text.
QString guarded(const QString &text)
{
    // "=SUM(A1)" becomes "'=SUM(A1)". With signs on, "-3" also gets the apostrophe, which is why
    // number cells are tested with signs off before calling this.
    return startsFormula(text) ? QLatin1Char('\'') + text : text;
}

// Takes the list by value and returns the modified copy; used for the header row.
QStringList guarded(QStringList texts)
{
    for (QString &t : texts)
        t = guarded(t);
    return texts;
}

// Looks only at the variant's stored type, so a QString holding digits is not a number, and an
// invalid variant falls to false.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Fields are joined by commas and each line ends with CRLF; an empty list still yields a bare
// CRLF.
void appendCsvLine(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendCsvField(out, fields[i]);
    }
    out += QLatin1String("\r\n");
}

}  // namespace

// The grouping is kept only when it is non-null and actually grouped, so every later null test of
// `m_grouping` means "not grouped". A title with an upper level is written as "upper|lower". The
// footer texts are copied here, once.
ReportTextExport::ReportTextExport(const ReportGridModel &model, const ReportGrouping *grouping)
    : m_model(model), m_grouping(grouping && grouping->isGrouped() ? grouping : nullptr)
{
    for (int c = 0; c < model.columnCount(); ++c) {
        const ReportColumn &column = model.column(c);
        m_header << (column.upperTitle.isEmpty()
                         ? column.lowerTitle
                         : column.upperTitle + QLatin1Char('|') + column.lowerTitle);
        m_footer << model.footerText(c);
    }
}

int ReportTextExport::rowCount() const
{
    return m_model.rowCount();
}

QStringList ReportTextExport::row(int index) const
{
    QStringList row;
    const int columns = m_model.columnCount();
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        const QModelIndex cell = m_model.index(index, c);
        // Check columns give one fixed text for Qt::Checked and the other text for any other
        // state, partial included.
        if (m_model.column(c).checkColumn)
            row << (m_model.data(cell, Qt::CheckStateRole).toInt() == Qt::Checked
                        ? QStringLiteral("是")
                        : QStringLiteral("否"));
        else
            row << m_model.data(cell, Qt::DisplayRole).toString();
    }
    return row;
}

QStringList ReportTextExport::groupHeader(int group) const
{
    QStringList row;
    for (int c = 0; c < m_model.columnCount(); ++c)
        row << QString();
    // Every cell is empty except the first, which takes the grouping's header text; the isEmpty
    // test covers a model with no columns.
    if (m_grouping && !row.isEmpty())
        row[0] = m_grouping->headerText(group);
    return row;
}

QStringList ReportTextExport::subtotalRow(int group) const
{
    QStringList row;
    // Reads `m_grouping` without a null test, so this must only be called while a grouping is set.
    for (int c = 0; c < m_model.columnCount(); ++c)
        row << m_grouping->subtotalText(group, c);
    // The first cell gets the subtotal label only when the grouping supplies no text there.
    if (!row.isEmpty() && row[0].isEmpty())
        row[0] = QStringLiteral("小计");
    return row;
}

void ReportTextExport::forEachLine(const std::function<bool(Line, int, QStringList)> &take) const
{
    // Flat mode passes each model row index in order. Grouped mode passes the group index for
    // header and subtotal lines, and the model row index for member rows, in the grouping's order.
    // A false return ends the walk at once, skipping even the current group's subtotal.
    if (!m_grouping) {
        const int rows = rowCount();
        for (int r = 0; r < rows; ++r) {
            if (!take(Line::Row, r, row(r)))
                return;
        }
        return;
    }
    for (int g = 0; g < m_grouping->groupCount(); ++g) {
        if (!take(Line::GroupHeader, g, groupHeader(g)))
            return;
        for (const int r : m_grouping->group(g).rows) {
            if (!take(Line::Row, r, row(r)))
                return;
        }
        if (!take(Line::Subtotal, g, subtotalRow(g)))
            return;
    }
}

void ReportTextExport::forEachRow(const std::function<void(const QStringList &)> &take) const
{
    // Always returns true, so every line is delivered and its kind is dropped.
    forEachLine([&take](Line, int, const QStringList &row) {
        take(row);
        return true;
    });
}

bool ReportTextExport::writeCsv(QIODevice &out) const
{
    // Written in blocks of about 64 KB: few writes, little held.
    constexpr qsizetype kBlock = qsizetype{32} * 1024;
    // Reserved a little beyond the block, so the line that crosses the threshold usually fits
    // without reallocating.
    QString text;
    text.reserve(kBlock + 1024);
    // Converts the buffered text to UTF-8, clears the buffer, and reports whether the device took
    // every byte.
    const auto flush = [&] {
        const QByteArray bytes = text.toUtf8();
        text.clear();
        return out.write(bytes) == bytes.size();
    };
    // The byte-order mark goes straight to the device first; if it fails, nothing else is written.
    if (out.write("\xEF\xBB\xBF", 3) != 3)
        return false;
    // Titles are always texts, so the header is guarded with the full rule.
    appendCsvLine(text, guarded(m_header));
    const int columns = m_model.columnCount();
    bool written = true;
    forEachLine([&](Line line, int at, QStringList cells) {
        for (int c = 0; c < columns; ++c) {
            const ReportColumn &column = m_model.column(c);
            // A number shows as the grid shows it, a minus sign included.
            bool number = false;
            // Data cells count as numbers only outside lookup and check columns and when the
            // model's stored value has a numeric type. Subtotal cells go by the grouping's
            // subtotal value. Group headers are never numbers, so they are always guarded.
            if (line == Line::Row)
                number =
                    !column.lookup && !column.checkColumn && isNumber(m_model.cellValue(at, c));
            else if (line == Line::Subtotal)
                number = isNumber(m_grouping->subtotal(at, c));
            // A number cell whose display text still starts with =, @, tab or CR is guarded too.
            if (!number || startsFormula(cells[c], false))
                cells[c] = guarded(cells[c]);
        }
        appendCsvLine(text, cells);
        // Flushes only once the buffer reaches `kBlock` characters. A failed flush makes the
        // callback return false, which stops `forEachLine`.
        written = text.size() < kBlock || flush();
        return written;
    });
    if (!written)
        return false;
    // The footer follows the same rule, taking its numeric type from the model's footer value.
    QStringList footer = m_footer;
    for (int c = 0; c < columns; ++c) {
        if (!isNumber(m_model.footerValue(c)) || startsFormula(footer[c], false))
            footer[c] = guarded(footer[c]);
    }
    appendCsvLine(text, footer);
    // Writes whatever the last block left; its success is the result.
    return flush();
}

// Collects the whole CSV in memory by writing into a QBuffer over `bytes`.
QByteArray ReportTextExport::toCsv() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer);
    return bytes;
}

}  // namespace tavi

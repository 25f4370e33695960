#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace tavi {

class ReportGridModel;
class ReportGrouping;

/// What the result grid shows, as rows of texts: the titles (both levels joined by "|"), the
/// cells in their display formats, then the footer row. Rows are formatted as they are written,
/// so a large result is never held twice. With a grouping, each group's rows come after a group
/// header row and before a subtotal row.
class ReportTextExport
{
public:
    explicit ReportTextExport(const ReportGridModel &model,
                              const ReportGrouping *grouping = nullptr);

    const QStringList &header() const { return m_header; }
    int rowCount() const;
    /// The texts of one row of the grid.
    QStringList row(int index) const;
    /// Calls `take` with every row in grid order, group header and subtotal rows included.
    void forEachRow(const std::function<void(const QStringList &)> &take) const;
    /// The header row of a group: "title：value（n条）" in the first cell.
    QStringList groupHeader(int group) const;
    /// The subtotal row of a group: the subtotals, "小计" in the first cell without one.
    QStringList subtotalRow(int group) const;
    const QStringList &footer() const { return m_footer; }

    /// Writes UTF-8 CSV with a byte-order mark and RFC 4180 quoting; a text a spreadsheet would
    /// read as a formula (starting with =, +, -, @, tab or carriage return) gets an apostrophe in
    /// front, numbers stay as shown. False when writing fails.
    bool writeCsv(QIODevice &out) const;
    QByteArray toCsv() const;

private:
    enum class Line
    {
        Row,
        GroupHeader,
        Subtotal
    };
    void forEachLine(const std::function<bool(Line, int, QStringList)> &take) const;

    const ReportGridModel &m_model;
    const ReportGrouping *m_grouping;
    QStringList m_header;
    QStringList m_footer;
};

}  // namespace tavi

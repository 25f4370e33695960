/*
 * Grows and copies a column-wise result, keeping each column's entries in step with the row count.
 * Adding a column or an empty row appends nulls to the columns concerned. slice copies a row range
 * into Variant storage, and appendRows adds the rows of such a copy. memoryUsage sums what the
 * columns report.
 */
#include "ResultTable.h"

#include <algorithm>

namespace tavi::db {

// A column added after rows exist is padded with one null per row, so its length matches the other
// columns.
int ResultTable::addColumn(const ColumnInfo &info)
{
    m_info.push_back(info);
    m_columns.emplace_back(info.kind);
    for (int i = 0; i < m_rows; ++i)
        m_columns.back().appendNull();
    return int(m_info.size()) - 1;
}

int ResultTable::appendEmptyRow()
{
    for (ColumnData &c : m_columns)
        c.appendNull();
    // Returns the new row's number, e.g. 0 for the first row, before counting it.
    return m_rows++;
}

// Linear search; when two names differ only in letter case, the first one wins.
int ResultTable::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_info.size(); ++i) {
        if (m_info[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

std::unique_ptr<ResultTable> ResultTable::slice(int first, int count) const
{
    auto copy = std::make_unique<ResultTable>();
    copy->m_info = m_info;
    for (size_t c = 0; c < m_info.size(); ++c) {
        // A column whose values decide its kind has one by now, though not yet in its info.
        copy->m_info[c].kind = m_columns[c].kind();
        // Copied columns use Variant storage, so each value is kept as value() returns it.
        copy->m_columns.emplace_back(m_columns[c].kind(), ColumnData::Storage::Variant);
    }
    // The range is clamped to existing rows; e.g. slice(-2, 5) copies rows 0 to 2, and a
    // non-positive count copies nothing.
    const int end = std::min(m_rows, first + count);
    for (int row = std::max(first, 0); row < end; ++row) {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const ColumnData &from = m_columns[c];
            if (from.isNull(row))
                copy->m_columns[c].appendNull();
            else
                copy->m_columns[c].appendVariant(from.value(row));
        }
        ++copy->m_rows;
    }
    return copy;
}

void ResultTable::appendRows(const ResultTable &slice)
{
    for (int row = 0; row < slice.m_rows; ++row) {
        // Only the columns both tables have are copied.
        for (size_t c = 0; c < m_columns.size() && c < slice.m_columns.size(); ++c) {
            const ColumnData &from = slice.m_columns[c];
            if (from.isNull(row))
                m_columns[c].appendNull();
            else
                m_columns[c].appendVariant(from.value(row));
        }
        ++m_rows;
    }
}

size_t ResultTable::memoryUsage() const
{
    size_t total = 0;
    for (const ColumnData &c : m_columns)
        total += c.memoryUsage();
    return total;
}

}  // namespace tavi::db

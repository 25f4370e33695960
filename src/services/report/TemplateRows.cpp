/*
 * Copies a grid model's contents into flat string lists so they can be read away from the model.
 * The constructor records the open recordset's field names, the columns showing a field (check
 * columns excluded), their footer totals and the row count. `take` then copies rows from `m_taken`
 * onward. For each row it appends every field's plain text to `m_stored` and each shown column's
 * display text to `m_shown`, row-major, so row r's field f sits at r × fieldCount + f.
 */
#include "TemplateRows.h"

#include "ReportGridModel.h"
#include "tools/DisplayFormat.h"

#include <algorithm>

namespace tavi {

TemplateRows::TemplateRows(const ReportGridModel &model)
{
    const db::Recordset *rs = model.recordset();
    // Without an open recordset, the field list stays empty and `take` stores no plain values.
    if (rs && rs->isOpen()) {
        for (int f = 0; f < rs->fieldCount(); ++f)
            m_fields << rs->field(f).name;
    }
    // Columns of the grid show their fields formatted; other fields show as stored.
    for (int c = 0; c < model.columnCount(); ++c) {
        const ReportColumn &column = model.column(c);
        if (column.field.isEmpty() || column.checkColumn)
            continue;
        m_shownFields << column.field;
        m_shownColumns << c;
        const QString total = model.footerText(c);
        if (!total.isEmpty())
            m_totals.emplace_back(column.field, total);
    }
    m_rowCount = model.rowCount();
}

int TemplateRows::take(const ReportGridModel &model, int count)
{
    const db::Recordset *rs = model.recordset();
    // A negative count is treated as zero and the end is clamped to the row count. For example,
    // with 120 rows, 100 taken and a count of 50, the end is 120.
    const int end = std::min(m_rowCount, m_taken + std::max(0, count));
    // Reserves the final total size on each call, so later calls do not regrow the lists.
    m_stored.reserve(qsizetype(m_rowCount) * m_fields.size());
    m_shown.reserve(qsizetype(m_rowCount) * m_shownFields.size());
    for (int r = m_taken; r < end; ++r) {
        for (int f = 0; f < m_fields.size(); ++f)
            m_stored << DisplayFormat::plain(rs->valueAt(r, f));
        for (int c : m_shownColumns)
            m_shown << model.data(model.index(r, c)).toString();
    }
    m_taken = end;
    return m_taken;
}

}  // namespace tavi

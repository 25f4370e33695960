#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace tavi {

class ReportGridModel;

/// What a template reads of the grid, copied on the window's thread so that the page can be
/// made beside it: each row's fields as stored (plain text) and as the grid's columns show them,
/// and the columns' totals. Taken a few rows at a time, so a large grid is copied between the
/// window's events.
class TemplateRows
{
public:
    TemplateRows() = default;
    /// The fields, the shown columns and the totals of `model`, and how many rows it has; no row
    /// is copied yet.
    explicit TemplateRows(const ReportGridModel &model);

    /// Copies the next rows of `model`, at most `count`; returns how many are copied so far.
    int take(const ReportGridModel &model, int count);
    /// The rows of the grid, copied or not.
    int rowCount() const { return m_rowCount; }
    int taken() const { return m_taken; }

    /// The result's fields.
    const QStringList &fields() const { return m_fields; }
    /// The fields the grid's columns show formatted, in column order.
    const QStringList &shownFields() const { return m_shownFields; }
    /// Field `field` of row `row` as stored.
    const QString &stored(int row, int field) const
    {
        return m_stored[qsizetype(row) * m_fields.size() + field];
    }
    /// Shown field `shown` of row `row` as the grid shows it.
    const QString &shown(int row, int shown) const
    {
        return m_shown[qsizetype(row) * m_shownFields.size() + shown];
    }
    /// Each shown field with a total and its footer's text.
    const QList<std::pair<QString, QString>> &totals() const { return m_totals; }

private:
    QStringList m_fields;
    QStringList m_shownFields;
    /// The grid's column of each shown field.
    QList<int> m_shownColumns;
    QStringList m_stored;
    QStringList m_shown;
    QList<std::pair<QString, QString>> m_totals;
    int m_rowCount = 0;
    int m_taken = 0;
};

}  // namespace tavi

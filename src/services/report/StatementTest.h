#pragma once

#include "services/db/ColumnInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavi {

struct Session;

/// A trial run of a statement an author is writing: whether the database accepts it, its columns
/// with their kinds and its first rows. The statement is converted for the local engine the way
/// a report run converts it, so a statement passes here exactly when the runner could open it.
class StatementTest
{
public:
    /// Number of rows kept for a preview.
    static constexpr int kPreviewRows = 50;

    static StatementTest run(Session &session, const QString &sql);

    bool passed() const { return m_passed; }
    /// The database's (or the conversion's) text when the statement failed.
    const QString &error() const { return m_error; }
    const QList<db::ColumnInfo> &columns() const { return m_columns; }
    QStringList columnNames() const;
    /// Kind of a result column by name, letter case ignored; null when there is none.
    const db::ColumnInfo *column(const QString &name) const;
    /// The first rows as the grid would show plain values.
    const QList<QStringList> &previewRows() const { return m_rows; }
    /// Number of rows the statement returned.
    int rowCount() const { return m_rowCount; }

private:
    bool m_passed = false;
    QString m_error;
    QList<db::ColumnInfo> m_columns;
    QList<QStringList> m_rows;
    int m_rowCount = 0;
};

}  // namespace tavi

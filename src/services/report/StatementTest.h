#pragma once

#include "services/db/ColumnInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavi {

struct Session;
namespace db {
class Connection;
}

/// A trial run of a statement an author is writing: whether the database accepts it, its columns
/// with their kinds, its first rows and how many there are. The statement is converted for the
/// local engine the way a report run converts it, so a statement passes here exactly when the
/// runner could open it. Only the rows shown are fetched; the rest are counted by the database.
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
    /// Number of rows the statement returned; a lower bound when `rowCountIsExact` is false.
    qint64 rowCount() const { return m_rowCount; }
    /// False when the database could not count the rows beyond the preview.
    bool rowCountIsExact() const { return m_rowCountExact; }
    /// "共N行" or "至少N行".
    QString rowCountText() const;

private:
    void countAll(db::Connection &connection, const QString &sql);

    bool m_passed = false;
    QString m_error;
    QList<db::ColumnInfo> m_columns;
    QList<QStringList> m_rows;
    qint64 m_rowCount = 0;
    bool m_rowCountExact = true;
};

}  // namespace tavi

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace tavi {

/// The cells of the wizard's column grids as texts, and their yes/no words.
class GridCells
{
public:
    static const QString &yes();
    static const QString &no();

    /// A cell's text; empty for a cell without an item.
    static QString text(const QTableWidget *grid, int row, int column);
    static void setText(QTableWidget *grid, int row, int column, const QString &text);
    /// Every row, each cell as text.
    static QList<QStringList> rows(const QTableWidget *grid);
    /// Replaces the rows; the first column holds the field names and is not editable.
    static void setRows(QTableWidget *grid, const QList<QStringList> &rows);
    /// The non-empty titles (second column) by field (first column).
    static QHash<QString, QString> titles(const QTableWidget *grid);
};

}  // namespace tavi

/*
 * Reads and writes the wizard's QTableWidget grids as plain strings, so callers need not care
 * whether a cell has an item yet. rows() and setRows() move a whole grid to and from a
 * QList<QStringList>, and titles() builds on rows() to map column 0 to column 1. The yes and no
 * words are the cell texts that other code compares against.
 */
#include "GridCells.h"

#include <QTableWidget>

namespace tavi {

const QString &GridCells::yes()
{
    static const QString word = QStringLiteral("是");
    return word;
}

const QString &GridCells::no()
{
    static const QString word = QStringLiteral("否");
    return word;
}

QString GridCells::text(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

void GridCells::setText(QTableWidget *grid, int row, int column, const QString &text)
{
    // An existing item is reused, so its flags survive, such as the read-only first column set by
    // setRows; only an empty cell gets a new item.
    if (QTableWidgetItem *item = grid->item(row, column))
        item->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

QList<QStringList> GridCells::rows(const QTableWidget *grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << text(grid, r, c);
        rows << row;
    }
    return rows;
}

void GridCells::setRows(QTableWidget *grid, const QList<QStringList> &rows)
{
    // Shrinking to zero first drops every old item, so no stale text or flag survives in rows that
    // are kept.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            // Short rows are padded with empty cells, and strings beyond columnCount are ignored.
            auto *item = new QTableWidgetItem(c < rows[r].size() ? rows[r][c] : QString());
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(r, c, item);
        }
    }
}

QHash<QString, QString> GridCells::titles(const QTableWidget *grid)
{
    QHash<QString, QString> titles;
    for (const QStringList &row : rows(grid)) {
        // Empty titles never enter the map; a later row with the same field overwrites an earlier
        // title.
        if (!row[1].isEmpty())
            titles[row[0]] = row[1];
    }
    return titles;
}

}  // namespace tavi

/*
 * Presents the grid model's rows with a header line and a subtotal line per group, as one flat
 * table model that the view can show in place of the grid model. ReportGrouping computes the
 * groups and the line list; rebuild caches those lines and their inverse maps, which line,
 * gridRow, rowOfGridRow and headerRow use to translate between shown rows and grid rows. Each
 * layout change, row insert or removal in the grid, and each grouping change, is bracketed by
 * beginChange and endChange: these note every persistent index as a grid cell and a line kind,
 * then map it onto the new lines between layoutAboutToBeChanged and layoutChanged. Grid resets and
 * column moves pass through as a reset and a column move. Ungrouped, shown rows are grid rows.
 */
#include "ReportGroupedModel.h"

#include "services/report/ReportGridModel.h"

#include <QColor>

namespace tavi {

namespace {

using Kind = ReportGrouping::Line::Kind;

const QColor kHeaderBack(221, 232, 228);
const QColor kSubtotalBack(238, 243, 241);

}  // namespace

ReportGroupedModel::ReportGroupedModel(ReportGridModel *grid, QObject *parent)
    : QAbstractTableModel(parent), m_grid(grid)
{
    // The grouping rebuilds itself on the grid model's changes. This model notes what its views
    // hold before the grouping changes and maps it after the grouping has rebuilt, so it hears
    // each "about to" first and each "done" last: those connections come before and after the
    // grouping's own.
    const auto gridBegins = [this] {
        // Counts grid changes in progress, so grouping notices that the grouping's own rebuild
        // sends meanwhile are ignored; beginChange nests through its own counter.
        ++m_gridChanging;
        beginChange();
    };
    const auto gridEnds = [this] {
        endChange();
        --m_gridChanging;
    };
    // A reset is passed on as a reset, since no index survives it.
    connect(grid, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        ++m_gridChanging;
        beginResetModel();
    });
    connect(grid, &QAbstractItemModel::layoutAboutToBeChanged, this, gridBegins);
    connect(grid, &QAbstractItemModel::rowsAboutToBeInserted, this, gridBegins);
    connect(grid, &QAbstractItemModel::rowsAboutToBeRemoved, this, gridBegins);
    connect(grid, &QAbstractItemModel::columnsAboutToBeMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                ++m_gridChanging;
                beginMoveColumns(QModelIndex(), first, last, QModelIndex(), to);
            });

    // Qt calls slots in connection order, so the grouping's handlers run after the "about to" ones
    // above and before the "done" ones below.
    m_grouping = new ReportGrouping(grid, this);

    connect(grid, &QAbstractItemModel::modelReset, this, [this] {
        // Rebuilt before the reset ends, so views reading rows afterwards see the new lines.
        rebuild();
        endResetModel();
        --m_gridChanging;
    });
    connect(grid, &QAbstractItemModel::layoutChanged, this, gridEnds);
    connect(grid, &QAbstractItemModel::rowsInserted, this, gridEnds);
    connect(grid, &QAbstractItemModel::rowsRemoved, this, gridEnds);
    connect(grid, &QAbstractItemModel::columnsMoved, this, [this] {
        endMoveColumns();
        --m_gridChanging;
    });
    connect(grid, &QAbstractItemModel::dataChanged, this, &ReportGroupedModel::forwardDataChanged);
    connect(grid, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                // Vertical header data is never supplied here, so its change notices are dropped.
                if (orientation == Qt::Horizontal)
                    Q_EMIT headerDataChanged(orientation, first, last);
            });
    // Folding and another group field change only the grouping.
    connect(m_grouping, &ReportGrouping::aboutToChange, this, [this] {
        // A grid change already brackets the grouping's change, and a second notice must not open
        // a second bracket.
        if (m_gridChanging > 0 || m_groupingChanging)
            return;
        m_groupingChanging = true;
        beginChange();
    });
    connect(m_grouping, &ReportGrouping::changed, this, [this] {
        // A changed without a matching aboutToChange handled here is ignored.
        if (!m_groupingChanging)
            return;
        m_groupingChanging = false;
        endChange();
    });
    rebuild();
}

ReportGrouping::Line ReportGroupedModel::line(int row) const
{
    if (!m_grouped)
        return {Kind::Row, row};
    // Out of range gives a record line with index -1, which gridRow rejects.
    return row >= 0 && row < int(m_lines.size()) ? m_lines[size_t(row)]
                                                 : ReportGrouping::Line{Kind::Row, -1};
}

int ReportGroupedModel::gridRow(int row) const
{
    const ReportGrouping::Line l = line(row);
    // Also checked against the grid's row count, which can move ahead of the lines while the grid
    // changes.
    return l.kind == Kind::Row && l.index >= 0 && l.index < m_grid->rowCount() ? l.index : -1;
}

int ReportGroupedModel::rowOfGridRow(int gridRow) const
{
    if (!m_grouped)
        return gridRow >= 0 && gridRow < m_grid->rowCount() ? gridRow : -1;
    return gridRow >= 0 && gridRow < int(m_rowOfGridRow.size()) ? m_rowOfGridRow[size_t(gridRow)]
                                                                : -1;
}

int ReportGroupedModel::headerRow(int group) const
{
    return group >= 0 && group < int(m_headerRow.size()) ? m_headerRow[size_t(group)] : -1;
}

std::vector<int> ReportGroupedModel::gridRowOrder() const
{
    std::vector<int> order;
    // Empty when ungrouped, which the view takes as plain model order.
    if (!m_grouped)
        return order;
    for (const ReportGrouping::Line &l : m_grouping->lines(true)) {
        if (l.kind == Kind::Row)
            order.push_back(l.index);
    }
    return order;
}

bool ReportGroupedModel::toggleFold(int row)
{
    const ReportGrouping::Line l = line(row);
    // Only header and subtotal lines of an existing group fold; the model updates through the
    // grouping's change notices, not here.
    if (!m_grouped || l.kind == Kind::Row || l.index < 0 || l.index >= m_grouping->groupCount())
        return false;
    m_grouping->setFolded(l.index, !m_grouping->isFolded(l.index));
    return true;
}

int ReportGroupedModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_grouped ? int(m_lines.size()) : m_grid->rowCount();
}

int ReportGroupedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->columnCount();
}

QVariant ReportGroupedModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ReportGrouping::Line l = line(index.row());
    if (l.kind == Kind::Row) {
        if (role == LineKindRole)
            return int(Kind::Row);
        if (role == GroupRole)
            return m_grouped ? m_grouping->groupOfRow(l.index) : -1;
        // Record lines pass every other role straight to the grid.
        return m_grid->data(m_grid->index(l.index, index.column()), role);
    }
    // The grouping may be newer than the rows while it changes.
    if (l.index < 0 || l.index >= m_grouping->groupCount())
        return QVariant();
    const bool header = l.kind == Kind::Header;
    switch (role) {
    case LineKindRole:
        return int(l.kind);
    case GroupRole:
        return l.index;
    case Qt::BackgroundRole:
        return header ? kHeaderBack : kSubtotalBack;
    case Qt::ToolTipRole:
        return header ? QVariant(m_grouping->headerText(l.index)) : QVariant();
    case Qt::DisplayRole: {
        if (header)
            return index.column() == 0 ? m_grouping->headerText(l.index) : QString();
        const QString text = m_grouping->subtotalText(l.index, index.column());
        // A subtotal line's first column falls back to a label when the grouping gives no text
        // there.
        return text.isEmpty() && index.column() == 0 ? QStringLiteral("小计") : text;
    }
    case Qt::TextAlignmentRole: {
        if (header)
            return QVariant();
        // Subtotals borrow the alignment of the group's first record, so they line up with their
        // column.
        const int first = m_grouping->group(l.index).rows.front();
        return m_grid->data(m_grid->index(first, index.column()), role);
    }
    default:
        return QVariant();
    }
}

bool ReportGroupedModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = index.isValid() ? gridRow(index.row()) : -1;
    // Only record lines can be edited; group lines refuse.
    return row >= 0 && m_grid->setData(m_grid->index(row, index.column()), value, role);
}

Qt::ItemFlags ReportGroupedModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int row = gridRow(index.row());
    // Group lines are only enabled, not selectable or editable.
    return row >= 0 ? m_grid->flags(m_grid->index(row, index.column())) : Qt::ItemIsEnabled;
}

QVariant ReportGroupedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return orientation == Qt::Horizontal ? m_grid->headerData(section, orientation, role)
                                         : QVariant();
}

void ReportGroupedModel::beginChange()
{
    // Only the outermost call announces the change and records the indexes.
    if (m_changing++ > 0)
        return;
    Q_EMIT layoutAboutToBeChanged();
    m_held.clear();
    for (const QModelIndex &i : persistentIndexList()) {
        Held held{i, Kind::Row, QPersistentModelIndex()};
        const ReportGrouping::Line l = line(i.row());
        held.kind = l.kind;
        int row = l.index;
        // A group line is held by its group's first record, so the group can be found again after
        // a rebuild renumbers the groups.
        if (l.kind != Kind::Row)
            row = l.index >= 0 && l.index < m_grouping->groupCount()
                      ? m_grouping->group(l.index).rows.front()
                      : -1;
        // A row outside the grid leaves the cell invalid, and the index is mapped to an invalid
        // one.
        if (row >= 0 && row < m_grid->rowCount())
            held.cell = m_grid->index(row, i.column());
        m_held.push_back(held);
    }
}

void ReportGroupedModel::endChange()
{
    // An end with no begin is ignored; only the outermost end rebuilds and maps.
    if (m_changing == 0 || --m_changing > 0)
        return;
    rebuild();
    QModelIndexList from;
    QModelIndexList to;
    for (const Held &held : m_held) {
        from << held.index;
        int row = -1;
        if (held.cell.isValid()) {
            const int cellRow = held.cell.row();
            // Example: an index on a record of group 2, now folded, gets -1 from rowOfGridRow and
            // so lands on the header of group 2.
            const int group = m_grouping->groupOfRow(cellRow);
            if (held.kind == Kind::Row || !m_grouped)
                row = rowOfGridRow(cellRow);
            else if (held.kind == Kind::Subtotal)
                row = group >= 0 && group < int(m_subtotalRow.size()) ? m_subtotalRow[size_t(group)]
                                                                      : -1;
            // A row of a folded group is held by its group's header.
            if (row < 0)
                row = headerRow(group);
        }
        to << (row >= 0 ? index(row, held.cell.column()) : QModelIndex());
    }
    m_held.clear();
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged();
}

// Example: lines header 0, row 4, row 5, subtotal 0 give m_headerRow[0] = 0, m_rowOfGridRow[4] = 1
// and [5] = 2, and m_subtotalRow[0] = 3; grid rows the lines leave out stay -1.
void ReportGroupedModel::rebuild()
{
    m_grouped = m_grouping->isGrouped();
    m_lines.clear();
    m_rowOfGridRow.clear();
    m_headerRow.clear();
    m_subtotalRow.clear();
    if (!m_grouped)
        return;
    m_lines = m_grouping->lines(false);
    m_rowOfGridRow.assign(size_t(m_grid->rowCount()), -1);
    m_headerRow.assign(size_t(m_grouping->groupCount()), -1);
    m_subtotalRow.assign(size_t(m_grouping->groupCount()), -1);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const ReportGrouping::Line &l = m_lines[i];
        std::vector<int> &rows = l.kind == Kind::Row      ? m_rowOfGridRow
                                 : l.kind == Kind::Header ? m_headerRow
                                                          : m_subtotalRow;
        rows[size_t(l.index)] = int(i);
    }
}

void ReportGroupedModel::forwardDataChanged(const QModelIndex &topLeft,
                                            const QModelIndex &bottomRight, const QList<int> &roles)
{
    const int rows = rowCount();
    if (!topLeft.isValid() || !bottomRight.isValid() || rows == 0)
        return;
    if (!m_grouped) {
        Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()),
                           index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    // A single changed grid row maps to its one shown row, or to nothing when it is not shown.
    if (topLeft.row() == bottomRight.row()) {
        const int row = rowOfGridRow(topLeft.row());
        if (row >= 0)
            Q_EMIT dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()),
                               roles);
        return;
    }
    // Several grid rows can sit anywhere among the shown lines, so the whole span of shown rows in
    // those columns is reported.
    Q_EMIT dataChanged(index(0, topLeft.column()), index(rows - 1, bottomRight.column()), roles);
}

}  // namespace tavi

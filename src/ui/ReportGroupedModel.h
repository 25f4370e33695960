#pragma once

#include "services/report/ReportGrouping.h"

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <vector>

namespace tavi {

class ReportGridModel;

/// The rows of the grouped grid: each group's header row, its grid rows unless folded and its
/// subtotal row, over the grid model and its own grouping. Header and subtotal rows are never
/// selectable or editable; grid rows are the grid model's cells. Selections and the current
/// cell follow their rows through sorts, filters, runs and folding.
class ReportGroupedModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        /// The `ReportGrouping::Line::Kind` of a row, as an int.
        LineKindRole = Qt::UserRole + 40,
        /// The group of a header or subtotal row, or of a grid row; -1 when not grouped.
        GroupRole,
    };

    explicit ReportGroupedModel(ReportGridModel *grid, QObject *parent = nullptr);

    ReportGridModel *gridModel() const { return m_grid; }
    ReportGrouping *grouping() const { return m_grouping; }

    /// What a row of this model is; a grid row one to one while nothing is grouped.
    ReportGrouping::Line line(int row) const;
    /// The grid row a row shows; -1 for a header or subtotal row.
    int gridRow(int row) const;
    /// The row showing a grid row; -1 when its group is folded or the row is out of range.
    int rowOfGridRow(int gridRow) const;
    /// The row of a group's header.
    int headerRow(int group) const;
    /// The grid rows in the order they are shown, folded groups' rows included.
    std::vector<int> gridRowOrder() const;
    /// Folds an unfolded group, unfolds a folded one; false when `row` is no header or subtotal.
    bool toggleFold(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // A held index across a change: the grid cell it shows, or for a header or subtotal row a
    // cell of its group's first row.
    struct Held
    {
        QModelIndex index;
        ReportGrouping::Line::Kind kind;
        QPersistentModelIndex cell;
    };

    void beginChange();
    void endChange();
    void rebuild();
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                            const QList<int> &roles);

    ReportGridModel *m_grid;
    ReportGrouping *m_grouping = nullptr;
    bool m_grouped = false;
    std::vector<ReportGrouping::Line> m_lines;
    std::vector<int> m_rowOfGridRow;
    std::vector<int> m_headerRow;
    std::vector<int> m_subtotalRow;
    std::vector<Held> m_held;
    int m_changing = 0;
    // Changes of the grid model itself, during which the grouping's own notices are ignored.
    int m_gridChanging = 0;
    bool m_groupingChanging = false;
};

}  // namespace tavi

#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <set>
#include <string>
#include <vector>

namespace tavi {

class ReportGridModel;

/// The grid's rows in groups of one field's value, without a widget: the groups in the grid's
/// order (ordered by the value, the grid's sort within each), each group's count and subtotals
/// of the footer columns, and which groups are folded. Follows the grid's sorts, filters and
/// runs; a group keeps its fold state while its value is grouped by.
class ReportGrouping : public QObject
{
    Q_OBJECT

public:
    struct Group
    {
        /// The value of the group's first row; invalid for NULL.
        QVariant value;
        /// The value as the grid shows it, "（空）" for NULL or blank.
        QString text;
        /// Grid rows of the group, in grid order.
        std::vector<int> rows;
    };

    /// A row of a grouped output: a group's header, a grid row or a group's subtotals.
    struct Line
    {
        enum class Kind
        {
            Header,
            Row,
            Subtotal
        } kind;
        /// The group, or the grid row.
        int index;
    };

    explicit ReportGrouping(const ReportGridModel *model, QObject *parent = nullptr);

    /// Groups by a result field (letter case ignored); empty stops grouping.
    void setGroupField(const QString &field);
    const QString &groupField() const { return m_field; }
    /// True while a field of the result is grouped by.
    bool isGrouped() const { return m_fieldIndex >= 0; }
    /// The grid column showing the group field; -1 when none does.
    int groupColumn() const { return m_column; }

    int groupCount() const { return int(m_groups.size()); }
    const Group &group(int index) const { return m_groups[size_t(index)]; }
    /// The group of a grid row; -1 when not grouped.
    int groupOfRow(int row) const
    {
        return row >= 0 && row < int(m_groupOfRow.size()) ? m_groupOfRow[size_t(row)] : -1;
    }
    /// A group's value of a column with a sum or count footer, as the footer adds it up;
    /// invalid for other columns.
    QVariant subtotal(int group, int column) const;
    /// The subtotal as the footer would show it.
    QString subtotalText(int group, int column) const;

    /// "title：value（n条）", the text of a group's header row.
    QString headerText(int group) const;
    /// Every group's header, rows and subtotals in order; a folded group's rows only
    /// `withFoldedRows`.
    std::vector<Line> lines(bool withFoldedRows) const;

    bool isFolded(int group) const;
    void setFolded(int group, bool folded);
    /// "全部展开" / "全部折叠".
    void setAllFolded(bool folded);

Q_SIGNALS:
    /// The groups are about to change (views note what they hold), then have changed.
    void aboutToChange();
    void changed();

private:
    // What a group is told apart and ordered by: NULL, a number or a text's collation key.
    struct Key
    {
        int kind = 0;  // 0 NULL, 1 number, 2 text
        bool whole = false;
        qint64 integer = 0;
        double number = 0;
        std::string text;
        bool operator<(const Key &other) const;
    };

    void refresh();
    void rebuild();
    Key keyOfRow(int row) const;

    const ReportGridModel *m_model;
    QString m_field;
    int m_fieldIndex = -1;
    int m_column = -1;
    std::vector<Group> m_groups;
    std::vector<int> m_groupOfRow;
    std::vector<Key> m_keys;
    std::set<Key> m_folded;
    mutable std::vector<std::vector<QVariant>> m_subtotals;
};

}  // namespace tavi

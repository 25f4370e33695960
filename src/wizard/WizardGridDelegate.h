#pragma once

#include <QMap>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

namespace tavi {

/// The in-cell editors of the wizard's column grids: a drop-down list over yes/no and type
/// columns (a choice is written at once), a text box with a "设置" button over the columns the
/// edit-field dialog fills, and length-limited text boxes elsewhere.
class WizardGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit WizardGridDelegate(QObject *parent = nullptr);

    /// A drop-down over a column; `fallback` is shown for a cell holding none of the items (-1:
    /// no item).
    void setChoices(int column, const QStringList &items, int fallback);
    /// A text box with a "设置" button over a column; the button calls `open` with the row.
    void setSettingButton(int column, std::function<void(int row)> open);
    /// The stored length of a column's texts.
    void setLimit(int column, int limit);

    /// A text of several lines (list content) shows all its lines, separated by " | ".
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    struct Choices
    {
        QStringList items;
        int fallback = -1;
    };
    QMap<int, Choices> m_choices;
    QMap<int, std::function<void(int)>> m_setting;
    QMap<int, int> m_limits;
};

}  // namespace tavi

/*
 * Provides per-column cell editors for the wizard grids, set up by column number through
 * setChoices, setSettingButton and setLimit before editing starts. createEditor picks, in this
 * order, a combo box, a text box with a 设置 button, or the default editor, and limits text length
 * where a limit is set. setEditorData and setModelData make the same choice again from the
 * editor's class or the column, so a column in both the choice and button maps is handled as a
 * choice column throughout.
 */
#include "WizardGridDelegate.h"

#include "InputLimit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace tavi {

WizardGridDelegate::WizardGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void WizardGridDelegate::setChoices(int column, const QStringList &items, int fallback)
{
    // Setting a column again replaces its earlier setting; the same holds for the button and limit
    // maps.
    m_choices[column] = {items, fallback};
}

void WizardGridDelegate::setSettingButton(int column, std::function<void(int row)> open)
{
    m_setting[column] = std::move(open);
}

void WizardGridDelegate::setLimit(int column, int limit)
{
    m_limits[column] = limit;
}

QString WizardGridDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The base turns line breaks into line separators already.
    static const QRegularExpression lineBreaks(
        QStringLiteral("\\s*(?:\\r\\n|[\\r\\n\\x{2028}])\\s*"));
    QString text = QStyledItemDelegate::displayText(value, locale);
    // Example: a line break with spaces around it, as in "a \n b", becomes "a | b"; only the shown
    // text changes, not the cell's data.
    return text.replace(lineBreaks, QStringLiteral(" | "));
}

QWidget *WizardGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const int column = index.column();
    // Signals are emitted from a const override, as Qt's own delegates do.
    auto *self = const_cast<WizardGridDelegate *>(this);
    if (m_choices.contains(column)) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cblCell"));
        combo->addItems(m_choices[column].items);
        // A choice goes into the cell at once, as the list over the cell always did.
        connect(combo, &QComboBox::activated, self,
                [self, combo] { Q_EMIT self->commitData(combo); });
        return combo;
    }
    if (m_setting.contains(column)) {
        auto *box = new QWidget(parent);
        box->setObjectName(QStringLiteral("edtCellSetting"));
        box->setAutoFillBackground(true);
        auto *edit = new QLineEdit(box);
        edit->setFrame(false);
        auto *button = new QToolButton(box);
        button->setObjectName(QStringLiteral("btnSet"));
        button->setText(QStringLiteral("设置"));
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        box->setFocusProxy(edit);
        if (m_limits.contains(column))
            InputLimit::attach(edit, m_limits[column]);
        const int row = index.row();
        // The callback and row are copied into the lambda, so the click does not depend on the
        // index or the map still being as they were.
        const auto open = m_setting[column];
        connect(button, &QToolButton::clicked, self, [self, box, row, open] {
            // The typed text is committed and the editor closed before open runs, so the dialog
            // sees the cell's current text and no editor stays over the cell.
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box);
            open(row);
        });
        return box;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && m_limits.contains(column))
        InputLimit::attach(edit, m_limits[column]);
    return editor;
}

void WizardGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const Choices &c = m_choices[index.column()];
        const int at = int(c.items.indexOf(text));
        // A cell holding none of the items shows the fallback; with the default -1, no item at
        // all.
        combo->setCurrentIndex(at >= 0 ? at : c.fallback);
        return;
    }
    if (m_setting.contains(index.column())) {
        // The button editor is the box from createEditor, and its one line edit holds the text.
        editor->findChild<QLineEdit *>()->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void WizardGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // An editor that showed no item leaves the cell as it was.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText());
        return;
    }
    if (m_setting.contains(index.column())) {
        model->setData(index, editor->findChild<QLineEdit *>()->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void WizardGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    // The editor covers the cell's rectangle exactly, the box with its button included.
    editor->setGeometry(option.rect);
}

}  // namespace tavi

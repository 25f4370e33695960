#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace tavi {

/// "列表内容：" of the parameter and edit-field dialogs: the list text and a button that writes a
/// list statement through the list source dialog and inserts it at the caret.
class ListSourcePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ListSourcePanel(QWidget *parent);

    QPlainTextEdit *text() const { return m_text; }
    /// Keeps the list content within its stored length from now on.
    void setLimit(int limit);
    /// Opens the list source dialog; its statement replaces the selection at the caret.
    void chooseSource();

    /// A label of the dialogs' one label width, so the rows of every panel line up.
    static QLabel *fieldLabel(const QString &text);

private:
    QPlainTextEdit *m_text = nullptr;
};

}  // namespace tavi

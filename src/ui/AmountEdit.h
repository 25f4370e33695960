#pragma once

#include <QLineEdit>
#include <QVariant>

namespace tavi {

/// An amount input: shows its value in a display format, and every stored digit while it is
/// being edited. Typing takes digits and one decimal point; a minus sign or letters do nothing.
class AmountEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit AmountEdit(QWidget *parent = nullptr);

    void setDisplayFormat(const QString &pattern);
    /// Shows a stored value (NULL: empty).
    void setValue(const QVariant &value);
    QVariant value() const { return m_value; }

Q_SIGNALS:
    /// The user changed the amount; NULL when the input was emptied.
    void valueEdited(const QVariant &value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showValue(bool editing);

    QString m_format;
    QVariant m_value;
};

}  // namespace tavi

/*
 * Provides an amount field that shows its stored value through a display format while unfocused
 * and as plain editable text while focused. Focus changes and setValue call showValue to pick
 * which text to show. Only user edits update the stored value and emit valueEdited.
 */
#include "AmountEdit.h"

#include "services/report/RecordInputRules.h"
#include "tools/DisplayFormat.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace tavi {

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    // A stored negative amount can be edited; typing never makes one (see keyPressEvent).
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(-?[0-9]{0,15}\.?[0-9]{0,4})")), this));
    setAlignment(Qt::AlignRight);
    // Qt emits textEdited only for user edits, so the setText calls in showValue never feed back
    // into m_value.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_value = text.isEmpty() ? QVariant() : QVariant(text.toDouble());
        Q_EMIT valueEdited(m_value);
    });
}

void AmountEdit::setDisplayFormat(const QString &pattern)
{
    m_format = pattern;
    showValue(hasFocus());
}

void AmountEdit::setValue(const QVariant &value)
{
    // Both a null value and a value whose text is empty are stored as a null QVariant.
    m_value = value.isNull() || value.toString().isEmpty() ? QVariant() : value;
    showValue(hasFocus());
}

void AmountEdit::showValue(bool editing)
{
    setText(editing ? RecordInputRules::amountEditText(m_value)
                    : DisplayFormat::format(m_value, m_format));
}

void AmountEdit::focusInEvent(QFocusEvent *event)
{
    showValue(true);
    QLineEdit::focusInEvent(event);
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    showValue(false);
}

void AmountEdit::keyPressEvent(QKeyEvent *event)
{
    // Only a key producing exactly "-" is dropped, so typing cannot negate a value.
    if (event->text() == QStringLiteral("-"))
        return;
    QLineEdit::keyPressEvent(event);
}

}  // namespace tavi

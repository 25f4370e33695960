/*
 * Keeps text inputs within a stored length. attach() creates an InputLimit whose QObject parent is
 * the input, so the guard lives and dies with that widget, and connects the input's change signal
 * to a check. Each check measures the text with WizardRules::storedLength under the session's
 * DbType. When the text is too long, the check cuts it with cutToLimit and shows the limit as a
 * tooltip under the input.
 */
#include "InputLimit.h"

#include "services/Session.h"
#include "services/report/WizardRules.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

namespace tavi {

namespace {

int dbType()
{
    // Read on every check rather than cached, so the count follows the current session.
    return session().SysInfo.DbType;
}

}  // namespace

InputLimit::InputLimit(QObject *input, int limit) : QObject(input), m_limit(limit) {}

void InputLimit::attach(QLineEdit *edit, int limit)
{
    auto *guard = new InputLimit(edit, limit);
    edit->setToolTip(limitText(limit));
    // Only what the user types or pastes is cut: a stored text that is already longer is kept, and
    // the save names it.
    connect(edit, &QLineEdit::textEdited, guard, &InputLimit::checkLine);
}

void InputLimit::attach(QPlainTextEdit *edit, int limit)
{
    auto *guard = new InputLimit(edit, limit);
    edit->setToolTip(limitText(limit));
    connect(edit, &QPlainTextEdit::textChanged, guard, &InputLimit::checkText);
}

QString InputLimit::limitText(int limit)
{
    // DbType 0 gets the character wording; any other value gets the byte wording.
    return dbType() == 0 ? QStringLiteral("最多%1个字符").arg(limit)
                         : QStringLiteral("最多%1个字节（一个汉字算两个）").arg(limit);
}

void InputLimit::checkLine()
{
    // Only the QLineEdit overload connects checkLine, and its guard's parent is that edit, so the
    // static cast holds.
    auto *edit = static_cast<QLineEdit *>(parent());
    const QString text = edit->text();
    if (WizardRules::storedLength(text, dbType()) <= m_limit)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(WizardRules::cutToLimit(text, m_limit, dbType()));
    // Cutting moves text out from under the caret; clamping keeps the caret where the user was
    // typing unless that point is now past the end.
    edit->setCursorPosition(std::min(cursor, int(edit->text().size())));
    showLimit(edit);
}

void InputLimit::checkText()
{
    auto *edit = static_cast<QPlainTextEdit *>(parent());
    const QString text = edit->toPlainText();
    if (WizardRules::storedLength(text, dbType()) <= m_limit)
        return;
    edit->setPlainText(WizardRules::cutToLimit(text, m_limit, dbType()));
    // setPlainText loses the caret's place, so the caret goes to the end of the cut text.
    edit->moveCursor(QTextCursor::End);
    showLimit(edit);
}

void InputLimit::showLimit(QWidget *input)
{
    // The tooltip opens just below the input's lower left corner.
    QToolTip::showText(input->mapToGlobal(QPoint(0, input->height())), limitText(m_limit), input);
}

}  // namespace tavi

/*
 * Guards a text input against the length of its database column. A guard object with the input as
 * its Qt parent lives and dies with that input. After each change it measures the text as
 * RecordInputRules counts it, then cuts it back with RecordInputRules::cut and shows the limit in
 * a tool-tip.
 */
#include "ColumnLimit.h"

#include "services/report/RecordInputRules.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>
#include <limits>

namespace tavi {

ColumnLimit::ColumnLimit(QObject *input, const db::ColumnInfo &column)
    : QObject(input), m_column(column)
{}

void ColumnLimit::attach(QLineEdit *edit, const db::ColumnInfo &column)
{
    // Qt's own limit would cut a stored text at 32,767 characters without a word.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // A column without a positive length gets neither a guard nor a tip.
    if (column.length <= 0)
        return;
    auto *guard = new ColumnLimit(edit, column);
    edit->setToolTip(RecordInputRules::limitText(column));
    // textEdited fires for user edits but not for setText, so the cut in checkLine does not call
    // the check again, and a stored text filled in by code stays whole.
    connect(edit, &QLineEdit::textEdited, guard, &ColumnLimit::checkLine);
}

void ColumnLimit::attach(QPlainTextEdit *edit, const db::ColumnInfo &column)
{
    if (column.length <= 0)
        return;
    auto *guard = new ColumnLimit(edit, column);
    edit->setToolTip(RecordInputRules::limitText(column));
    // textChanged also fires when code changes the text. After setPlainText in checkText it fires
    // once more, but the cut text then passes the check.
    connect(edit, &QPlainTextEdit::textChanged, guard, &ColumnLimit::checkText);
}

void ColumnLimit::checkLine()
{
    auto *edit = static_cast<QLineEdit *>(parent());
    const QString text = edit->text();
    if (RecordInputRules::length(text, m_column) <= m_column.length)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(RecordInputRules::cut(text, m_column));
    // The cursor stays where it was unless the cut moved the end before it.
    edit->setCursorPosition(std::min(cursor, int(edit->text().size())));
    showLimit(edit);
}

void ColumnLimit::checkText()
{
    auto *edit = static_cast<QPlainTextEdit *>(parent());
    const QString text = edit->toPlainText();
    if (RecordInputRules::length(text, m_column) <= m_column.length)
        return;
    edit->setPlainText(RecordInputRules::cut(text, m_column));
    edit->moveCursor(QTextCursor::End);
    showLimit(edit);
}

void ColumnLimit::showLimit(QWidget *input)
{
    QToolTip::showText(input->mapToGlobal(QPoint(0, input->height())),
                       RecordInputRules::limitText(m_column), input);
}

}  // namespace tavi

/*
 * Lets a QDateEdit show no date by treating its minimum date, kEmpty, as empty, with the blank
 * special value text displayed for it. setValue maps NULL or dates not after that minimum onto
 * kEmpty, and value maps it back to NULL. m_showing marks changes made in code, so dateChanged
 * becomes valueEdited only when the user picked or cleared a date. Delete resets the input to the
 * minimum, and a filter on the popup calendar turns it to today's month when it opens on an empty
 * input.
 */
#include "OptionalDateEdit.h"

#include "services/Clock.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace tavi {

namespace {

// Stands for "no date": the input's minimum, shown as the special (blank) text.
const QDate kEmpty(100, 1, 1);

}  // namespace

OptionalDateEdit::OptionalDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setToolTip(QStringLiteral("按 Delete 清空日期"));
    {
        // Filling the input at construction is not a user edit, so valueEdited stays silent.
        const QScopedValueRollback showing(m_showing, true);
        setDate(kEmpty);
    }
    calendarWidget()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing)
            Q_EMIT valueEdited(value());
    });
}

void OptionalDateEdit::setValue(const QVariant &value)
{
    const QScopedValueRollback showing(m_showing, true);
    const QDateTime moment = value.isNull() ? QDateTime() : value.toDateTime();
    // An invalid or early date collapses to kEmpty, so it reads back as NULL.
    setDate(moment.isValid() && moment.date() > kEmpty ? moment.date() : kEmpty);
}

QVariant OptionalDateEdit::value() const
{
    return isEmpty() ? QVariant() : QVariant(QDateTime(date(), QTime(0, 0)));
}

void OptionalDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        // Not under m_showing, so clearing a set date emits valueEdited with NULL.
        setDate(kEmpty);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool OptionalDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // An empty input opens its calendar at today's month, without choosing a day.
    if (watched == calendarWidget() && event->type() == QEvent::Show && isEmpty()) {
        const QDate today = Clock::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace tavi

/*
 * Builds the room-by-day grid. load reads the room numbers, then runs the statement from the
 * system parameter and writes each row's state and guest into the days it covers within the
 * window. Each room has one row of days entries, and an empty entry means free. The other methods
 * read that grid or format days and colours.
 */
#include "RoomStatePlan.h"

#include "OpenQuery.h"
#include "Session.h"
#include "SysParams.h"
#include "Tdm.h"
#include "db/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace tavi {

namespace {

// Dates arrive typed from a table and as text from some unions and engines.
QDate dateOf(const QVariant &value)
{
    // A typed QDateTime or QDate is used as it is. Anything else is read as text: first the
    // leading 19 characters as an ISO date-time, then the leading 10 as an ISO date, giving an
    // invalid date when neither parses.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString().trimmed();
    const QDateTime parsed = QDateTime::fromString(text.left(19), Qt::ISODate);
    return parsed.isValid() ? parsed.date() : QDate::fromString(text.left(10), Qt::ISODate);
}

}  // namespace

QString RoomStatePlan::statementParam()
{
    return QStringLiteral("房态图语句");
}

void RoomStatePlan::load(const QDate &first, int days)
{
    m_first = first;
    m_days = days;
    m_rooms.clear();
    m_states.clear();
    m_cells.clear();
    m_guests.clear();
    m_error.clear();
    db::Recordset rows(&session().dm->adoConn);
    OpenQuery(rows, QStringLiteral("select 房号 from 房间信息 order by 房号"));
    QHash<QString, int> index;
    for (rows.first(); rows.isOpen() && !rows.eof(); rows.next()) {
        index.insert(db::Recordset::textOf(rows.value(0)), int(m_rooms.size()));
        m_rooms << db::Recordset::textOf(rows.value(0));
    }
    m_cells = QList<QStringList>(m_rooms.size(), QStringList(days));
    m_guests = m_cells;

    const QString statement = ReadSysParam(statementParam(), QString()).trimmed();
    m_hasStatement = !statement.isEmpty();
    // Without a statement or without rooms the grid stays all empty, so every room is free on
    // every day.
    if (!m_hasStatement || m_rooms.isEmpty())
        return;
    db::Recordset stays(&session().dm->adoConn);
    OpenQuery(stays, statement);
    if (!stays.isOpen() || stays.fieldCount() < 4) {
        m_error =
            QStringLiteral("系统参数[") + statementParam() +
            QStringLiteral("]的语句不能执行，或者没有返回房号、起始日期、离开日期和状态四列。");
        return;
    }
    const bool guests = stays.fieldCount() >= 5;
    for (stays.first(); !stays.eof(); stays.next()) {
        const auto room = index.constFind(db::Recordset::textOf(stays.value(0)));
        const QDate from = dateOf(stays.value(1));
        const QDate to = dateOf(stays.value(2));
        const QString state = db::Recordset::textOf(stays.value(3)).trimmed();
        const QString guest = guests ? db::Recordset::textOf(stays.value(4)).trimmed() : QString();
        if (room == index.constEnd() || !from.isValid() || !to.isValid() || state.isEmpty())
            continue;
        // Days are counted from first and clipped to the window. With 7 days, a stay from the day
        // before first to two days after it gives start 0 and end 2, so days 0 and 1.
        const qint64 start = std::max<qint64>(first.daysTo(from), 0);
        const qint64 end = std::min<qint64>(first.daysTo(from == to ? to.addDays(1) : to), days);
        // A state joins states() only when it lands on a day in the window; a later row for the
        // same room and day overwrites an earlier one.
        for (qint64 day = start; day < end; ++day) {
            if (!m_states.contains(state))
                m_states << state;
            m_cells[*room][int(day)] = state;
            m_guests[*room][int(day)] = guest;
        }
    }
}

QString RoomStatePlan::state(int room, int day) const
{
    return m_cells.value(room).value(day);
}

QString RoomStatePlan::guest(int room, int day) const
{
    return m_guests.value(room).value(day);
}

int RoomStatePlan::freeRooms(int day) const
{
    return int(std::count_if(m_cells.cbegin(), m_cells.cend(),
                             [day](const QStringList &row) { return row.value(day).isEmpty(); }));
}

QString RoomStatePlan::occupancyText(int day) const
{
    if (m_rooms.isEmpty())
        return QString();
    const int taken = int(m_rooms.size()) - freeRooms(day);
    // Rounded to the nearest whole percent: 10 rooms with 3 free give 7 taken and "70".
    return QString::number(std::lround(100.0 * taken / double(m_rooms.size())));
}

unsigned RoomStatePlan::stateColor(const QString &state, int order)
{
    // Keywords are tried in this order, so a state containing both 住 and 预 takes the first colour.
    // Other states cycle through four colours by order, so order 5 takes the second.
    if (state.contains(QStringLiteral("住")))
        return 0xFFBE8C;
    if (state.contains(QStringLiteral("预")) || state.contains(QStringLiteral("订")))
        return 0x96C8FF;
    if (state.contains(QStringLiteral("修")) || state.contains(QStringLiteral("停")))
        return 0xC8C8C8;
    static const unsigned others[] = {0xAAE6AA, 0xF0DC82, 0xDCB4F0, 0xFAAABE};
    return others[order % 4];
}

QString RoomStatePlan::dayText(const QDate &date, bool firstColumn)
{
    if (firstColumn || date.day() == 1)
        return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
    return QString::number(date.day());
}

QString RoomStatePlan::weekdayText(const QDate &date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so subtracting 1 indexes the seven
    // characters from 0.
    return QStringLiteral("一二三四五六日").mid(date.dayOfWeek() - 1, 1);
}

}  // namespace tavi

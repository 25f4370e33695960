#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavi {

/// The host's rooms against a run of coming days: the room numbers of `房间信息` and, when the
/// system parameter `kStatementParam` holds a statement, what each room holds on each day.
///
/// The statement is the host administrator's own (trusted); it returns, by position, the room,
/// the first day, the day of leaving, a state text (在住, 预订, 维修, …) and optionally the guest.
/// A room holds its state on each night from the first day to the day before leaving, or on the
/// one day when both are the same day.
class RoomStatePlan
{
public:
    /// Name of the system parameter with the statement.
    static QString statementParam();

    /// Reads the rooms and their states for `days` days starting with `first`.
    void load(const QDate &first, int days);

    const QDate &first() const { return m_first; }
    int days() const { return m_days; }
    const QStringList &rooms() const { return m_rooms; }
    /// State of a room (index into `rooms`) on a day (0 = `first`); empty when free.
    QString state(int room, int day) const;
    /// The guest the statement's fifth column names for a room on a day; empty without one.
    QString guest(int room, int day) const;
    /// The states met, in order of first appearance in the statement's rows.
    const QStringList &states() const { return m_states; }
    /// True when a statement is configured.
    bool hasStatement() const { return m_hasStatement; }
    /// Empty, or the reason the statement gave no states.
    const QString &error() const { return m_error; }

    /// Rooms without a state on a day.
    int freeRooms(int day) const;
    /// The share of rooms with a state on a day in whole percent ("87"); empty without rooms.
    QString occupancyText(int day) const;

    /// The colour of a state as 0xRRGGBB; the same state always has the same colour.
    static unsigned stateColor(const QString &state, int order);
    /// The day of the month; the first column and every first of a month also name the month
    /// ("3/1"), so a run across a month's end reads on.
    static QString dayText(const QDate &date, bool firstColumn);
    /// The one character of a weekday ("日" Sunday … "六" Saturday).
    static QString weekdayText(const QDate &date);

private:
    QDate m_first;
    int m_days = 0;
    QStringList m_rooms;
    QStringList m_states;
    QList<QStringList> m_cells;
    QList<QStringList> m_guests;
    bool m_hasStatement = false;
    QString m_error;
};

}  // namespace tavi

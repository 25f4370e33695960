#pragma once

#include <QString>

namespace tavi {

class RoomStatePlan;

/// The room-state view as an .xlsx workbook: the office and view name, the days shown, the two
/// header rows and the room column frozen, each state in its cell filled with the view's colour,
/// the free rooms and the occupancy (a percentage number) under the rooms, and the legend below.
class RoomStateExcelExport
{
public:
    RoomStateExcelExport(const RoomStatePlan &plan, QString title)
        : m_plan(plan), m_title(std::move(title))
    {}

    /// Writes the workbook to `fileName`, replacing a file there only once the whole workbook is
    /// written; returns the reason of a failure, empty on success.
    QString write(const QString &fileName) const;

private:
    const RoomStatePlan &m_plan;
    QString m_title;
};

}  // namespace tavi

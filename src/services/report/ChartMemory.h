#pragma once

#include "ChartSpec.h"

#include <QString>

namespace tavi {

struct Session;

namespace db {
class Connection;
}

/// The chart chosen for each report, kept in the library's own table in the host database and
/// shared by all operators: a chart is part of how a report is read. The table is created the
/// first time a chart is kept, and only when it is absent.
///
/// Reads never raise: without the table, or when it cannot be read, no chart is remembered.
class ChartMemory
{
public:
    /// The memory of the session's host database.
    explicit ChartMemory(Session &session);
    /// The memory of another database of the given kind (0 local, else server).
    ChartMemory(db::Connection &connection, int dbType);

    /// The table's name.
    static QString tableName();

    /// The chart kept for the report, with whether the pane was shown; an invalid choice when
    /// none (or the kept text no longer reads).
    ChartSpec load(int reportId, bool *shown = nullptr, QString *error = nullptr) const;
    /// Keeps the report's chart and whether its pane is shown; an invalid choice forgets it.
    /// False with the engine's text when the database refuses, keeping what was there.
    bool save(int reportId, const ChartSpec &spec, bool shown, QString *error = nullptr);

private:
    bool tableExists() const;
    void createTable();

    db::Connection &m_connection;
    int m_dbType;
};

}  // namespace tavi

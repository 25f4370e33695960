/*
 * Checks for and creates one named table through a connection, choosing the key and long-text
 * declarations by database kind (0 versus any other value).
 */
#include "OwnTable.h"

#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"

namespace tavi {

OwnTable::OwnTable(db::Connection &connection, int dbType, QString name)
    : m_connection(connection), m_dbType(dbType), m_name(std::move(name))
{}

bool OwnTable::exists() const
{
    try {
        // The condition is never true, so no rows are read; any database error, such as an unknown
        // table, counts as absent.
        m_connection.openQuery(QStringLiteral("select * from %1 where 1=0").arg(m_name));
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

void OwnTable::create(const QString &columns) const
{
    const QString key = m_dbType != 0 ? QStringLiteral("id int IDENTITY (1, 1) PRIMARY KEY")
                                      : QStringLiteral("id counter PRIMARY KEY");
    try {
        m_connection.execute(QStringLiteral("create table %1(%2, %3)").arg(m_name, key, columns));
    } catch (const db::DbError &) {
        // A failed create is swallowed when the table exists by now, made elsewhere meanwhile;
        // otherwise the original error is rethrown.
        if (!exists())
            throw;
    }
}

QString OwnTable::memoType() const
{
    return m_dbType != 0 ? QStringLiteral("varchar(4000)") : QStringLiteral("Text");
}

}  // namespace tavi

/*
 * Opens a recordset on a statement, rewritten by ConvertSqlToAcc for the Jet dialect; on any
 * std::exception the recordset is left closed, which callers test with isOpen.
 */
#include "OpenQuery.h"

#include "Session.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "tools/SqlToAccess.h"

namespace tavi {

void OpenQuery(db::Recordset &query, const QString &sql)
{
    query.close();
    try {
        const db::Connection *connection = query.connection();
        // An open connection decides; without one, DbType 0 in the session means Jet.
        const bool jet = connection && connection->isOpen()
                             ? connection->dialect() == SqlDialect::Jet
                             : session().SysInfo.DbType == 0;
        query.setSql(jet ? ConvertSqlToAcc(sql) : sql);
        query.open();
    } catch (const std::exception &) {
        query.close();
    }
}

}  // namespace tavi

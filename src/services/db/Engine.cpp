#include "Engine.h"

#include "DbError.h"
#include "tools/SqlQueryShape.h"

namespace tavi::db {

std::unique_ptr<ResultTable> Engine::queryReadOnly(const QString &sql, const QVariantList &params)
{
    const QString reason = sqlReadOnlyQueryError(sql, SqlDialect::TransactSql);
    if (!reason.isEmpty())
        throw DbError(reason, DbError::Cause::WritesData);
    return query(sql, params);
}

}  // namespace tavi::db

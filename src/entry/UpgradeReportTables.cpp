#include "UpgradeReportTables.h"

#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "services/db/Transaction.h"
#include "services/report/ReportSchema.h"

namespace tavi {

namespace {

// Whether a probe opens. Only "no such table or column" means missing: a lock held by another
// program or a broken connection read as missing would run the step over existing data.
bool opens(db::Connection &connection, const QString &sql)
{
    try {
        connection.queryReadOnly(sql);
        return true;
    } catch (const db::DbError &e) {
        if (e.cause() == db::DbError::Cause::MissingObject)
            return false;
        throw;
    }
}

bool isMissing(db::Connection &connection, const ReportSchema::Step &step)
{
    switch (step.test) {
    case ReportSchema::Step::Test::TableMissing:
        return !opens(connection,
                      QStringLiteral("select * from ") + step.table + QStringLiteral(" where 1=0"));
    case ReportSchema::Step::Test::ColumnMissing:
        return !opens(connection, QStringLiteral("select ") + step.column +
                                      QStringLiteral(" from ") + step.table +
                                      QStringLiteral(" where 1=0"));
    case ReportSchema::Step::Test::NoCategory:
        return connection.queryReadOnly(ReportSchema::categoryProbe())->rowCount() == 0;
    }
    return false;
}

}  // namespace

UpgradeResult UpgradeReportTables()
{
    UpgradeResult result;
    db::Connection &connection = session().dm->adoConn;
    for (const ReportSchema::Step &step : ReportSchema::upgradeSteps(session().SysInfo.DbType)) {
        QString failedStatement;
        try {
            if (!isMissing(connection, step))
                continue;
            // Tested again under the write lock: another workstation doing the same upgrade
            // meanwhile has done the step, or this one waits for it.
            db::Transaction transaction(connection);
            if (!isMissing(connection, step))
                continue;
            for (const QString &statement : step.statements) {
                failedStatement = statement;
                connection.execute(statement);
            }
            failedStatement.clear();
            transaction.commit();
        } catch (const db::DbError &e) {
            // A statement the database refuses undoes its step, and the others still run; a
            // test that cannot answer stops everything.
            if (failedStatement.isEmpty()) {
                result.stopped = e.message();
                return result;
            }
            result.failedSteps
                << QStringLiteral("执行Sql语句时出错：%1\n%2").arg(e.message(), failedStatement);
        }
    }
    return result;
}

}  // namespace tavi

/*
 * Stores one chart choice per report in a table of the host database, checked and created through
 * OwnTable. load reads the report's row and turns any database error into an empty spec plus the
 * engine's message. save deletes the report's rows and writes the new one inside a write
 * transaction.
 */
#include "ChartMemory.h"

#include "OwnTable.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/Transaction.h"

namespace tavi {

ChartMemory::ChartMemory(Session &session)
    : m_connection(session.dm->adoConn), m_dbType(session.SysInfo.DbType)
{}

ChartMemory::ChartMemory(db::Connection &connection, int dbType)
    : m_connection(connection), m_dbType(dbType)
{}

QString ChartMemory::tableName()
{
    return QStringLiteral("TaviCharts");
}

bool ChartMemory::tableExists() const
{
    return OwnTable(m_connection, m_dbType, tableName()).exists();
}

void ChartMemory::createTable()
{
    OwnTable(m_connection, m_dbType, tableName())
        .create(QStringLiteral("ReportID int, ChartSpec varchar(255), Shown int"));
}

ChartSpec ChartMemory::load(int reportId, bool *shown, QString *error) const
{
    if (shown)
        *shown = false;
    if (!tableExists())
        return {};
    try {
        db::Recordset rows;
        // Rows come highest id first, so if a report somehow has several, first() reads that one.
        rows.open(m_connection.engine().query(
            QStringLiteral("select ChartSpec, Shown from %1 where ReportID=? order by id desc")
                .arg(tableName()),
            {reportId}));
        rows.first();
        // No row for the report: the spec stays invalid and shown stays false.
        if (rows.eof())
            return {};
        if (shown)
            *shown = rows.asInteger(QStringLiteral("Shown")) != 0;
        return ChartSpec::parse(rows.asString(QStringLiteral("ChartSpec")));
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
        return {};
    }
}

bool ChartMemory::save(int reportId, const ChartSpec &spec, bool shown, QString *error)
{
    try {
        // The table is created before the transaction begins, outside the unit of work that the
        // transaction's rollback undoes.
        if (!tableExists())
            createTable();
        // If the insert or the commit throws, the transaction's destructor rolls back the delete,
        // so the old row survives.
        db::Transaction work(m_connection);
        m_connection.execute(QStringLiteral("delete from %1 where ReportID=?").arg(tableName()),
                             {reportId});
        // An invalid spec only deletes, which is how a report's chart is forgotten.
        if (spec.isValid())
            m_connection.execute(
                QStringLiteral("insert into %1(ReportID, ChartSpec, Shown) values(?, ?, ?)")
                    .arg(tableName()),
                {reportId, spec.toString(), shown ? 1 : 0});
        work.commit();
        return true;
    } catch (const db::DbError &e) {
        if (error)
            *error = QStringLiteral("图表设置没有保存：") + e.message();
        return false;
    }
}

}  // namespace tavi

/*
 * Stores remembered parameter values in the TaviLastValues table, one row per value keyed by
 * report id and user name, read back in `id` order. `load` never raises, and `save` creates the
 * table on first need, then replaces the report's and user's rows inside one transaction. Both
 * constructors only record the connection and the database kind.
 */
#include "ParameterMemory.h"

#include "OwnTable.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/Transaction.h"

#include <QStringList>

namespace tavi {

ParameterMemory::ParameterMemory(Session &session)
    : m_connection(session.dm->adoConn), m_dbType(session.SysInfo.DbType)
{}

ParameterMemory::ParameterMemory(db::Connection &connection, int dbType)
    : m_connection(connection), m_dbType(dbType)
{}

QString ParameterMemory::tableName()
{
    return QStringLiteral("TaviLastValues");
}

bool ParameterMemory::remembers(const ReportParam &param)
{
    static const QStringList kinds = {QStringLiteral("日期型"),      QStringLiteral("日期组合框"),
                                      QStringLiteral("日期组合框2"), QStringLiteral("下拉框"),
                                      QStringLiteral("单选框"),      QStringLiteral("复选框")};
    // Only the six listed kinds are kept, and not when the condition template mentions DESDECRY,
    // so values searched through that decryption marker are never stored.
    return kinds.contains(param.cslx) && !param.csSql.contains(QLatin1String("DESDECRY"));
}

bool ParameterMemory::tableExists() const
{
    return OwnTable(m_connection, m_dbType, tableName()).exists();
}

void ParameterMemory::createTable()
{
    const OwnTable table(m_connection, m_dbType, tableName());
    table.create(QStringLiteral("ReportID int, UserName varchar(50), CSValue varchar(50), "
                                "CSLX varchar(50), CSText %1")
                     .arg(table.memoType()));
}

QList<RememberedValue> ParameterMemory::load(int reportId, const QString &user,
                                             QString *error) const
{
    QList<RememberedValue> values;
    // An empty user or a missing table returns an empty list without touching the error text.
    if (user.isEmpty() || !tableExists())
        return values;
    try {
        db::Recordset rows;
        rows.open(m_connection.engine().query(
            QStringLiteral("select CSValue, CSLX, CSText from %1 where ReportID=? and UserName=? "
                           "order by id")
                .arg(tableName()),
            {reportId, user}));
        for (rows.first(); !rows.eof(); rows.next())
            values.append({rows.asString(QStringLiteral("CSValue")),
                           rows.asString(QStringLiteral("CSLX")),
                           rows.asString(QStringLiteral("CSText"))});
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
        // Rows read before the failure are dropped, so a partial read never comes back as
        // remembered values.
        values.clear();
    }
    return values;
}

bool ParameterMemory::save(int reportId, const QString &user, const QList<RememberedValue> &values,
                           QString *error, bool waitForLocks)
{
    // Restores the engine's default lock wait when it leaves scope, including on a thrown error,
    // but only when this save lowered it.
    struct LockWait
    {
        db::Engine &engine;
        bool changed;
        ~LockWait()
        {
            if (changed)
                engine.setLockWait(db::Engine::kDefaultLockWaitMs);
        }
    };
    // An empty user keeps nothing, yet the call reports success.
    if (user.isEmpty())
        return true;
    try {
        const LockWait lockWait{m_connection.engine(), !waitForLocks};
        if (!waitForLocks)
            m_connection.engine().setLockWait(0);
        // Table creation happens before, and outside, the transaction below.
        if (!tableExists())
            createTable();
        db::Transaction work(m_connection);
        m_connection.execute(
            QStringLiteral("delete from %1 where ReportID=? and UserName=?").arg(tableName()),
            {reportId, user});
        for (const RememberedValue &v : values)
            m_connection.execute(QStringLiteral("insert into %1(ReportID, UserName, CSValue, CSLX, "
                                                "CSText) values(?, ?, ?, ?, ?)")
                                     .arg(tableName()),
                                 {reportId, user, v.placeholder, v.kind, v.value});
        // Commit comes only after the delete and every insert succeeded; an error in any of them
        // jumps to the handler without committing.
        work.commit();
        return true;
    } catch (const db::DbError &e) {
        if (error)
            *error = QStringLiteral("参数值没有保存：") + e.message();
        return false;
    }
}

}  // namespace tavi

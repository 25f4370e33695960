/*
 * Provides name, id and existence lookups over the Tdm connection. Lookups by name or id share the
 * member recordset qryTemp, so each one replaces the previous result. Probes and NextId open their
 * own recordsets. Database errors are folded into neutral results: 0, empty text, false or 1, or a
 * shown message for ExecSql.
 */
#include "Tdm.h"

#include "Messages.h"
#include "OpenQuery.h"
#include "SqlQuote.h"
#include "db/DbError.h"

namespace tavi {

// qryTemp runs its statements on this object's own connection.
Tdm::Tdm() : qryTemp(&adoConn) {}

Tdm::~Tdm() = default;

// Success is read back from whether qryTemp ended up open.
bool Tdm::openLookup(const QString &sql)
{
    OpenQuery(qryTemp, sql);
    return qryTemp.isOpen();
}

// Opening the statement is the whole test; no row is read.
bool Tdm::probe(const QString &sql)
{
    try {
        db::Recordset query(&adoConn);
        query.setSql(sql);
        query.open();
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

// The name is quoted with quotedStr, while the table is spliced in as given.
int Tdm::GetIdByName(const QString &name, const QString &table)
{
    return lookupId(QStringLiteral("select * from ") + table + QStringLiteral(" where name=") +
                    quotedStr(name));
}

int Tdm::GetIdByField(const QString &field, const QString &value, const QString &table)
{
    return lookupId(QStringLiteral("select id from ") + table + QStringLiteral(" where ") + field +
                    QStringLiteral("=") + quotedStr(value));
}

// The result is 0 when the query cannot open, has no rows or has no readable ID, so 0 also means
// "not found". When several rows match, the first row wins.
int Tdm::lookupId(const QString &sql)
{
    if (!openLookup(sql) || qryTemp.isEmpty())
        return 0;
    try {
        return int(qryTemp.asInteger(QStringLiteral("ID")));
    } catch (const db::DbError &) {
        return 0;
    }
}

QString Tdm::GetNameById(const QString &table, int id)
{
    if (!openLookup(QStringLiteral("select * from ") + table + QStringLiteral(" where id=") +
                    QString::number(id)) ||
        qryTemp.isEmpty())
        return QString();
    try {
        return qryTemp.asString(QStringLiteral("NAME"));
    } catch (const db::DbError &) {
        return QString();
    }
}

// The error is shown with its message and the statement and is not rethrown, so the caller cannot
// tell the statement failed.
void Tdm::ExecSql(const QString &sql)
{
    try {
        adoConn.execute(sql);
    } catch (const db::DbError &e) {
        MsgError(nullptr, QStringLiteral("执行Sql语句时出错。"), e.message() + u'\n' + sql);
    }
}

// "where 1=0" returns no rows, so only whether the table or field resolves is tested.
bool Tdm::TableExists(const QString &table)
{
    return probe(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
}

bool Tdm::FieldExists(const QString &table, const QString &field)
{
    return probe(QStringLiteral("select ") + field + QStringLiteral(" from ") + table +
                 QStringLiteral(" where 1=0"));
}

// The result is one past the largest ID: 41 gives 42. It is 1 when there is no row, no valid value
// or a database error.
int Tdm::NextId(const QString &table)
{
    try {
        db::Recordset query(&adoConn);
        query.setSql(QStringLiteral("select Max(ID) from ") + table);
        query.open();
        if (query.isEmpty())
            return 1;
        const QVariant max = query.value(0);
        return max.isValid() ? int(max.toLongLong()) + 1 : 1;
    } catch (const db::DbError &) {
        return 1;
    }
}

}  // namespace tavi

#include "HostSchema.h"

#include "db/Connection.h"
#include "db/Recordset.h"
#include "tools/SqlLexer.h"

#include <algorithm>

namespace tavi {

QList<SchemaTable> HostSchema::read(db::Connection &connection, int dbType)
{
    const bool server = dbType != 0;
    const QString sql = server
                            ? QStringLiteral(
                                  "select TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME from "
                                  "INFORMATION_SCHEMA.COLUMNS order by TABLE_SCHEMA, TABLE_NAME, "
                                  "ORDINAL_POSITION")
                            : QStringLiteral(
                                  "select 'main', m.name, p.name from sqlite_master m join "
                                  "pragma_table_info(m.name) p where m.type in ('table', 'view') "
                                  "and m.name not like 'sqlite\\_%' escape '\\' "
                                  "order by m.name, p.cid");
    // The library's own statement: the read-only check would take the pragma for a command.
    db::Recordset rows;
    rows.open(connection.engine().query(sql, {}));
    QList<SchemaTable> tables;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QString schema = rows.valueAt(r, 0).toString();
        // The local engine and the dbo schema, in any case, both give an empty schema, so their
        // tables carry no prefix.
        if (!server || schema.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
            schema.clear();
        const QString name = rows.valueAt(r, 1).toString();
        // The statement orders rows by schema and table, so a table's columns are consecutive. A
        // new entry starts whenever the name or schema differs from the last one.
        if (tables.isEmpty() || tables.last().name != name || tables.last().schema != schema)
            tables.append({schema, name, {}});
        tables.last().columns << rows.valueAt(r, 2).toString();
    }
    std::stable_sort(tables.begin(), tables.end(), [](const SchemaTable &a, const SchemaTable &b) {
        return a.shownName().compare(b.shownName(), Qt::CaseInsensitive) < 0;
    });
    return tables;
}

QString SchemaTable::statementName() const
{
    const QString table = HostSchema::quotedName(name);
    return schema.isEmpty() ? table : HostSchema::quotedName(schema) + u'.' + table;
}

QString HostSchema::quotedName(const QString &name)
{
    const bool plain = !name.isEmpty() && !name.front().isDigit() &&
                       std::all_of(name.begin(), name.end(), &SqlLexer::isWordChar);
    if (plain)
        return name;
    QString inner = name;
    // A closing bracket inside is doubled, so a]b becomes [a]]b]. An empty name is never plain and
    // comes back as [].
    inner.replace(QLatin1String("]"), QLatin1String("]]"));
    return u'[' + inner + u']';
}

}  // namespace tavi

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavi {

namespace db {
class Connection;
}

/// One table or view of the host database with its columns in their order.
struct SchemaTable
{
    /// A server's schema other than dbo; empty otherwise.
    QString schema;
    QString name;
    QStringList columns;

    /// "schema.name", or the name alone.
    QString shownName() const { return schema.isEmpty() ? name : schema + u'.' + name; }
    /// The name as a statement takes it, each part bracketed where needed.
    QString statementName() const;

    bool operator==(const SchemaTable &) const = default;
};

/// The tables and columns of the host database, for an author writing a statement. Reading runs
/// statements: call it off the window's thread.
class HostSchema
{
public:
    /// Tables and views by shown name, each with its columns; the local engine's own tables
    /// left out. Throws `db::DbError`.
    static QList<SchemaTable> read(db::Connection &connection, int dbType);
    /// A name as a statement can take it: bracketed unless made only of word characters.
    static QString quotedName(const QString &name);
};

}  // namespace tavi

#pragma once

#include <QString>

namespace tavi {

namespace db {
class Connection;
}

/// A table of the library's own in the host database (not a definition table): whether it is
/// there, and made with an identity key `id` the first time something is kept in it.
class OwnTable
{
public:
    /// A table of a database of the given kind (0 local, else server).
    OwnTable(db::Connection &connection, int dbType, QString name);

    const QString &name() const { return m_name; }
    /// True when the table can be read; never raises.
    bool exists() const;
    /// Makes the table with `id` and the column declarations, unless another workstation made it
    /// meanwhile; raises the engine's error when it is still absent.
    void create(const QString &columns) const;
    /// The declaration of a long text column on this kind of database.
    QString memoType() const;

private:
    db::Connection &m_connection;
    int m_dbType;
    QString m_name;
};

}  // namespace tavi

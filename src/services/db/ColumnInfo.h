#pragma once

#include "FieldKind.h"

#include <QString>

namespace tavi::db {

/// Description of one result column.
struct ColumnInfo
{
    QString name;
    FieldKind kind = FieldKind::Text;
    /// The database numbers this column itself (counter / IDENTITY / AUTOINCREMENT).
    bool autoIncrement = false;
    /// Table and column the value comes from; empty for computed columns or when unknown.
    QString baseTable;
    QString baseColumn;
    /// A row version the database changes on every write (SQL Server's rowversion): where a
    /// table has one, it alone tells whether a row changed since it was read.
    bool rowVersion = false;
    /// Declared length of a text column (varchar(50): 50); 0 when unbounded or unknown.
    int length = 0;
    /// The length counts bytes of the server's code page rather than characters.
    bool lengthInBytes = false;
    /// Added by the recordset after the statement's own columns; never written to the table.
    bool calculated = false;
};

}  // namespace tavi::db

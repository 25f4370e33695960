/*
 * Implements the sql subcommand. It opens a local database file, created first with --create, or
 * with --odbc an ODBC connection string. It then runs each further argument in order as a
 * statement. A statement whose first word says it returns rows is read through a Recordset and
 * printed as a text table with its row count. Any other statement is executed and its changed-row
 * count printed. The first DbError skips the remaining statements and exits 1.
 */
#include "Commands.h"

#include "TextTable.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"

#include <QTextStream>
#include <cstdio>
#include <memory>

namespace tavi::app {

namespace {

bool returnsRows(const QString &sql)
{
    // Only a space ends the first word, and case is ignored. For example, "  SELECT 1" gives
    // "select", but "select\n*" stays whole and is run as a statement that returns no rows.
    const QString head = sql.trimmed().section(u' ', 0, 0).toLower();
    return head == QLatin1String("select") || head == QLatin1String("with") ||
           head == QLatin1String("pragma");
}

}  // namespace

int runSqlCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool create = false;
    bool odbc = false;
    QStringList rest;
    // Flags may appear anywhere. The first other argument is the database, and the rest are
    // statements.
    for (const QString &a : args) {
        if (a == QLatin1String("--create"))
            create = true;
        else if (a == QLatin1String("--odbc"))
            odbc = true;
        else
            rest << a;
    }
    if (rest.size() < 2) {
        err << "usage: tavireport sql [--create] [--odbc] DATABASE STATEMENT...\n"
               "  DATABASE is a local database file, or with --odbc an ODBC connection string\n";
        return 2;
    }
    db::Connection connection;
    try {
        if (odbc)
            connection.openServer(rest[0]);
        else
            connection.openLocal(rest[0], create);
        for (qsizetype i = 1; i < rest.size(); ++i) {
            const QString &sql = rest[i];
            if (!returnsRows(sql)) {
                // A negative count from execute prints "?" in place of a number.
                const qint64 changed = connection.execute(sql);
                out << (changed >= 0 ? QString::number(changed) : QStringLiteral("?"))
                    << " row(s) changed\n";
                continue;
            }
            // An administrator's statement runs as given, a pragma that sets a value included.
            const auto rs = std::make_unique<db::Recordset>(&connection);
            rs->setSql(sql);
            // The statement goes to the engine's query unchanged, and the Recordset opens over
            // that result.
            rs->open(connection.engine().query(sql));
            QStringList header;
            for (int c = 0; c < rs->fieldCount(); ++c)
                header << rs->field(c).name;
            TextTable table(header);
            for (rs->first(); !rs->eof(); rs->next()) {
                QStringList row;
                for (int c = 0; c < rs->fieldCount(); ++c)
                    row << db::Recordset::textOf(rs->value(c));
                table.addRow(row);
            }
            out << table.toString() << "(" << rs->recordCount() << " row(s))\n";
        }
    } catch (const db::DbError &e) {
        // Flushes the results already printed so they come before the error message on a shared
        // terminal.
        out.flush();
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tavi::app

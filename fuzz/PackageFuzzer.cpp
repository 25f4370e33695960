// Package import over any file: raw bytes (a damaged or foreign file), or a package whose rows
// the fuzzer writes with any statements (wrong types, NULLs, missing rows, several reports).
// Import is all or nothing: refused, the host's definitions are unchanged; accepted, the host
// holds one more report, no row belongs to a report that does not exist, and the report names no
// template file or report of the package's host and is no favourite.
#include "FuzzInput.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "services/report/ReportPackage.h"
#include "services/report/ReportSchema.h"
#include "services/report/ReportStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tavi;

namespace {

const char *const kTables[] = {"ReportList", "ReportField", "ReportCS", "ReportEditField",
                               "ReportLB"};

// A host database with the definition tables and one category, made once and copied for
// every input.
struct Host
{
    QTemporaryDir dir;
    QString blank = dir.filePath(QStringLiteral("blank.mdb"));
    QString work = dir.filePath(QStringLiteral("host.mdb"));
    QString package = dir.filePath(QStringLiteral("in.qvp"));

    Host()
    {
        ScopedSession scoped;
        Tdm data;
        scoped->dm = &data;
        data.adoConn.openLocal(blank, true);
        for (const ReportSchema::Step &step : ReportSchema::upgradeSteps(0)) {
            bool missing = true;
            if (step.test == ReportSchema::Step::Test::TableMissing)
                missing = !data.TableExists(step.table);
            else if (step.test == ReportSchema::Step::Test::ColumnMissing)
                missing = !data.FieldExists(step.table, step.column);
            if (missing) {
                for (const QString &statement : step.statements)
                    data.adoConn.execute(statement);
            }
        }
    }
};

QList<qint64> counts(db::Connection &c)
{
    QList<qint64> out;
    for (const char *table : kTables)
        out << c.openQuery(QStringLiteral("select count(*) from ") + QLatin1String(table))
                   ->valueAt(0, 0)
                   .toLongLong();
    return out;
}

qint64 orphans(db::Connection &c)
{
    qint64 n = 0;
    for (const char *table : {"ReportField", "ReportCS", "ReportEditField"})
        n += c.openQuery(QStringLiteral("select count(*) from ") + QLatin1String(table) +
                         QStringLiteral(" where ReportID not in (select id from ReportList)"))
                 ->valueAt(0, 0)
                 .toLongLong();
    return n;
}

void writePackage(const QString &path, fuzz::FuzzInput &input, bool raw)
{
    QFile::remove(path);
    if (raw) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(input.rest());
        return;
    }
    db::Connection package;
    package.openLocal(path, true);
    for (const QString &statement : ReportSchema::packageTables())
        package.execute(statement);
    for (QByteArray part = input.part(); !part.isEmpty(); part = input.part()) {
        try {
            package.execute(QString::fromUtf8(part));
        } catch (const db::DbError &) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Host host;
    static ScopedSession scoped;
    fuzz::FuzzInput input(data, size);
    const bool raw = input.choice() & 1;
    writePackage(host.package, input, raw);
    QFile::remove(host.work);
    if (!QFile::copy(host.blank, host.work))
        std::abort();

    db::Connection connection;
    connection.openLocal(host.work);
    ReportStore store(connection, 0);
    const QList<qint64> before = counts(connection);
    int newId = 0;
    QString error;
    const bool imported = ReportPackage::importReport(host.package, store, 1, &newId, &error);
    QList<qint64> after = counts(connection);
    if (imported) {
        --after[0];
        if (error.size() || orphans(connection) != 0 || after[0] != before[0]) {
            std::fprintf(stderr, "an accepted package left the definitions inconsistent\n");
            std::abort();
        }
        const ReportDefinition added = store.load(newId);
        if (!added.mxReportName.isEmpty() || !added.addReportName.isEmpty() || added.favourite) {
            std::fprintf(stderr, "an accepted package carried names of its host\n");
            std::abort();
        }
    } else if (error.isEmpty() || after != before) {
        std::fprintf(stderr, "a refused package changed the host or gave no reason\n");
        std::abort();
    }
    return 0;
}

// The row filter of result sets over any filter text: it is compiled or refused with DbError,
// never a crash or a hang, and a compiled filter keeps a subset of the rows it was given.
#include "FuzzInput.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tavi;

namespace {

struct Rows
{
    QTemporaryDir dir;
    db::Connection connection;
    std::unique_ptr<db::Recordset> rows;

    Rows()
    {
        connection.openLocal(dir.filePath(QStringLiteral("t.mdb")), true);
        connection.execute(QStringLiteral(
            "create table kr(id int, [姓名] varchar(20), amount float, rq datetime, ok bit, "
            "note text)"));
        connection.execute(QStringLiteral(
            "insert into kr values(1, '张三', 1200.5, '2026-12-11 10:00:00', -1, 'a''b'),"
            "(2, 'li%', -200, NULL, 0, NULL), (3, NULL, NULL, '2026-01-01 00:00:00', NULL, '*')"));
        rows = std::make_unique<db::Recordset>(&connection);
        rows->setSql(QStringLiteral("select * from kr order by id"));
        rows->open();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Rows table;
    fuzz::FuzzInput input(data, size);
    const QString filter = QString::fromUtf8(input.rest());
    db::Recordset &rows = *table.rows;
    try {
        rows.setFilter(filter);
        if (rows.recordCount() > 3) {
            std::fprintf(stderr, "a filter added rows\n");
            std::abort();
        }
    } catch (const db::DbError &) {
        // A refused filter leaves the rows as they were.
        if (rows.recordCount() != 3) {
            std::fprintf(stderr, "a refused filter changed the rows\n");
            std::abort();
        }
    }
    rows.setFilter(QString());
    return 0;
}

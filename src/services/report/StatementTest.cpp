#include "StatementTest.h"

#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/ResultTable.h"
#include "tools/ConversionError.h"
#include "tools/SqlToAccess.h"

#include <algorithm>
#include <memory>

namespace tavi {

StatementTest StatementTest::run(Session &session, const QString &sql)
{
    StatementTest test;
    if (sql.trimmed().isEmpty()) {
        test.m_error = QStringLiteral("没有要执行的语句");
        return test;
    }
    db::Connection &connection = session.dm->adoConn;
    try {
        const QString s = connection.dialect() == SqlDialect::Jet ? ConvertSqlToAcc(sql) : sql;
        // One row past the preview tells whether there is more to count.
        const std::unique_ptr<db::ResultTable> head =
            connection.queryReadOnly(s, {}, kPreviewRows + 1);
        for (int c = 0; c < head->columnCount(); ++c)
            test.m_columns << head->info(c);
        const int shown = std::min(head->rowCount(), kPreviewRows);
        for (int r = 0; r < shown; ++r) {
            QStringList line;
            for (int c = 0; c < head->columnCount(); ++c)
                line << db::Recordset::textOf(head->column(c).value(r));
            test.m_rows << line;
        }
        test.m_rowCount = head->rowCount();
        if (head->rowCount() > kPreviewRows)
            test.countAll(connection, s);
        test.m_passed = true;
    } catch (const ConversionError &e) {
        test.m_error = e.message();
    } catch (const db::DbError &e) {
        test.m_error = e.message();
    }
    return test;
}

// Counted by the database as a derived table; a statement that cannot be one (an ORDER BY
// without TOP on the server, say) keeps what the preview saw as a lower bound.
void StatementTest::countAll(db::Connection &connection, const QString &sql)
{
    QString inner = sql.trimmed();
    while (inner.endsWith(u';'))
        inner.chop(1);
    // The line breaks keep a trailing line comment from swallowing the closing parenthesis.
    const QString count =
        QStringLiteral("select count(*) from (\n") + inner + QStringLiteral("\n) tavi_counted");
    try {
        const std::unique_ptr<db::ResultTable> counted = connection.queryReadOnly(count);
        if (counted->rowCount() == 1 && counted->columnCount() == 1) {
            m_rowCount = counted->column(0).value(0).toLongLong();
            return;
        }
    } catch (const db::CancelledError &) {
        throw;
    } catch (const db::DbError &) {
    }
    m_rowCountExact = false;
}

QString StatementTest::rowCountText() const
{
    return (m_rowCountExact ? QStringLiteral("共%1行") : QStringLiteral("至少%1行"))
        .arg(m_rowCount);
}

QStringList StatementTest::columnNames() const
{
    QStringList names;
    for (const db::ColumnInfo &c : m_columns)
        names << c.name;
    return names;
}

const db::ColumnInfo *StatementTest::column(const QString &name) const
{
    for (const db::ColumnInfo &c : m_columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

}  // namespace tavi

#include "StatementTest.h"

#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/ResultTable.h"
#include "tools/ConversionError.h"
#include "tools/SqlToAccess.h"

#include <algorithm>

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
        db::Recordset rows(&connection);
        rows.setSql(s);
        rows.open(connection.queryReadOnly(s));
        for (int c = 0; c < rows.fieldCount(); ++c)
            test.m_columns << rows.field(c);
        test.m_rowCount = rows.recordCount();
        for (int r = 0; r < std::min(test.m_rowCount, kPreviewRows); ++r) {
            QStringList line;
            for (int c = 0; c < rows.fieldCount(); ++c)
                line << db::Recordset::textOf(rows.valueAt(r, c));
            test.m_rows << line;
        }
        test.m_passed = true;
    } catch (const ConversionError &e) {
        test.m_error = e.message();
    } catch (const db::DbError &e) {
        test.m_error = e.message();
    }
    return test;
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

// The dialect conversion of report statements and the Jet adapter of the local engine, over any
// text: neither may crash, and the conversion must carry string literals through unchanged. The
// rewrites take their arguments by position, so on a malformed call a literal may be repeated
// or left out as a whole, but never altered, split or made up.
#include "FuzzInput.h"
#include "services/db/DbError.h"
#include "services/db/JetDialect.h"
#include "tools/ConversionError.h"
#include "tools/SqlLexer.h"
#include "tools/SqlToAccess.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace tavi;

namespace {

QStringList literals(const QString &sql, SqlDialect dialect)
{
    const SqlLexer lexer(sql, dialect);
    QStringList out;
    for (const SqlToken &t : lexer.tokens()) {
        if (t.kind == SqlTokenKind::String && t.closed)
            out << lexer.text(t).toString();
    }
    return out;
}

// Every literal of the converted statement is one of the statement's, or the day unit that the
// date arithmetic rewrite adds.
bool keepsLiterals(const QStringList &before, const QStringList &after)
{
    for (const QString &s : after) {
        if (s != QLatin1String("'d'") && !before.contains(s))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const QString sql = QString::fromUtf8(input.rest());
    try {
        const QString converted = ConvertSqlToAcc(sql);
        // Dates and bracketed names read differently in the two dialects; compare where both
        // dialects agree on what a literal is.
        if (!sql.contains(u'#') && !sql.contains(u'[') && !sql.contains(QLatin1String("/*")) &&
            !keepsLiterals(literals(sql, SqlDialect::TransactSql),
                           literals(converted, SqlDialect::Jet))) {
            std::fprintf(stderr, "a string literal changed:\n%s\n%s\n", qPrintable(sql),
                         qPrintable(converted));
            std::abort();
        }
    } catch (const ConversionError &) {
    }
    try {
        for (const QString &statement : db::JetDialect::translate(sql))
            (void)SqlLexer(statement, SqlDialect::Jet).unterminatedAt();
    } catch (const db::DbError &) {
    }
    return 0;
}

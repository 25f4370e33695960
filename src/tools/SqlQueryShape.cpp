#include "SqlQueryShape.h"

#include <QSet>

namespace tavi {

namespace {

bool isWord(const SqlToken &t)
{
    return t.kind == SqlTokenKind::Word;
}

bool isSpace(const SqlToken &t)
{
    return t.kind == SqlTokenKind::Blank || t.kind == SqlTokenKind::LineComment ||
           t.kind == SqlTokenKind::BlockComment;
}

const QSet<QString> &writingWords()
{
    static const QSet<QString> words{
        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),
        QStringLiteral("DROP"),
        QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),
        QStringLiteral("TRUNCATE"),
        QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),
        QStringLiteral("INTO"),
        QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),
        QStringLiteral("DENY"),
        QStringLiteral("BACKUP"),
        QStringLiteral("RESTORE"),
        QStringLiteral("DBCC"),
        QStringLiteral("SHUTDOWN"),
        QStringLiteral("KILL"),
        QStringLiteral("BULK"),
        QStringLiteral("DECLARE"),
        QStringLiteral("SET"),
        QStringLiteral("BEGIN"),
        QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVE"),
        QStringLiteral("USE"),
        QStringLiteral("WAITFOR"),
        QStringLiteral("OPENROWSET"),
        QStringLiteral("OPENQUERY"),
        QStringLiteral("OPENDATASOURCE"),
        QStringLiteral("RECONFIGURE"),
        QStringLiteral("CHECKPOINT"),
        QStringLiteral("ATTACH"),
        QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"),
        QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"),
        QStringLiteral("ANALYZE"),
    };
    return words;
}

}  // namespace

QString sqlReadOnlyQueryError(const QString &sql, SqlDialect dialect)
{
    const SqlLexer lexer(sql, dialect);
    if (lexer.secondStatementAt() >= 0)
        return QStringLiteral("只能执行一条查询语句，第 %1 个字符的“;”后面还有语句。")
            .arg(lexer.secondStatementAt() + 1);
    const SqlToken *first = nullptr;
    for (const SqlToken &t : lexer.tokens()) {
        if (isSpace(t) || (t.kind == SqlTokenKind::Symbol && lexer.text(t) == u"("))
            continue;
        first = &t;
        break;
    }
    if (!first)
        return QStringLiteral("没有要执行的查询语句。");
    const QString firstWord = lexer.text(*first).toString().toUpper();
    if (!isWord(*first) ||
        (firstWord != QLatin1String("SELECT") && firstWord != QLatin1String("WITH")))
        return QStringLiteral("只能执行查询语句（SELECT），这条语句以“%1”开头。")
            .arg(lexer.text(*first).toString());
    for (const SqlToken &t : lexer.tokens()) {
        if (!isWord(t))
            continue;
        const QString word = lexer.text(t).toString().toUpper();
        if (writingWords().contains(word))
            return QStringLiteral("只能执行查询语句（SELECT），语句中的“%1”会修改数据或执行命令。")
                .arg(lexer.text(t).toString());
    }
    return QString();
}

}  // namespace tavi

/*
 * Judges SQL text by its lexer tokens: whether it is one read-only query, and which table it reads
 * from. Both functions build an SqlLexer for the given dialect and walk its token list. Whitespace
 * and comments count as space, and only Word tokens are compared with keywords, so tokens of other
 * kinds never match one.
 */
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

// Compared with whole upper-cased words, so "updated" or "OFFSET" do not match UPDATE or SET. INTO
// also refuses SELECT ... INTO.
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
    // The position of the second statement is reported one-based.
    if (lexer.secondStatementAt() >= 0)
        return QStringLiteral("只能执行一条查询语句，第 %1 个字符的“;”后面还有语句。")
            .arg(lexer.secondStatementAt() + 1);
    const SqlToken *first = nullptr;
    for (const SqlToken &t : lexer.tokens()) {
        // Leading space and opening parentheses are skipped, so "(SELECT ...)" passes on its first
        // word.
        if (isSpace(t) || (t.kind == SqlTokenKind::Symbol && lexer.text(t) == u"("))
            continue;
        first = &t;
        break;
    }
    if (!first)
        return QStringLiteral("没有要执行的查询语句。");
    const QString firstWord = lexer.text(*first).toString().toUpper();
    // The first token must be a Word; a quoted name that reads SELECT does not count.
    if (!isWord(*first) ||
        (firstWord != QLatin1String("SELECT") && firstWord != QLatin1String("WITH")))
        return QStringLiteral("只能执行查询语句（SELECT），这条语句以“%1”开头。")
            .arg(lexer.text(*first).toString());
    // Every Word token is checked, the first included, and the first match is reported in its
    // written case.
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

namespace {

// A name token as the database reads it: quotes taken off, doubled closing quotes made single.
QString nameOf(const SqlLexer &lexer, const SqlToken &t)
{
    QString text = lexer.text(t).toString();
    switch (t.kind) {
    case SqlTokenKind::BracketName:
        // An unclosed name drops only its opening mark: "[a]]b]" gives "a]b" and "[ab" gives "ab".
        return text.mid(1, text.size() - (t.closed ? 2 : 1))
            .replace(QLatin1String("]]"), QLatin1String("]"));
    case SqlTokenKind::QuotedName:
        return text.mid(1, text.size() - (t.closed ? 2 : 1))
            .replace(QLatin1String("\"\""), QLatin1String("\""));
    default:
        return text;
    }
}

}  // namespace

QString sqlFromTable(const QString &sql, SqlDialect dialect)
{
    const SqlLexer lexer(sql, dialect);
    const std::vector<SqlToken> &tokens = lexer.tokens();
    // Parenthesis depth, never below zero, so a FROM inside a subquery or a call is passed over.
    int depth = 0;
    size_t i = 0;
    for (; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        if (t.kind == SqlTokenKind::Symbol) {
            const QStringView symbol = lexer.text(t);
            if (symbol == u"(")
                ++depth;
            else if (symbol == u")")
                depth = std::max(0, depth - 1);
        } else if (depth == 0 && isWord(t) &&
                   lexer.text(t).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
            break;
        }
    }
    QString name;
    bool wantName = true;
    // Starts after FROM. When no FROM was found, i already equals the size, so the loop does not
    // run and wantName stays set.
    for (++i; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        if (isSpace(t))
            continue;
        const bool isName = t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::BracketName ||
                            t.kind == SqlTokenKind::QuotedName;
        // Names and dots alternate and the last name wins: "FROM dbo.[Order Items] x" gives "Order
        // Items". The scan stops at the alias, since a name needs a dot before it.
        if (wantName && isName) {
            name = nameOf(lexer, t);
            wantName = false;
        } else if (!wantName && t.kind == SqlTokenKind::Symbol && lexer.text(t) == u".") {
            wantName = true;
        } else {
            break;
        }
    }
    // Ending while a name is still wanted, as after "FROM (" or "FROM a.", gives an empty result.
    return wantName ? QString() : name;
}

}  // namespace tavi

/*
 * Colours SQL text in a QTextDocument block by block, using SqlLexer tokens and one fixed format
 * per Role. Each block hands a State to the next: a block that ends inside an unclosed string or
 * block comment stores InLiteral or InComment. The next block is then lexed with the matching
 * opening mark put in front, and every token offset is shifted back. Placeholders such as {3} are
 * coloured last, over whatever format the tokens gave them.
 */
#include "SqlHighlighter.h"

#include "tools/SqlLexer.h"

#include <QRegularExpression>
#include <QSet>

namespace tavi {

namespace {

// What a line leaves open for the next one.
enum State
{
    Plain = 0,
    InComment,
    InLiteral,
};

bool isKeyword(QStringView word)
{
    // Built once on first use; the lookup lowercases the word, so keywords match in any case.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *w :
             {"select",   "from",   "where",   "and",     "or",     "not",    "in",     "is",
              "null",     "like",   "between", "group",   "by",     "order",  "having", "join",
              "left",     "right",  "inner",   "outer",   "full",   "cross",  "on",     "as",
              "distinct", "top",    "union",   "all",     "case",   "when",   "then",   "else",
              "end",      "exists", "asc",     "desc",    "with",   "count",  "sum",    "avg",
              "min",      "max",    "cast",    "convert", "isnull", "iif",    "nolock", "into",
              "insert",   "update", "delete",  "values",  "set",    "create", "table",  "drop"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(word.toString().toLower());
}

}  // namespace

SqlHighlighter::SqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

QTextCharFormat SqlHighlighter::format(Role role)
{
    QTextCharFormat f;
    switch (role) {
    case Role::Keyword:
        f.setForeground(QColor(0, 0, 192));
        f.setFontWeight(QFont::Bold);
        break;
    case Role::Literal:
        f.setForeground(QColor(160, 0, 0));
        break;
    case Role::Name:
        f.setForeground(QColor(0, 112, 112));
        break;
    case Role::Comment:
        f.setForeground(QColor(0, 128, 0));
        f.setFontItalic(true);
        break;
    case Role::Number:
        f.setForeground(QColor(128, 64, 0));
        break;
    case Role::Placeholder:
        f.setForeground(QColor(176, 0, 176));
        f.setFontWeight(QFont::Bold);
        break;
    }
    return f;
}

void SqlHighlighter::highlightBlock(const QString &text)
{
    // A line inside a comment or literal is read as if the opening mark stood before it.
    const int carried = previousBlockState();
    // Qt gives -1 for a block with no stored state, such as the first, and that takes no prefix.
    const QString prefix = carried == InComment   ? QStringLiteral("/*")
                           : carried == InLiteral ? QStringLiteral("'")
                                                  : QString();
    const SqlLexer lexer(prefix + text, SqlDialect::TransactSql);
    const int shift = int(prefix.size());
    int state = Plain;
    for (const SqlToken &t : lexer.tokens()) {
        // Offsets are mapped back to the block's own text. Example: with InLiteral carried, the
        // text abc' x is lexed as 'abc' x; the string token spans 0 to 5, giving begin max(0, -1)
        // = 0 and size 5 - 1 - 0 = 4, so abc' is coloured. A token lying wholly in the prefix gets
        // a size of 0 or less and is skipped.
        const int begin = std::max(0, int(t.begin) - shift);
        const int size = int(t.end()) - shift - begin;
        if (size <= 0)
            continue;
        switch (t.kind) {
        case SqlTokenKind::Word:
            if (isKeyword(lexer.text(t)))
                setFormat(begin, size, format(Role::Keyword));
            break;
        case SqlTokenKind::String:
            setFormat(begin, size, format(Role::Literal));
            if (!t.closed)
                state = InLiteral;
            break;
        case SqlTokenKind::QuotedName:
        case SqlTokenKind::BracketName:
            setFormat(begin, size, format(Role::Name));
            break;
        case SqlTokenKind::LineComment:
            setFormat(begin, size, format(Role::Comment));
            break;
        case SqlTokenKind::BlockComment:
            setFormat(begin, size, format(Role::Comment));
            if (!t.closed)
                state = InComment;
            break;
        case SqlTokenKind::Number:
            setFormat(begin, size, format(Role::Number));
            break;
        default:
            break;
        }
    }
    static const QRegularExpression placeholder(QStringLiteral(R"(\{\d+\})"));
    // The pattern runs on the block's own text, so only the position passed to the lexer is
    // shifted; a placeholder is coloured only where the lexer reports code at its start.
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (lexer.isCode(m.capturedStart() + shift))
            setFormat(int(m.capturedStart()), int(m.capturedLength()), format(Role::Placeholder));
    }
    setCurrentBlockState(state);
}

}  // namespace tavi

#include "SqlValuePlacement.h"

#include <QRegularExpression>

namespace tavi {

// Read by hand: a lookup asks it once per value, where a pattern match costs more than the rest.
bool SqlValuePlacement::isPlainNumber(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const auto digits = [&text, &i] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - from;
    };
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        fraction = digits();
    }
    return i == text.size() && (whole > 0 || fraction > 0);
}

bool SqlValuePlacement::isNumberList(const QString &text)
{
    static const QRegularExpression list(
        QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)(\s*,\s*[+-]?(\d+(\.\d*)?|\.\d+))*\s*$)"));
    return list.match(text).hasMatch();
}

std::optional<QString> SqlValuePlacement::place(const SqlLexer &lexer, qsizetype offset,
                                                const QString &value, Code code)
{
    const QChar quote = lexer.closingQuoteAt(offset);
    if (!quote.isNull()) {
        // A Jet bracket name has no way to write its closing bracket.
        if (quote == u']' && lexer.dialect() == SqlDialect::Jet && value.contains(u']'))
            return std::nullopt;
        QString doubled = value;
        doubled.replace(quote, QString(2, quote));
        return doubled;
    }
    // A line break between the numbers of a list would end a line comment the placeholder
    // stands in, and what follows would run as code: the list goes in on one line.
    QString trimmed = value.simplified();
    if (!isPlainNumber(trimmed) && !(code == Code::NumberList && isNumberList(trimmed)))
        return std::nullopt;
    // After the author's minus sign, a negative number would start a line comment ("0--5").
    if (trimmed.startsWith(u'-') && offset > 0 && lexer.sql().at(offset - 1) == u'-')
        trimmed.prepend(u' ');
    return trimmed;
}

}  // namespace tavi

/*
 * Maps declared SQL type names to `FieldKind`s, and kinds to short names. A declared type is
 * trimmed, lower-cased and cut at its first parenthesis, then compared as a whole name against a
 * fixed table; names the table lacks fall back to substring tests in the manner of SQLite's type
 * affinity. The text-length reader reuses that mapping and reads the number in parentheses only
 * for types that map to Text.
 */
#include "FieldKind.h"

namespace tavi::db {

bool fieldKindFromDeclaredType(const QString &declaredType, FieldKind *kind)
{
    // Example: " NVARCHAR (50) " becomes "nvarchar (50)", the cut leaves "nvarchar ", and trimming
    // again gives "nvarchar", which the table maps to Text.
    QString t = declaredType.trimmed().toLower();
    const qsizetype paren = t.indexOf(u'(');
    if (paren >= 0)
        t = t.left(paren).trimmed();
    if (t.isEmpty())
        return false;

    struct Rule
    {
        const char *prefix;
        FieldKind kind;
    };
    // Order matters: "datetime" before "date", "smallmoney" contains "money".
    static const Rule rules[] = {
        {"datetime", FieldKind::DateTime},
        {"smalldatetime", FieldKind::DateTime},
        {"date", FieldKind::DateTime},
        {"time", FieldKind::DateTime},
        {"timestamp", FieldKind::DateTime},
        {"money", FieldKind::Currency},
        {"smallmoney", FieldKind::Currency},
        {"currency", FieldKind::Currency},
        {"decimal", FieldKind::Decimal},
        {"numeric", FieldKind::Decimal},
        {"bit", FieldKind::Boolean},
        {"boolean", FieldKind::Boolean},
        {"bool", FieldKind::Boolean},
        {"yesno", FieldKind::Boolean},
        {"logical", FieldKind::Boolean},
        {"counter", FieldKind::Integer},
        {"autoincrement", FieldKind::Integer},
        {"integer", FieldKind::Integer},
        {"int", FieldKind::Integer},
        {"bigint", FieldKind::Integer},
        {"smallint", FieldKind::Integer},
        {"tinyint", FieldKind::Integer},
        {"long", FieldKind::Integer},
        {"byte", FieldKind::Integer},
        {"float", FieldKind::Float},
        {"real", FieldKind::Float},
        {"double", FieldKind::Float},
        {"single", FieldKind::Float},
        {"memo", FieldKind::LongText},
        {"text", FieldKind::LongText},
        {"ntext", FieldKind::LongText},
        {"longtext", FieldKind::LongText},
        {"longchar", FieldKind::LongText},
        {"clob", FieldKind::LongText},
        {"varchar", FieldKind::Text},
        {"nvarchar", FieldKind::Text},
        {"char", FieldKind::Text},
        {"nchar", FieldKind::Text},
        {"character", FieldKind::Text},
        {"string", FieldKind::Text},
        {"varying", FieldKind::Text},
    };
    // The comparison is equality with the whole name, not a prefix: "varchar2" matches no entry
    // and reaches the substring tests, where "char" makes it Text.
    for (const Rule &r : rules) {
        if (t == QLatin1String(r.prefix)) {
            *kind = r.kind;
            return true;
        }
    }
    // SQLite's affinity rules for anything else ("unsigned big int", "varchar2").
    if (t.contains(QLatin1String("int"))) {
        *kind = FieldKind::Integer;
        return true;
    }
    // These run only when no "int" was found: "floating point" contains "int" and has already
    // become Integer.
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("clob"))) {
        *kind = FieldKind::Text;
        return true;
    }
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) ||
        t.contains(QLatin1String("doub"))) {
        *kind = FieldKind::Float;
        return true;
    }
    // Returning false leaves `*kind` as the caller set it.
    return false;
}

int textLengthFromDeclaredType(const QString &declaredType)
{
    FieldKind kind = FieldKind::Integer;
    // The starting kind only fills the out-parameter; anything but Text, including "text" itself
    // (LongText), gives 0.
    if (!fieldKindFromDeclaredType(declaredType, &kind) || kind != FieldKind::Text)
        return 0;
    const qsizetype open = declaredType.indexOf(u'(');
    const qsizetype close = declaredType.indexOf(u')', open + 1);
    if (open < 0 || close < 0)
        return 0;
    bool ok = false;
    // Example: "varchar(50)" has open 7 and close 10, so the digits between are "50" and the
    // result 50; "varchar(max)" fails `toInt` and gives 0.
    const int length = declaredType.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && length > 0 ? length : 0;
}

QString fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return QStringLiteral("integer");
    case FieldKind::Float:
        return QStringLiteral("float");
    case FieldKind::Currency:
        return QStringLiteral("currency");
    case FieldKind::Decimal:
        return QStringLiteral("decimal");
    case FieldKind::DateTime:
        return QStringLiteral("datetime");
    case FieldKind::Text:
        return QStringLiteral("text");
    case FieldKind::LongText:
        return QStringLiteral("longtext");
    case FieldKind::Boolean:
        return QStringLiteral("boolean");
    }
    // Reached only for a value outside the enumerators, all of which the switch returns for.
    return QString();
}

}  // namespace tavi::db

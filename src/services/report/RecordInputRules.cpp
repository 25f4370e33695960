/*
 * Checks and converts what the record editor's inputs hold against a column's description: text
 * lengths counted in characters or in GBK bytes, typed numbers parsed by the column's kind, and
 * stored amounts turned back into editable text. Every method is static and reads only its
 * arguments.
 */
#include "RecordInputRules.h"

#include "tools/Gbk.h"

#include <cmath>

namespace tavi {

int RecordInputRules::length(const QString &text, const db::ColumnInfo &column)
{
    // lengthInBytes picks the count: GBK gives each Chinese character two bytes, so "汉字" is 2 in a
    // character column and 4 in a byte column.
    return column.lengthInBytes ? int(Gbk::encode(text).size()) : int(text.size());
}

QString RecordInputRules::cut(const QString &text, const db::ColumnInfo &column)
{
    if (column.length <= 0 || length(text, column) <= column.length)
        return text;
    // No beginning longer than column.length units can fit, so the search starts there and drops
    // one unit at a time. Example: a 5-byte column and "汉字汉字" (8 bytes) start at 4, then 3 (6
    // bytes), then 2 (4 bytes), giving "汉字".
    qsizetype end = std::min(text.size(), qsizetype(column.length));
    while (end > 0 && length(text.left(end), column) > column.length)
        --end;
    // A surrogate pair is one character: kept or cut whole.
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    return text.left(end);
}

QString RecordInputRules::limitText(const db::ColumnInfo &column)
{
    if (column.length <= 0)
        return QString();
    return column.lengthInBytes
               ? QStringLiteral("最多%1个字节（一个汉字算两个）").arg(column.length)
               : QStringLiteral("最多%1个字符").arg(column.length);
}

QString RecordInputRules::tooLong(const QString &title, const QString &text,
                                  const db::ColumnInfo &column)
{
    if (column.length <= 0)
        return QString();
    const int used = length(text, column);
    if (used <= column.length)
        return QString();
    return QStringLiteral("%1最多%2个%3，现在是%4个，请改短后再保存")
        .arg(title)
        .arg(column.length)
        .arg(column.lengthInBytes ? QStringLiteral("字节（一个汉字算两个）")
                                  : QStringLiteral("字符"))
        .arg(used);
}

QVariant RecordInputRules::number(const QString &title, const QString &text,
                                  const db::ColumnInfo &column, QString *error)
{
    const QString t = text.trimmed();
    // A blank or whitespace-only text gives an invalid QVariant and leaves error untouched.
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    if (column.kind == db::FieldKind::Integer) {
        const qint64 whole = t.toLongLong(&ok);
        if (ok)
            return whole;
        // "7.0" is a whole number; "-7.53" is not, and is never rounded.
        const double d = t.toDouble(&ok);
        // The double path also takes forms such as "1e3", but only when the value is whole and
        // below 2^53 in size, where a double still holds every whole number exactly before the
        // cast.
        if (ok && std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9007199254740992.0)
            return qint64(d);
        *error = QStringLiteral("%1只能是整数，请重新输入").arg(title);
        return QVariant();
    }
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    *error = QStringLiteral("%1不是有效的数字，请重新输入").arg(title);
    return QVariant();
}

QString RecordInputRules::amountEditText(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return QString();
    // The text starts with four decimals, and zeros are chopped while three or more digits follow
    // the point: 12.5 gives "12.5000", then "12.50"; 1.2345 stays as it is.
    QString text = QString::number(value.toDouble(), 'f', 4);
    while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 3)
        text.chop(1);
    return text;
}

}  // namespace tavi

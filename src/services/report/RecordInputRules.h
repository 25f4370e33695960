#pragma once

#include "services/db/ColumnInfo.h"

#include <QString>
#include <QVariant>

namespace tavi {

/// What the record editor's inputs show for a stored value and store for a typed text: texts
/// within their column's length (counted as the database counts), whole numbers for integer
/// columns, amounts with every digit.
class RecordInputRules
{
public:
    /// The display format of an amount input whose report column has none.
    static QString defaultAmountFormat() { return QStringLiteral("￥,0.00;-￥,0.00"); }

    /// The length of a text as its column counts it: characters, or bytes of the server's code
    /// page (GBK) where the column says so.
    static int length(const QString &text, const db::ColumnInfo &column);
    /// The longest beginning of a text that fits its column; the text itself without a limit.
    static QString cut(const QString &text, const db::ColumnInfo &column);
    /// The limit as the user reads it ("最多50个字符"); empty for a column without one.
    static QString limitText(const db::ColumnInfo &column);
    /// Why a text does not fit its column, naming the field; empty when it fits.
    static QString tooLong(const QString &title, const QString &text, const db::ColumnInfo &column);

    /// The value a typed number stores (NULL for an empty text). A text that is no number, or no
    /// whole number for an integer column, gives an invalid value and `error` naming the field.
    static QVariant number(const QString &title, const QString &text, const db::ColumnInfo &column,
                           QString *error);
    /// The text an amount is edited in: every stored digit, at least two decimals.
    static QString amountEditText(const QVariant &value);
};

}  // namespace tavi

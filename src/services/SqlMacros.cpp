/*
 * Expands the list macros used in list sources. An "[SQL:" marker names a statement whose first
 * column supplies list items. A "[:DAYLIST:]", "[:MONTHLIST:]" or "[:YEARLIST:]" token becomes a
 * union select with one row per day, month or year of a range, each row holding a label, an index
 * and its start and end times. ResolveListItems splits a list source into lines, keeps plain
 * lines, runs each statement line through ListItemsOf on the session's connection and joins the
 * result as comma text. The date-list builder steps forward from the start and stops once the
 * calendar unit of the end is reached.
 */
#include "SqlMacros.h"

#include "DatePeriods.h"
#include "Messages.h"
#include "Session.h"
#include "Tdm.h"
#include "db/DbError.h"
#include "tools/CommaText.h"

#include <QRegularExpression>

namespace tavi {

namespace {

// Wraps the formatted moment in single quotes so it becomes an SQL string literal; digits written
// into the format, such as "01" or "00:00:00", stand fixed in place of the moment's own parts.
QString quoted(const QDateTime &dt, const char *format)
{
    return QLatin1Char('\'') + dt.toString(QLatin1String(format)) + QLatin1Char('\'');
}

// Labels whose month and day carry no leading zero; the rest of the pattern stands as it is.
QString dayLabel(const QDateTime &dt)
{
    return QStringLiteral("'%1月%2日'").arg(dt.date().month()).arg(dt.date().day());
}

// The year is cut to two zero-padded digits and the month is left unpadded; March 2005 gives "05"
// and "3".
QString monthLabel(const QDateTime &dt)
{
    return QStringLiteral("'%1年%2月'")
        .arg(dt.date().year() % 100, 2, 10, QLatin1Char('0'))
        .arg(dt.date().month());
}

// The year is padded to four digits, so year 999 reads "0999".
QString yearLabel(const QDateTime &dt)
{
    return QStringLiteral("'%1年'").arg(dt.date().year(), 4, 10, QLatin1Char('0'));
}

// Calendar months are compared, not moments: a range that ends late on its last day must not
// gain a column for the day (month, year) after it.
int monthIndex(const QDateTime &dt)
{
    // Consecutive months give consecutive numbers across a year boundary: December 2023 gives
    // 24287 and January 2024 gives 24288.
    return dt.date().year() * 12 + dt.date().month() - 1;
}

}  // namespace

QString ExtractListSql(const QString &text)
{
    // The search is case-sensitive, unlike DateListKind; 5 skips the marker's own length. An
    // unclosed bracket yields the rest of the text.
    const qsizetype at = text.indexOf(QLatin1String("[SQL:"));
    if (at < 0)
        return QString();
    const QString rest = text.mid(at + 5);
    const qsizetype close = rest.indexOf(u']');
    return close < 0 ? rest : rest.left(close);
}

// Upper-casing makes the token case-insensitive; when several tokens appear, day beats month and
// month beats year.
int DateListKind(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("[:DAYLIST:]")))
        return 0;
    if (upper.contains(QLatin1String("[:MONTHLIST:]")))
        return 1;
    if (upper.contains(QLatin1String("[:YEARLIST:]")))
        return 2;
    return -1;
}

QString BuildDateListSql(const QString &text, const QDateTime &start, const QDateTime &end)
{
    // Only the first "[:" token counts. Its name runs to ":]", or to the end without one, and is
    // compared upper-cased. An unknown name leaves s empty, so the function returns empty text.
    const qsizetype open = text.indexOf(QLatin1String("[:"));
    if (open < 0)
        return QString();
    QString name = text.mid(open + 2);
    const qsizetype close = name.indexOf(QLatin1String(":]"));
    if (close >= 0)
        name = name.left(close);
    name = name.toUpper();

    // i numbers the rows from 0 as iIndex, which the outer select sorts by, since rows of a union
    // come in no set order.
    QDateTime cur = start;
    int i = 0;
    QString s;
    // Only the first row names the columns; the union rows after it give values in the same order.
    // Start 2024-01-30 and end 2024-02-01 give rows 0, 1 and 2 for the 30th, the 31st and the 1st.
    if (name == QLatin1String("DAYLIST")) {
        s = QStringLiteral("select ") + dayLabel(cur) +
            QStringLiteral(" as daylist, 0 as iIndex, ") + quoted(cur, "yyyy-MM-dd 00:00:00") +
            QStringLiteral(" as daystart, ") + quoted(cur, "yyyy-MM-dd 23:59:59") +
            QStringLiteral(" as dayend");
        // Dates are compared, not times; a start after the end yields the first row alone.
        while (cur.date() < end.date()) {
            cur = cur.addDays(1);
            ++i;
            s += QStringLiteral(" union select ") + dayLabel(cur) + QLatin1Char(',') +
                 QString::number(i) + QLatin1Char(',') + quoted(cur, "yyyy-MM-dd 00:00:00") +
                 QStringLiteral(", ") + quoted(cur, "yyyy-MM-dd 23:59:59");
        }
    } else if (name == QLatin1String("MONTHLIST")) {
        s = QStringLiteral("select ") + monthLabel(cur) +
            QStringLiteral(" as monthlist, 0 as iIndex, ") + quoted(cur, "yyyy-MM-01 00:00:00") +
            QStringLiteral(" as daystart, ") +
            quoted(CalendarBound(2, cur), "yyyy-MM-dd 23:59:59") + QStringLiteral(" as dayend");
        // addMonths may move the day (31 January becomes 29 February in 2024), but the start
        // column prints only the year and month. Start 2023-11-15 and end 2024-01-02 give indexes
        // 24286 to 24288, so three rows.
        while (monthIndex(cur) < monthIndex(end)) {
            cur = cur.addMonths(1);
            ++i;
            s += QStringLiteral(" union select ") + monthLabel(cur) + QLatin1Char(',') +
                 QString::number(i) + QLatin1Char(',') + quoted(cur, "yyyy-MM-01 00:00:00") +
                 QStringLiteral(", ") + quoted(CalendarBound(2, cur), "yyyy-MM-dd 23:59:59") +
                 QLatin1Char(' ');
        }
    } else if (name == QLatin1String("YEARLIST")) {
        s = QStringLiteral("select ") + yearLabel(cur) +
            QStringLiteral(" as monthlist, 0 as iIndex, ") + quoted(cur, "yyyy-01-01 00:00:00") +
            QStringLiteral(" as daystart, ") +
            quoted(CalendarBound(4, cur), "yyyy-MM-dd 23:59:59") + QStringLiteral(" as dayend");
        // Whole years are compared, so any moment in the end year still gets its row.
        while (cur.date().year() < end.date().year()) {
            cur = cur.addYears(1);
            ++i;
            s += QStringLiteral(" union select ") + yearLabel(cur) + QLatin1Char(',') +
                 QString::number(i) + QStringLiteral(", ") + quoted(cur, "yyyy-01-01 00:00:00") +
                 QStringLiteral(", ") + quoted(CalendarBound(4, cur), "yyyy-MM-dd 23:59:59") +
                 QLatin1Char(' ');
        }
    }
    if (s.isEmpty())
        return QString();
    return QStringLiteral("select * from (") + s + QStringLiteral(") aa order by iindex");
}

// Each plain line is kept verbatim, including empty lines between others. Each statement line is
// opened on the given connection and the first column of every row is appended in row order. The
// first DbError writes the statement to failedSql and discards everything collected so far, so
// failedSql must point to a string whenever a statement can fail.
QStringList ListItemsOf(const QString &listText, db::Connection &connection, QString *failedSql)
{
    // Static, so the pattern is compiled once; it accepts Windows, old Mac and Unix line ends
    // alike.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = listText.split(lineBreak);
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList items;
    for (const QString &line : lines) {
        const QString sql = ExtractListSql(line);
        if (sql.isEmpty()) {
            items << line;
            continue;
        }
        try {
            db::Recordset query(&connection);
            query.setSql(sql);
            query.open();
            for (query.first(); !query.eof(); query.next())
                items << db::Recordset::textOf(query.value(0));
        } catch (const db::DbError &) {
            *failedSql = sql;
            // Items gathered from earlier lines are dropped along with the failing one.
            return {};
        }
    }
    return items;
}

// Uses the session's Tdm connection; the message names the failing statement.
QString ResolveListItems(const QString &listText)
{
    QString failed;
    const QStringList items = ListItemsOf(listText, session().dm->adoConn, &failed);
    // A non-empty failed text marks a failure, since a line whose statement text is empty is kept
    // as a plain item and never run.
    if (!failed.isEmpty()) {
        MsgInfo(nullptr, QStringLiteral("下拉框Sql语句") + failed + QStringLiteral("出错，请检查"));
        return QString();
    }
    return CommaText::join(items);
}

}  // namespace tavi

/*
 * Rules the report wizard applies without a window. They cover numbering and stripping "{n}"
 * placeholders, finding sum/avg columns by lexing the outer select list, composing the option flag
 * text and cross-table pseudo columns, ordering grid rows, choosing default display formats,
 * spacing short titles by GBK byte width, and checking stored lengths. `storedLength` is the
 * single measure that `cutToLimit` and `lengthError` build on.
 */
#include "WizardRules.h"

#include "tools/Gbk.h"

#include <QRegularExpression>

namespace tavi {

// With `count` entries, {1}…{count} cannot all be missing unless the list holds exactly those, so
// {count+1} is then free. Taken ["{1}","{3}"] gives "{2}"; an empty list gives "{1}".
QString WizardRules::nextPlaceholder(const QStringList &taken)
{
    const int count = int(taken.size());
    for (int n = 1; n <= count; ++n) {
        QString p = QStringLiteral("{%1}").arg(n);
        if (!taken.contains(p))
            return p;
    }
    return QStringLiteral("{%1}").arg(count + 1);
}

QString WizardRules::duplicatePlaceholder(const QStringList &placeholders)
{
    for (qsizetype i = 0; i < placeholders.size(); ++i) {
        // indexOf finds the first occurrence, so an earlier index means this entry repeats.
        // ["{1}","{2}","{1}"] returns "{1}".
        if (placeholders.indexOf(placeholders[i]) < i)
            return placeholders[i];
    }
    return QString();
}

QString WizardRules::removePlaceholders(QString sql, const QStringList &placeholders)
{
    for (const QString &p : placeholders) {
        // Empty entries are skipped.
        if (!p.isEmpty())
            sql.remove(p, Qt::CaseSensitive);
    }
    return sql;
}

QString WizardRules::testStatementText(const QString &sql, const QStringList &placeholders,
                                       SqlDialect dialect, QStringList *unassigned)
{
    // The lexer runs on the text after removal, so match positions and lexer positions refer to
    // the same string.
    const QString taken = removePlaceholders(sql, placeholders);
    static const QRegularExpression placeholder(QStringLiteral(R"(\{\d+\})"));
    const SqlLexer lexer(taken, dialect);
    QString out;
    qsizetype done = 0;
    for (auto it = placeholder.globalMatch(taken); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // "{n}" inside string literals or comments is kept as text. So "a={1} and b='{2}' and
        // c={3}" with placeholders ["{1}"] gives "a= and b='{2}' and c=" and unassigned ["{3}"].
        if (!lexer.isCode(m.capturedStart()))
            continue;
        out += QStringView(taken).mid(done, m.capturedStart() - done);
        done = m.capturedEnd();
        if (unassigned && !unassigned->contains(m.captured()))
            *unassigned << m.captured();
    }
    return out + QStringView(taken).mid(done);
}

QStringList WizardRules::summedColumns(const QString &sql, SqlDialect dialect)
{
    const SqlLexer lexer(sql, dialect);
    const auto word = [&lexer](const SqlToken &t, const char *w) {
        return t.kind == SqlTokenKind::Word &&
               lexer.text(t).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    const auto unquoted = [&lexer](const SqlToken &t) {
        const QStringView text = lexer.text(t);
        return t.kind == SqlTokenKind::Word ? text.toString()
                                            : text.mid(1, text.size() - 2).toString();
    };
    const auto isName = [](const SqlToken &t) {
        return t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName ||
               t.kind == SqlTokenKind::BracketName || t.kind == SqlTokenKind::String;
    };
    // The items of the outer select list: between the first SELECT and its FROM, split at
    // commas outside parentheses; blanks and comments left out.
    QList<std::vector<SqlToken>> items;
    // Tokens before the first SELECT are ignored. `depth` counts parentheses so that commas and
    // FROM inside function calls or subqueries neither split items nor end the list.
    bool inList = false;
    int depth = 0;
    for (const SqlToken &t : lexer.tokens()) {
        if (t.kind == SqlTokenKind::Blank || t.kind == SqlTokenKind::LineComment ||
            t.kind == SqlTokenKind::BlockComment)
            continue;
        if (!inList) {
            if (word(t, "select")) {
                inList = true;
                items.append(std::vector<SqlToken>());
            }
            continue;
        }
        const QStringView text = lexer.text(t);
        if (t.kind == SqlTokenKind::Symbol && text == u"(")
            ++depth;
        else if (t.kind == SqlTokenKind::Symbol && text == u")")
            --depth;
        // FROM at depth 0 ends the list; without one, the list runs to the end of the statement.
        if (depth == 0 && word(t, "from"))
            break;
        if (depth == 0 && t.kind == SqlTokenKind::Symbol && text == u",") {
            items.append(std::vector<SqlToken>());
            continue;
        }
        // A leading DISTINCT or ALL belongs to the select, not to the first item.
        if (items.last().empty() && (word(t, "distinct") || word(t, "all")))
            continue;
        items.last().push_back(t);
    }
    QStringList out;
    for (std::vector<SqlToken> item : items) {
        QString name;
        const size_t n = item.size();
        // Three alias forms are recognised: "name = expr", "expr as name", and a bare name right
        // after a closing parenthesis. `unquoted` strips the first and last character of quoted,
        // bracketed and string tokens, so [合计] gives 合计.
        if (n >= 3 && isName(item[0]) && lexer.text(item[1]) == u"=") {
            name = unquoted(item[0]);
            item.erase(item.begin(), item.begin() + 2);
        } else if (n >= 3 && word(item[n - 2], "as") && isName(item[n - 1])) {
            name = unquoted(item[n - 1]);
            item.resize(n - 2);
        } else if (n >= 2 && isName(item[n - 1]) && lexer.text(item[n - 2]) == u")") {
            name = unquoted(item[n - 1]);
            item.resize(n - 1);
        }
        // Once the alias is removed, the item must be sum or avg followed by "(". "sum(金额) as 合计"
        // yields 合计.
        if (item.size() < 2 || !(word(item[0], "sum") || word(item[0], "avg")) ||
            lexer.text(item[1]) != u"(")
            continue;
        // Without an alias, the name is the expression's source text, taken from the original
        // statement between its first and last token.
        if (name.isEmpty()) {
            const qsizetype begin = item.front().begin;
            name = sql.mid(begin, item.back().end() - begin);
        }
        out << name;
    }
    return out;
}

QString WizardRules::optionFlags(bool twoLevelTitles, bool conditionRequired, bool crossTable,
                                 bool categoryTree)
{
    // Each enabled box adds ",n": two-level titles with cross table gives ",1,3", and no boxes
    // gives an empty text.
    QString flags;
    if (twoLevelTitles)
        flags += QStringLiteral(",1");
    if (conditionRequired)
        flags += QStringLiteral(",2");
    if (crossTable)
        flags += QStringLiteral(",3");
    if (categoryTree)
        flags += QStringLiteral(",4");
    return flags;
}

QStringList WizardRules::crossTableColumns(const QList<ReportParam> &params)
{
    QList<const ReportParam *> cross;
    for (const ReportParam &p : params) {
        if (p.isCrossTable())
            cross << &p;
    }
    // A single cross-table parameter gets the unnumbered item; several each get their `csValue`
    // inside the brackets; none gives an empty list.
    if (cross.size() == 1)
        return {QStringLiteral("[交叉表列]")};
    QStringList out;
    for (const ReportParam *p : cross)
        out << QStringLiteral("[交叉表列") + p->csValue + QStringLiteral("]");
    return out;
}

void WizardRules::sortGridRows(QList<QStringList> &rows, int keyColumn)
{
    const auto key = [keyColumn](const QStringList &row) {
        // Rows too short for the key column, or whose key text is not an integer, sort with key 0.
        return keyColumn < row.size() ? row[keyColumn].trimmed().toLongLong() : 0;
    };
    // Each later row with a smaller key is swapped into position i at once, so i ends holding the
    // minimum. Keys 3,1,2 become 1,3,2 and then 1,2,3.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            if (key(rows[j]) < key(rows[i]))
                rows.swapItemsAt(i, j);
        }
    }
}

bool WizardRules::isWholeNumber(const QString &text)
{
    // Anchored, so blanks or any non-ASCII digit fail.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool fits = false;
    // toInt rejects values out of int range: "2147483648" fails, while "-2147483648" passes.
    text.toInt(&fits);
    return fits;
}

QString WizardRules::defaultFormat(const QString &field, std::optional<db::FieldKind> kind,
                                   bool summed)
{
    // Texts containing "[" and unknown kinds get no format.
    if (field.contains(QLatin1Char('[')) || !kind)
        return {};
    switch (*kind) {
    case db::FieldKind::Float:
        // A sum of money columns comes back as a plain floating number.
        return summed ? QStringLiteral("0.00") : QString();
    case db::FieldKind::Currency:
    case db::FieldKind::Decimal:
        return QStringLiteral("0.00");
    case db::FieldKind::DateTime:
        return QStringLiteral("yyyy-MM-dd HH:mm");
    default:
        return {};
    }
}

QString WizardRules::withoutBlanks(const QString &title)
{
    QString out = title;
    // Only U+0020 is removed; tabs and full-width blanks stay.
    out.remove(QLatin1Char(' '));
    return out;
}

QString WizardRules::fourPlaceTitle(const QString &title)
{
    QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    // Character positions at which 2 and 4 GBK bytes have been written (-1: inside a character).
    int bytes = 0;
    int afterTwo = -1;
    int afterFour = -1;
    // At index i, `bytes` is the width of the characters before i, so `afterTwo` marks the
    // character that starts at byte 2. It stays -1 when a character spans that boundary. "姓名"
    // gives afterTwo 1 and becomes "姓    名"; "部门名" becomes "部 门 名"; "a名b" (no boundary at byte 2)
    // stays as it is.
    for (int i = 0; i < trimmed.size(); ++i) {
        if (bytes == 2)
            afterTwo = i;
        if (bytes == 4)
            afterFour = i;
        bytes += int(Gbk::encode(QStringView(trimmed).mid(i, 1)).size());
    }
    if (bytes == 4 && afterTwo > 0)
        return trimmed.left(afterTwo) + QStringLiteral("    ") + trimmed.mid(afterTwo);
    if (bytes == 6 && afterTwo > 0 && afterFour > 0)
        return trimmed.left(afterTwo) + QLatin1Char(' ') +
               trimmed.mid(afterTwo, afterFour - afterTwo) + QLatin1Char(' ') +
               trimmed.mid(afterFour);
    return trimmed;
}

int WizardRules::storedLength(const QString &text, int dbType)
{
    // dbType 0 counts UTF-16 units, so a surrogate pair counts 2; any other value counts GBK
    // bytes.
    if (dbType == 0)
        return int(text.size());
    return int(Gbk::encode(text).size());
}

QString WizardRules::cutToLimit(const QString &text, int limit, int dbType)
{
    if (storedLength(text, dbType) <= limit)
        return text;
    QString out;
    // Grows the prefix one character at a time, re-measuring the whole prefix each step, and stops
    // at the first character that would pass the limit. "ab名c" with a GBK limit of 3 gives "ab".
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character and is kept or cut whole.
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString next = out + text.mid(i, step);
        if (storedLength(next, dbType) > limit)
            break;
        out = next;
        i += step;
    }
    return out;
}

namespace {

// Keeps only the first failure; every later call returns at once.
struct LengthCheck
{
    int dbType;
    QString error;

    void operator()(const QString &what, const QString &text, int limit)
    {
        if (!error.isEmpty() || WizardRules::storedLength(text, dbType) <= limit)
            return;
        // The message names the item, quotes its text and gives the limit, counted in characters
        // when dbType is 0 and in bytes otherwise.
        error = what + QStringLiteral("“") + text + QStringLiteral("”超过了") +
                QString::number(limit) +
                (dbType == 0 ? QStringLiteral("个字符") : QStringLiteral("个字节（汉字算2个）")) +
                QStringLiteral("，请缩短后再保存");
    }
};

}  // namespace

QString WizardRules::lengthError(const ReportDefinitionRows &rows, bool withEditFields, int dbType)
{
    LengthCheck check{dbType, {}};
    const ReportDefinition &d = rows.report;
    // The order of checks decides which error is reported: report fields, then columns in row
    // order, then parameters, then edit fields only when requested.
    check(QStringLiteral("报表标题"), d.title, 50);
    check(QStringLiteral("报表编号"), d.bh, 50);
    check(QStringLiteral("数据分组"), d.groupField, 50);
    check(QStringLiteral("添加报表"), d.addReportName, 50);
    // The same stored field is labelled as a template file name when typeCode is 3.
    check(d.typeCode == 3 ? QStringLiteral("模板文件名") : QStringLiteral("明细表"), d.mxReportName,
          50);
    for (int i = 0; i < rows.columns.size(); ++i) {
        const ReportColumnDef &c = rows.columns[i];
        const QString row = QStringLiteral("第%1行字段").arg(i + 1);
        check(row + QStringLiteral("名"), c.field, 50);
        check(row + QStringLiteral("标题"), c.title, 50);
        check(row + QStringLiteral("格式"), c.fieldFormat, 250);
    }
    for (const ReportParam &p : rows.params) {
        const QString which = QStringLiteral("参数") + p.csValue;
        check(which + QStringLiteral("的名称"), p.csName, 50);
        check(which + QStringLiteral("的默认值"), p.csDefault, 250);
        check(which + QStringLiteral("的列表内容"), p.csList, 250);
        check(which + QStringLiteral("的SQL参数"), p.csSql, 250);
    }
    if (withEditFields) {
        for (int i = 0; i < rows.editFields.size(); ++i) {
            const ReportEditField &f = rows.editFields[i];
            const QString row = QStringLiteral("编辑字段第%1行").arg(i + 1);
            check(row + QStringLiteral("字段名"), f.field, 50);
            check(row + QStringLiteral("标题"), f.title, 50);
            check(row + QStringLiteral("类型"), f.lx, 30);
            check(row + QStringLiteral("列表内容"), f.fieldValue, 50);
            check(row + QStringLiteral("默认值"), f.fieldDefault, 250);
            check(row + QStringLiteral("Sql参数"), f.fieldSql, 250);
        }
    }
    return check.error;
}

}  // namespace tavi

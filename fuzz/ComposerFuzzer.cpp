// The composer over typed values: whatever a user types or a list reads, the statement outside
// the value's literal stays as the author wrote it, after composing and after the conversion and
// the Jet adapter that the local engine applies. A value is either refused or sits where a
// harmless one ("1") would.
#include "FuzzInput.h"
#include "services/Session.h"
#include "services/db/DbError.h"
#include "services/db/JetDialect.h"
#include "services/report/QueryComposer.h"
#include "tools/ConversionError.h"
#include "tools/SqlLexer.h"
#include "tools/SqlToAccess.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace tavi;

namespace {

struct Shape
{
    const char *sql;
    // Placeholder {1}: kind and condition; {2}: the same, or none.
    const char *kind1;
    const char *cond1;
    const char *kind2;
    const char *cond2;
    const char *list = "";
};

// Statements as authors write them: values inside strings, quoted and bracketed names, in
// comments, in number lists and after a minus sign, and values that pass through the
// per-character cipher.
const Shape kShapes[] = {
    {"select * from kr where 1=1 {1}", "文本型", "and xm like '%{1}%'", nullptr, nullptr},
    {"select * from kr where 1=1 {1} {2}", "文本型", "and [{1}] = 1", "文本型",
     "and \"{2}\" = 'a'"},
    {"select * from kr where id in ({1}) {2}", "按钮文本框", "{1}", "数字型", "and n > 0-{2}"},
    {"select * from kr where 1=1 {1} -- {2}\n and x=1", "下拉框", "and fx='{1}'", "文本型", "{2}",
     "全部\n标间"},
    {"select * from kr where 1=1 {1}{2}", "文本型", "and tel='DESDECRY{1}'", "按钮文本框",
     "and kh in (select id from kh where name like '{2}%')"},
    {"select * from kr where rq > #12-11-2026# {1} /* {2} */", "文本型",
     "and note = '{1}' and d = #01-01-2026#", "文本型", "{2}"},
    {"select '{1}' & xm, {2} from kr", "文本型", "{1}", "数字型", "{2}"},
    {"select isnull(xm, '{1}') as x from kr where id in ({2})", "文本型", "{1}", "按钮文本框",
     "{2}"},
};

class Values : public ParameterValues
{
public:
    std::map<QString, QString> typed;
    QString valueOf(const ReportParam &p) const
    {
        const auto it = typed.find(p.csValue);
        return it == typed.end() ? QString() : it->second;
    }
    QString text(const ReportParam &p) const override { return valueOf(p); }
    int itemIndex(const ReportParam &p) const override { return valueOf(p).isEmpty() ? -1 : 1; }
    QString itemText(const ReportParam &p) const override { return valueOf(p); }
    bool checked(const ReportParam &) const override { return true; }
    std::optional<QDate> date(const ReportParam &) const override { return std::nullopt; }
    std::optional<DateRange> dateRange(const ReportParam &) const override { return std::nullopt; }
    std::optional<DateRange> panelDateRange() const override { return std::nullopt; }
    bool businessDayOverride() const override { return false; }
};

bool isNumberish(const SqlLexer &lexer, const SqlToken &t)
{
    if (t.kind == SqlTokenKind::Number || t.kind == SqlTokenKind::Blank)
        return true;
    if (t.kind != SqlTokenKind::Symbol)
        return false;
    const QStringView s = lexer.text(t);
    return s == u"," || s == u"." || s == u"-" || s == u"+";
}

// The statement with every literal's content and every run of numbers and their signs blanked:
// what must not change when a value changes.
QStringList skeleton(const QString &sql, SqlDialect dialect)
{
    const SqlLexer lexer(sql, dialect);
    QStringList out;
    bool inNumbers = false;
    for (const SqlToken &t : lexer.tokens()) {
        if (isNumberish(lexer, t)) {
            if (!inNumbers)
                out << QStringLiteral("<numbers>");
            inNumbers = true;
            continue;
        }
        inNumbers = false;
        switch (t.kind) {
        case SqlTokenKind::String:
        case SqlTokenKind::QuotedName:
        case SqlTokenKind::BracketName:
            out << QStringLiteral("<literal %1 %2>").arg(int(t.kind)).arg(t.closed);
            break;
        case SqlTokenKind::LineComment:
        case SqlTokenKind::BlockComment:
            out << QStringLiteral("<comment %1 %2>").arg(int(t.kind)).arg(t.closed);
            break;
        default:
            out << lexer.text(t).toString();
        }
    }
    return out;
}

struct Outcome
{
    bool ran = false;
    QStringList statements;  // as the engine receives them
};

Outcome compose(const Shape &shape, int dbType, const QString &v1, const QString &v2)
{
    ReportDefinition def;
    def.found = true;
    def.sql = QString::fromUtf8(shape.sql);
    QList<ReportParam> params;
    params << ReportParam{1,
                          QStringLiteral("{1}"),
                          QStringLiteral("甲"),
                          QString::fromUtf8(shape.kind1),
                          QString(),
                          QString::fromUtf8(shape.list),
                          QString::fromUtf8(shape.cond1),
                          0};
    if (shape.kind2)
        params << ReportParam{2,
                              QStringLiteral("{2}"),
                              QStringLiteral("乙"),
                              QString::fromUtf8(shape.kind2),
                              QString(),
                              QString(),
                              QString::fromUtf8(shape.cond2),
                              1};
    Values values;
    values.typed[QStringLiteral("{1}")] = v1;
    values.typed[QStringLiteral("{2}")] = v2;
    session().SysInfo.DbType = dbType;
    QueryComposer composer(def, params, values, QString(), SqlDialect::Jet);
    const ComposedQuery composed = composer.ComposeSql();
    Outcome out;
    if (!composed.error.isEmpty())
        return out;
    if (dbType != 0) {
        out.statements << composed.sql;
        out.ran = true;
        return out;
    }
    try {
        out.statements << composed.sql;
        out.statements << db::JetDialect::translate(ConvertSqlToAcc(composed.sql));
        out.ran = true;
    } catch (const ConversionError &) {
    } catch (const db::DbError &) {
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ScopedSession scoped;
    fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.choice();
    const Shape &shape = kShapes[(choice & 0x7f) % std::size(kShapes)];
    const int dbType = choice & 0x80 ? 1 : 0;
    const QString v1 = input.text();
    const QString v2 = QString::fromUtf8(input.rest());

    const Outcome typed = compose(shape, dbType, v1, v2);
    if (!typed.ran)
        return 0;
    // The harmless value stands where each typed one did; an empty value leaves its condition
    // out, so it stays out here too.
    const QString one = QStringLiteral("1");
    const Outcome harmless = compose(shape, dbType, v1.trimmed().isEmpty() ? v1 : one,
                                     v2.trimmed().isEmpty() ? v2 : one);
    const SqlDialect dialect = dbType == 0 ? SqlDialect::Jet : SqlDialect::TransactSql;
    if (!harmless.ran || harmless.statements.size() != typed.statements.size()) {
        std::fprintf(stderr, "a typed value changed how the statement runs\n");
        std::abort();
    }
    for (qsizetype i = 0; i < typed.statements.size(); ++i) {
        if (skeleton(typed.statements[i], dialect) != skeleton(harmless.statements[i], dialect)) {
            std::fprintf(stderr,
                         "a typed value changed the statement outside its literal:\n%s\n%s\n",
                         qPrintable(typed.statements[i]), qPrintable(harmless.statements[i]));
            std::abort();
        }
    }
    return 0;
}

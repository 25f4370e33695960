/*
 * Answers what text a lookup template yields for a cell value, caching answers per template. A
 * whole number and its exact decimal text share one cache entry. A miss runs the template either
 * as a prepared statement with the value bound at each {1}, or with the value written into the
 * SQL. The answer, empty when no row comes back or a step fails, is cached. The first database
 * error is kept for the caller. Batch objects count nesting and share one read transaction among
 * their lookups until the last one ends, and clear empties the caches and forces every template to
 * be planned again.
 */
#include "LookupCache.h"

#include "services/Session.h"
#include "services/Tdm.h"
#include "services/crypto/SessionCipher.h"
#include "services/db/DbError.h"
#include "tools/ConversionError.h"
#include "tools/SqlToAccess.h"
#include "tools/SqlValuePlacement.h"

#include <cmath>

namespace tavi {

namespace {

// Lookups run on the host's connection: its engine decides how they are written.
SqlDialect dialect()
{
    // With the host connection open its own dialect is used; otherwise DbType 0 selects Jet and
    // anything else Transact-SQL.
    if (session().dm && session().dm->adoConn.isOpen())
        return session().dm->adoConn.dialect();
    return session().SysInfo.DbType == 0 ? SqlDialect::Jet : SqlDialect::TransactSql;
}

// A value kept encrypted character by character, so that conditions can search it, pads every
// character's block with NUL bytes; no text holds a NUL, so dropping them reads both forms.
QString shownPlainText(const QString &hex)
{
    return DecryptWithSessionKey(hex).remove(QChar(u'\0'));
}

// The whole-number types whose text is their decimal digits, as `Recordset::textOf` writes them.
std::optional<qint64> wholeNumberOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Only integral doubles below 1e15 in size count, e.g. 42.0 gives 42, while 42.5 and 1e16
        // go the text way.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The number whose `QString::number` is exactly this text.
std::optional<qint64> digitsOf(const QString &text)
{
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    // At most 18 digits, so toLongLong cannot overflow.
    if (text.size() == start || text.size() - start > 18)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    // Leading zeros and "-0" are refused, since QString::number never writes them: "007" stays a
    // text key, while "0" and "-5" become numbers.
    if (text[start] == u'0' && (text.size() > start + 1 || start == 1))
        return std::nullopt;
    return text.toLongLong();
}

}  // namespace

LookupCache::LookupCache() = default;
LookupCache::~LookupCache() = default;

LookupCache::Table &LookupCache::table(const QString &lookupTemplate)
{
    // A new template inserts a null pointer, which is then set to a new Table; the Tables sit
    // behind unique_ptr, so references handed out stay valid as more are added.
    Table *&found = m_tableOf[lookupTemplate];
    if (!found) {
        m_tables.push_back(std::make_unique<Table>());
        found = m_tables.back().get();
        found->m_template = lookupTemplate;
    }
    return *found;
}

void LookupCache::clear()
{
    // Tables are emptied, not removed, so references stay valid; Unknown makes the next lookup
    // plan again.
    for (const std::unique_ptr<Table> &t : m_tables) {
        t->m_byNumber.clear();
        t->m_byText.clear();
        t->m_prepared.reset();
        t->m_plan = Table::Plan::Unknown;
    }
    m_error.clear();
}

LookupCache::Batch::Batch(LookupCache &cache) : m_cache(cache)
{
    ++m_cache.m_batches;
}

LookupCache::Batch::~Batch()
{
    // When the outermost Batch ends, the shared read transaction is destroyed, and its destructor
    // rolls it back.
    if (--m_cache.m_batches == 0)
        m_cache.m_reading.reset();
}

// Each statement outside a transaction would take and drop the database's read lock itself.
void LookupCache::beginReading()
{
    // Only inside a batch, only when no read transaction is held yet, and only with a host data
    // module.
    if (m_batches == 0 || m_reading || !session().dm)
        return;
    try {
        m_reading =
            std::make_unique<db::Transaction>(session().dm->adoConn, db::TransactionKind::Read);
    } catch (const db::DbError &) {
        // Each lookup then reads on its own.
    }
}

void LookupCache::keepError(const QString &message)
{
    // Only the first message is kept until clear.
    if (m_error.isEmpty())
        m_error = message;
}

QString LookupCache::LookupFieldText(const QString &lookupTemplate, const QVariant &value)
{
    return LookupFieldText(table(lookupTemplate), value);
}

QString LookupCache::LookupFieldText(Table &table, const QVariant &value)
{
    // Whole-number variants go straight to the number cache; other values go by their text, and an
    // empty text answers empty without a query.
    if (const std::optional<qint64> number = wholeNumberOf(value))
        return numberText(table, *number);
    const QString v = db::Recordset::textOf(value);
    if (v.isEmpty())
        return QString();
    return textOf(table, v);
}

QString LookupCache::numberText(Table &table, qint64 number)
{
    const auto found = table.m_byNumber.constFind(number);
    if (found != table.m_byNumber.constEnd())
        return *found;
    // An empty answer is cached too, so a value with no match is not queried again.
    QString text = lookUp(table, QString::number(number), number);
    table.m_byNumber.insert(number, text);
    return text;
}

// Keyed by the value's text, so a number and a text reading alike are looked up once: a text
// that is a whole number's own digits shares the number's entry.
QString LookupCache::textOf(Table &table, const QString &value)
{
    // E.g. "12" shares the entry of the number 12.
    if (const std::optional<qint64> number = digitsOf(value))
        return numberText(table, *number);
    const auto found = table.m_byText.find(value);
    if (found != table.m_byText.end())
        return found->second;
    QString text = lookUp(table, value);
    table.m_byText.emplace(value, text);
    return text;
}

// The cell's value is data: it may fill a literal of the template, or stand as a number.
std::optional<QString> LookupCache::withValue(const QString &lookupTemplate, const QString &value)
{
    // Each {1} is replaced by what SqlValuePlacement gives for its position. Searching resumes in
    // the template after each placeholder, so a {1} inside the value itself is never expanded.
    const QLatin1String placeholder("{1}");
    const SqlLexer lexer(lookupTemplate, dialect());
    QString sql;
    qsizetype done = 0;
    for (qsizetype at = lookupTemplate.indexOf(placeholder); at >= 0;
         at = lookupTemplate.indexOf(placeholder, done)) {
        const std::optional<QString> placed = SqlValuePlacement::place(lexer, at, value);
        // One refused place refuses the whole statement, and the lookup answers empty.
        if (!placed)
            return std::nullopt;
        sql += QStringView(lookupTemplate).mid(done, at - done) + *placed;
        done = at + placeholder.size();
    }
    return sql + QStringView(lookupTemplate).mid(done);
}

// The statement with a marker for every place of the value, when each place is one where a
// bound value means what the written-out value means: a whole '…' literal (not a LIKE pattern,
// whose wildcards the conversion may rewrite) or a number standing alone in code.
bool LookupCache::parameterise(Table &table, QString *sql)
{
    const QString &t = table.m_template;
    const QLatin1String placeholder("{1}");
    const SqlLexer lexer(t, dialect());
    const std::vector<SqlToken> &tokens = lexer.tokens();
    // The three placeholder characters must not be joined to a neighbouring word, qualified name,
    // quoted name or literal: "id={1}" stands alone, "x{1}" and "t.{1}" do not.
    const auto standsAlone = [&t](qsizetype at) {
        const auto joins = [](QChar c) {
            return SqlLexer::isWordChar(c) || c == u'.' || c == u'\'' || c == u'"' || c == u'[';
        };
        return (at == 0 || !joins(t.at(at - 1))) && (at + 3 >= t.size() || !joins(t.at(at + 3)));
    };
    // Slots are rebuilt in the order their markers appear, matching the order of bound parameters.
    table.m_slots.clear();
    qsizetype done = 0;
    for (qsizetype at = t.indexOf(placeholder); at >= 0; at = t.indexOf(placeholder, done)) {
        const qsizetype index = lexer.tokenIndexAt(at);
        const SqlToken &token = tokens[size_t(index)];
        Table::Slot slot;
        qsizetype end = at + placeholder.size();
        if (token.kind == SqlTokenKind::String) {
            // A literal is refused when it is not closed or a word token sits right before it.
            if (!token.closed ||
                (index > 0 && tokens[size_t(index) - 1].kind == SqlTokenKind::Word))
                return false;
            // Walks back over blanks and comments to the first real token; if that is LIKE, the
            // literal is a pattern and is refused.
            for (qsizetype before = index - 1; before >= 0; --before) {
                const SqlToken &b = tokens[size_t(before)];
                if (b.kind == SqlTokenKind::Blank || b.kind == SqlTokenKind::BlockComment ||
                    b.kind == SqlTokenKind::LineComment)
                    continue;
                if (b.kind == SqlTokenKind::Word &&
                    lexer.text(b).compare(QLatin1String("like"), Qt::CaseInsensitive) == 0)
                    return false;
                break;
            }
            // The literal's inner text, with doubled quotes undone, split at each {1}; the whole
            // quoted literal becomes one marker, e.g. 'A-{1}' gives pieces "A-" and "".
            QString inner = lexer.text(token).mid(1, token.size - 2).toString();
            inner.replace(QLatin1String("''"), QLatin1String("'"));
            slot.pieces = inner.split(placeholder);
            at = token.begin;
            end = token.end();
        } else if (token.kind == SqlTokenKind::Symbol && lexer.isCode(at + 2) && standsAlone(at)) {
            slot.number = true;
        } else {
            return false;
        }
        *sql += QStringView(t).mid(done, at - done) + QLatin1Char('?');
        done = end;
        table.m_slots.push_back(std::move(slot));
    }
    *sql += QStringView(t).mid(done);
    return true;
}

void LookupCache::plan(Table &table)
{
    // WrittenOut is set first, so every early return or caught exception leaves the template on
    // the written-out path.
    table.m_plan = Table::Plan::WrittenOut;
    table.m_prepared.reset();
    // A template that is just DESDECRY is no SQL; the written-out path decrypts the value itself.
    if (!session().dm || table.m_template.toUpper() == QLatin1String("DESDECRY"))
        return;
    QString sql;
    if (!parameterise(table, &sql))
        return;
    // The marker only flags that answers need decrypting; it is removed before the statement is
    // prepared.
    table.m_decrypt = sql.contains(QLatin1String("DESDECRY:"));
    sql.remove(QLatin1String("DESDECRY:"));
    try {
        db::Connection &connection = session().dm->adoConn;
        table.m_prepared =
            connection.prepareReadOnly(dialect() == SqlDialect::Jet ? ConvertSqlToAcc(sql) : sql);
        // The engine is remembered so that lookUp can tell when the host has reconnected.
        table.m_preparedOn = &connection.engine();
        table.m_plan = Table::Plan::Prepared;
    } catch (const ConversionError &) {
        // Written out per value, each failure then says what it was.
    } catch (const db::DbError &) {
    }
}

QString LookupCache::lookUp(Table &table, const QString &value, std::optional<qint64> number)
{
    // Counts every cache miss.
    ++m_lookups;
    // A prepared plan is rebuilt when the host connection is gone, closed, or runs on a different
    // engine from the one it was prepared on.
    const bool reopened = table.m_plan == Table::Plan::Prepared &&
                          (!session().dm || !session().dm->adoConn.isOpen() ||
                           &session().dm->adoConn.engine() != table.m_preparedOn);
    if (table.m_plan == Table::Plan::Unknown || reopened)
        plan(table);
    beginReading();
    // The written-out statement loses its marks wherever they are, the value's included.
    if (table.m_plan == Table::Plan::Prepared &&
        (number || !value.contains(QLatin1String("DESDECRY"))))
        return lookUpPrepared(table, value, number);
    return lookUpWrittenOut(table.m_template, value);
}

QString LookupCache::lookUpPrepared(Table &table, const QString &value,
                                    std::optional<qint64> number)
{
    QVariantList params;
    params.reserve(table.m_slots.size());
    for (const Table::Slot &slot : table.m_slots) {
        // A literal slot gets its pieces joined around the value, e.g. pieces "A-" and "" with
        // value "7" bind "A-7".
        if (!slot.number) {
            params << slot.pieces.join(value);
            continue;
        }
        if (number) {
            params << QVariant(qlonglong(*number));
            continue;
        }
        // A number slot given text needs a plain number; otherwise the lookup answers empty
        // without querying.
        const QString digits = value.trimmed();
        if (!SqlValuePlacement::isPlainNumber(digits))
            return QString();
        bool whole = false;
        // Integer text binds as an integer; text with a point, or too large for toLongLong, binds
        // as a double.
        const qlonglong n = digits.contains(u'.') ? 0 : digits.toLongLong(&whole);
        params << (whole ? QVariant(n) : QVariant(digits.toDouble()));
    }
    try {
        // Only the first column of the first row is used; no row gives an empty answer.
        const std::optional<QVariant> first = table.m_prepared->firstValue(params);
        if (!first)
            return QString();
        const QString text = db::Recordset::textOf(*first);
        return table.m_decrypt && !text.isEmpty() ? shownPlainText(text) : text;
    } catch (const db::DbError &e) {
        // A database error is kept for the caller; any other exception just gives an empty answer.
        keepError(e.message());
    } catch (const std::exception &) {
    }
    return QString();
}

QString LookupCache::lookUpWrittenOut(const QString &lookupTemplate, const QString &value)
{
    try {
        // The bare DESDECRY template decrypts the cell value itself without a query.
        if (lookupTemplate.toUpper() == QLatin1String("DESDECRY"))
            return shownPlainText(value);
        const std::optional<QString> placed = withValue(lookupTemplate, value);
        if (!placed)
            return QString();
        QString sql = *placed;
        const bool decrypt = sql.contains(QLatin1String("DESDECRY:"));
        if (decrypt)
            sql.remove(QLatin1String("DESDECRY:"));
        if (!session().dm)
            return QString();
        // One query object is reused for every written-out lookup, closed before each new
        // statement.
        m_query.setConnection(&session().dm->adoConn);
        m_query.close();
        try {
            m_query.setSql(dialect() == SqlDialect::Jet ? ConvertSqlToAcc(sql) : sql);
            m_query.open();
        } catch (const ConversionError &e) {
            keepError(e.message());
            return QString();
        } catch (const db::DbError &e) {
            keepError(e.message());
            return QString();
        }
        // No row or no column answers empty.
        if (m_query.isEmpty() || m_query.fieldCount() == 0)
            return QString();
        m_query.first();
        const QString text = db::Recordset::textOf(m_query.value(0));
        m_query.close();
        return decrypt && !text.isEmpty() ? shownPlainText(text) : text;
    } catch (const std::exception &) {
        return QString();
    }
}

}  // namespace tavi

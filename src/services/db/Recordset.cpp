/*
 * Wraps one read result table as a cursor over rows that can be browsed, edited, inserted and
 * deleted, and writes each change back to a single base table through the connection's engine. Row
 * ids index the stored table and are never reused: `m_sorted` holds live row ids in sort order,
 * `m_order` holds the rows actually shown, and `m_pos` indexes `m_order`. Editing runs Browse →
 * Edit or Insert → `post` or `cancel`, with `m_saved` and `m_changed` holding the row as read and
 * the columns touched. Updates and deletes are guarded optimistically: `matchOf` turns the row as
 * read into a WHERE clause, and `writeOneRow` refuses unless exactly one stored row matches.
 */
#include "Recordset.h"

#include "Connection.h"
#include "DbError.h"
#include "RowFilter.h"
#include "TextCollation.h"
#include "Transaction.h"
#include "tools/DisplayFormat.h"
#include "tools/SqlQueryShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace tavi::db {

namespace {

QString unknownField(const QString &name)
{
    // Builds the message thrown whenever a field name or index is not found; numeric indexes are
    // passed as their decimal text.
    return QStringLiteral("找不到字段“%1”。").arg(name);
}

}  // namespace

Recordset::Recordset(QObject *parent) : QObject(parent) {}

Recordset::Recordset(Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{}

Recordset::~Recordset() = default;

void Recordset::open()
{
    // Only the constructor that takes a connection sets `m_connection`, so a recordset made with
    // just a parent can only be filled through `open(table)`.
    if (!m_connection)
        throw DbError(QStringLiteral("查询没有连接到数据库。"));
    std::unique_ptr<ResultTable> table = m_connection->queryReadOnly(m_sql);
    open(std::move(table));
}

// Takes ownership of `table` and drops every earlier view, sort, filter, edit and base-column
// mapping, so nothing from a previous result can point into the new rows.
void Recordset::open(std::unique_ptr<ResultTable> table)
{
    m_table = std::move(table);
    m_calculated.clear();
    m_calculatedInfo.clear();
    // One deleted flag per stored row id; rows are only ever marked, never erased from the table.
    m_deleted.assign(size_t(m_table->rowCount()), false);
    m_sortText.clear();
    m_sortKeys.clear();
    m_sortKey = {};
    m_filterText.clear();
    m_filter.reset();
    m_editRow = -1;
    m_saved.clear();
    m_changed.clear();
    // The base-table mapping depends on the result's columns, so it is resolved again before the
    // next write.
    m_baseResolved = false;
    m_state = State::Browse;
    rebuildOrder();
    // Position 0 is set even for an empty result.
    m_pos = 0;
    Q_EMIT reset();
    emitCurrent();
}

void Recordset::appendRows(const ResultTable &rows)
{
    // Appended rows go straight onto the end of both views, which is only right while no sort key
    // or filter would place them elsewhere, and never while an edit is pending.
    if (m_state != State::Browse || !m_sortKeys.empty() || m_filter || rows.rowCount() == 0)
        return;
    const int first = int(m_order.size());
    Q_EMIT rowsAboutToBeAppended(first, first + rows.rowCount() - 1);
    const int stored = m_table->rowCount();
    m_table->appendRows(rows);
    m_deleted.resize(size_t(m_table->rowCount()), false);
    for (int r = stored; r < m_table->rowCount(); ++r) {
        m_sorted.push_back(r);
        m_order.push_back(r);
    }
    Q_EMIT rowsAppended();
    // When the view was empty before the append, position 0 now names a real row, so listeners are
    // told about the current record.
    if (first == 0)
        emitCurrent();
}

void Recordset::close()
{
    // Calling close twice does nothing and emits no second `reset`.
    if (m_state == State::Closed)
        return;
    m_table.reset();
    m_calculated.clear();
    m_calculatedInfo.clear();
    m_sorted.clear();
    m_order.clear();
    m_deleted.clear();
    m_filter.reset();
    m_filterText.clear();
    m_sortText.clear();
    m_sortKeys.clear();
    m_sortKey = {};
    m_pos = -1;
    m_editRow = -1;
    m_state = State::Closed;
    Q_EMIT reset();
}

int Recordset::fieldCount() const
{
    // Calculated fields are numbered after the table's columns: with 5 columns and 2 calculated
    // fields, the indexes are 0–4 and 5–6.
    return m_table ? m_table->columnCount() + int(m_calculatedInfo.size()) : 0;
}

const ColumnInfo &Recordset::field(int index) const
{
    if (!m_table || index < 0 || index >= fieldCount())
        throw DbError(unknownField(QString::number(index)));
    if (index < m_table->columnCount())
        return m_table->info(index);
    return m_calculatedInfo[size_t(index - m_table->columnCount())];
}

int Recordset::fieldIndex(const QString &name) const
{
    if (!m_table)
        return -1;
    // A table column wins over a calculated field of the same name, since the table is searched
    // first.
    const int i = m_table->indexOf(name);
    if (i >= 0)
        return i;
    for (size_t k = 0; k < m_calculatedInfo.size(); ++k) {
        if (m_calculatedInfo[k].name.compare(name, Qt::CaseInsensitive) == 0)
            return m_table->columnCount() + int(k);
    }
    return -1;
}

QStringList Recordset::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        names << field(i).name;
    return names;
}

void Recordset::emitCurrent()
{
    Q_EMIT currentChanged(position());
}

void Recordset::first()
{
    m_pos = 0;
    emitCurrent();
}

void Recordset::next()
{
    // `next` stops at one past the last shown row, and `prior` stops at -1, so both ends of the
    // view are reachable positions but the cursor never goes past them.
    if (m_pos < int(m_order.size()))
        ++m_pos;
    emitCurrent();
}

void Recordset::prior()
{
    if (m_pos >= 0)
        --m_pos;
    emitCurrent();
}

void Recordset::last()
{
    // On an empty view this sets -1.
    m_pos = int(m_order.size()) - 1;
    emitCurrent();
}

bool Recordset::setPosition(int index)
{
    // Unlike `next` and `prior`, an index outside the shown rows is refused and the position is
    // left unchanged.
    if (index < 0 || index >= int(m_order.size()))
        return false;
    m_pos = index;
    emitCurrent();
    return true;
}

int Recordset::bookmark() const
{
    // A bookmark is the stored row id, not the view index, so it survives re-sorting; at either
    // end it is -1.
    return eof() || bof() ? -1 : m_order[size_t(m_pos)];
}

bool Recordset::gotoBookmark(int bookmark)
{
    // A row that has been deleted, or is not in the shown view, cannot be found, so the call
    // returns false.
    const int index = indexOfRow(bookmark);
    if (index < 0)
        return false;
    m_pos = index;
    emitCurrent();
    return true;
}

int Recordset::indexOfRow(int rowId) const
{
    // A linear search over the shown rows, so its cost grows with the view size.
    const auto it = std::find(m_order.begin(), m_order.end(), rowId);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

void Recordset::requireCurrent() const
{
    if (m_state == State::Closed)
        throw DbError(QStringLiteral("记录集已关闭。"));
    if (eof() || bof())
        throw DbError(QStringLiteral("没有当前记录。"));
}

int Recordset::currentRowId() const
{
    requireCurrent();
    return m_order[size_t(m_pos)];
}

QVariant Recordset::storedValue(int rowId, int column) const
{
    if (column < m_table->columnCount())
        return m_table->column(column).value(rowId);
    const Calculated &c = m_calculated[size_t(column - m_table->columnCount())];
    // A calculated field with no getter reads as false.
    return c.getter ? QVariant(c.getter(*this, rowId)) : QVariant(false);
}

QVariant Recordset::value(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DbError(unknownField(name));
    return value(column);
}

QVariant Recordset::value(int column) const
{
    const int rowId = currentRowId();
    if (column < 0 || column >= fieldCount())
        throw DbError(unknownField(QString::number(column)));
    return storedValue(rowId, column);
}

QVariant Recordset::valueAt(int index, int column) const
{
    if (!m_table || index < 0 || index >= int(m_order.size()) || column < 0 ||
        column >= fieldCount())
        return QVariant();
    return storedValue(m_order[size_t(index)], column);
}

QString Recordset::textOf(const QVariant &v)
{
    return DisplayFormat::plain(v);
}

QString Recordset::asString(const QString &name) const
{
    return textOf(value(name));
}

qint64 Recordset::asInteger(const QString &name) const
{
    const QVariant v = value(name);
    // Null or missing values convert to 0 rather than throwing.
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Double:
        // `llround` rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::llround(v.toDouble());
    case QMetaType::Bool:
        // True converts to -1 and false to 0, as `asFloat` also does.
        return v.toBool() ? -1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        // Text is tried as a whole integer first and then as a number that is rounded: " 42 "
        // gives 42, "3.7" gives 4 and "abc" gives 0.
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::llround(d) : 0;
    }
    default:
        return v.toLongLong();
    }
}

double Recordset::asFloat(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    bool ok = false;
    const double d = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                             : v.toDouble(&ok);
    return ok ? d : 0;
}

bool Recordset::asBool(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("是"))
            return true;
        // Any other text counts as true only when it parses as a nonzero number; text that does
        // not parse ("abc") gives 0 and so false.
        return t.toDouble() != 0;
    }
    // The bool check is there because a value that does not convert to a number reads as 0 and
    // would otherwise count as false.
    return v.toDouble() != 0 || (v.metaType().id() == QMetaType::Bool && v.toBool());
}

QDateTime Recordset::asDateTime(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QString) {
        qint64 packed = 0;
        // Date text goes through the column parser's packed form, so text that parser rejects
        // gives a null date time rather than a guess.
        if (ColumnData::parseDateTimeText(v.toString().trimmed().toStdString(), &packed))
            return ColumnData::unpackDateTime(packed);
        return QDateTime();
    }
    return v.toDateTime();
}

int Recordset::addCalculatedField(const QString &name, CalcGetter getter, CalcSetter setter)
{
    if (!m_table)
        throw DbError(QStringLiteral("记录集已关闭。"));
    ColumnInfo info;
    info.name = name;
    // Calculated fields are always boolean; `setCalculatedAt` passes the setter a bool, and
    // `storedValue` falls back to false when there is no getter.
    info.kind = FieldKind::Boolean;
    info.calculated = true;
    m_calculatedInfo.push_back(info);
    m_calculated.push_back({std::move(getter), std::move(setter)});
    Q_EMIT reset();
    // The new field is the last one, so its index is the current field count minus one.
    return fieldCount() - 1;
}

QString Recordset::statementTable() const
{
    // Without an open connection, the table name is read from the SQL as the Jet dialect.
    return sqlFromTable(
        m_sql, m_connection && m_connection->isOpen() ? m_connection->dialect() : SqlDialect::Jet);
}

QString Recordset::baseTable() const
{
    if (!m_table)
        return QString();
    // When every column that reports a base table names the same one, that name is used. Mixed
    // names, or none at all, fall back to the table taken from the statement text.
    QString fromColumns;
    for (int i = 0; i < m_table->columnCount(); ++i) {
        const QString &t = m_table->info(i).baseTable;
        if (t.isEmpty())
            continue;
        if (fromColumns.isEmpty())
            fromColumns = t;
        else if (fromColumns.compare(t, Qt::CaseInsensitive) != 0)
            return statementTable();
    }
    return fromColumns.isEmpty() ? statementTable() : fromColumns;
}

void Recordset::resolveBaseColumns()
{
    if (m_baseResolved)
        return;
    if (!m_connection)
        throw DbError(QStringLiteral("查询没有连接到数据库，不能保存。"));
    m_baseTable = baseTable();
    if (m_baseTable.isEmpty())
        throw DbError(QStringLiteral("无法确定要更新的表。"));
    // A query that can return no rows, used only to learn the real column names and their
    // auto-increment flags.
    const std::unique_ptr<ResultTable> probe = m_connection->engine().query(
        QStringLiteral("select * from %1 where 1=0").arg(Engine::quoteIdentifier(m_baseTable)));

    m_baseColumn.assign(size_t(m_table->columnCount()), QString());
    m_keyColumn = -1;
    m_autoColumn = -1;
    for (int i = 0; i < m_table->columnCount(); ++i) {
        const ColumnInfo &info = m_table->info(i);
        // Columns that report no base table are still tried by name against the base table;
        // columns from another table are skipped.
        const bool sameTable = info.baseTable.isEmpty() ||
                               info.baseTable.compare(m_baseTable, Qt::CaseInsensitive) == 0;
        if (!sameTable)
            continue;
        const QString wanted = info.baseColumn.isEmpty() ? info.name : info.baseColumn;
        const int p = probe->indexOf(wanted);
        if (p < 0)
            continue;
        // A later column of the same name (select *, x.id) must not take the key's place.
        bool taken = false;
        for (int j = 0; j < i; ++j)
            taken = taken ||
                    m_baseColumn[size_t(j)].compare(probe->info(p).name, Qt::CaseInsensitive) == 0;
        if (taken)
            continue;
        m_baseColumn[size_t(i)] = probe->info(p).name;
        // Only a base column named `id` (in any case) becomes the key that `matchOf`, `storedRow`
        // and `rereadWritten` depend on; without one, updates match on every column and rows
        // cannot be re-read.
        if (probe->info(p).name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            m_keyColumn = i;
        if (probe->info(p).autoIncrement || info.autoIncrement)
            m_autoColumn = i;
    }
    m_baseResolved = true;
}

void Recordset::append()
{
    if (!m_table)
        throw DbError(QStringLiteral("记录集已关闭。"));
    // A pending edit or insert is posted first; if that throws, no new row is added.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    Q_EMIT rowAboutToBeInserted(int(m_order.size()));
    const int rowId = m_table->appendEmptyRow();
    m_deleted.push_back(false);
    m_sorted.push_back(rowId);
    m_order.push_back(rowId);
    m_editRow = rowId;
    // Only columns set after this point are flagged; an insert still writes every mapped non-null
    // column, but the flags decide whether the row moves in the sort.
    m_changed.assign(size_t(m_table->columnCount()), false);
    m_saved.clear();
    m_state = State::Insert;
    // The new row is always placed at the end of the view until `post` re-sorts it.
    m_pos = int(m_order.size()) - 1;
    Q_EMIT rowInserted(m_pos);
    emitCurrent();
}

QVariantList Recordset::originalValuesOf(int rowId) const
{
    QVariantList values;
    for (int i = 0; i < m_table->columnCount(); ++i)
        values << m_table->column(i).value(rowId);
    return values;
}

void Recordset::edit()
{
    // An edit already in progress keeps its saved originals; calling `edit` again must not replace
    // them with the already changed values.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    const int rowId = currentRowId();
    m_editRow = rowId;
    // These originals are both what `cancel` restores and what `post` uses to find the stored row.
    m_saved = originalValuesOf(rowId);
    m_changed.assign(size_t(m_table->columnCount()), false);
    m_state = State::Edit;
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DbError(unknownField(name));
    setValue(column, value);
}

void Recordset::setValue(int column, const QVariant &value)
{
    const int rowId = currentRowId();
    if (column < 0 || column >= fieldCount())
        throw DbError(unknownField(QString::number(column)));
    if (column >= m_table->columnCount()) {
        // Calculated fields bypass the edit state entirely: their setter applies at once and
        // nothing is posted.
        setCalculatedAt(m_pos, column, value.toBool());
        return;
    }
    // Setting a value while browsing starts an edit on its own, so the originals are saved before
    // the first change.
    if (m_state == State::Browse)
        edit();
    m_table->column(column).setValue(rowId, value);
    m_changed[size_t(column)] = true;
    Q_EMIT rowChanged(m_pos);
}

void Recordset::setCalculatedAt(int index, int column, bool value)
{
    if (index < 0 || index >= recordCount())
        throw DbError(QStringLiteral("没有第 %1 行。").arg(index + 1));
    if (!m_table || column < m_table->columnCount() || column >= fieldCount())
        throw DbError(unknownField(QString::number(column)));
    const Calculated &c = m_calculated[size_t(column - m_table->columnCount())];
    if (!c.setter)
        throw DbError(QStringLiteral("字段“%1”不能修改。").arg(field(column).name));
    c.setter(*this, rowIdAt(index), value);
    Q_EMIT rowChanged(index);
}

QVariant Recordset::storedParam(const QVariant &value) const
{
    if (value.metaType().id() == QMetaType::Bool)
        return QVariant(value.toBool() ? m_connection->engine().trueValue() : 0);
    return value;
}

void Recordset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // This can throw before anything is written, leaving the edit pending.
    resolveBaseColumns();
    Engine &engine = m_connection->engine();
    const int rowId = m_editRow;

    if (m_state == State::Insert) {
        QStringList columns;
        QVariantList values;
        for (int i = 0; i < m_table->columnCount(); ++i) {
            // Null and unmapped columns are left out, so the database fills in its defaults for
            // them.
            if (m_baseColumn[size_t(i)].isEmpty() || m_table->column(i).isNull(rowId))
                continue;
            if (i == m_autoColumn)
                continue;
            columns << m_baseColumn[size_t(i)];
            values << storedParam(m_table->column(i).value(rowId));
        }
        int autoColumn = m_autoColumn;
        // With no auto-increment column but an empty `id`, the key column is named to `insertRow`
        // so the new key can be written back into the row.
        if (autoColumn < 0 && m_keyColumn >= 0 && m_table->column(m_keyColumn).isNull(rowId))
            autoColumn = m_keyColumn;
        const QVariant newId =
            engine.insertRow(m_baseTable, columns, values,
                             autoColumn >= 0 ? m_baseColumn[size_t(autoColumn)] : QString());
        if (autoColumn >= 0 && newId.isValid())
            m_table->column(autoColumn).setValue(rowId, newId);
        rereadWritten(rowId);
    } else {
        QStringList sets;
        QVariantList params;
        for (int i = 0; i < m_table->columnCount(); ++i) {
            // An update sends only the columns changed during this edit; an edit with no mapped
            // changes writes nothing.
            if (!m_changed[size_t(i)] || m_baseColumn[size_t(i)].isEmpty())
                continue;
            sets << Engine::quoteIdentifier(m_baseColumn[size_t(i)]) + QStringLiteral("=?");
            params << storedParam(m_table->column(i).value(rowId));
        }
        if (!sets.isEmpty()) {
            writeOneRow(
                QStringLiteral("UPDATE %1 SET %2")
                    .arg(Engine::quoteIdentifier(m_baseTable), sets.join(QStringLiteral(", "))),
                params, m_saved, false);
            rereadWritten(rowId);
        }
    }
    bool movesInSort = m_state == State::Insert;
    for (const auto &[column, descending] : m_sortKeys)
        movesInSort = movesInSort || (column < m_table->columnCount() && m_changed[size_t(column)]);
    // The state changes only after a successful write; when a write throws, the edit and its
    // originals remain for a retry or a `cancel`.
    m_state = State::Browse;
    m_editRow = -1;
    m_saved.clear();
    Q_EMIT rowChanged(indexOfRow(rowId));
    if (movesInSort && !m_sortKeys.empty())
        placeInSort(rowId);
}

// The rows shown stay the same (a filter is not applied afresh); only their order follows.
void Recordset::placeInSort(int rowId)
{
    Q_EMIT orderAboutToChange();
    // Records which rows were shown before the re-sort, so that a filtered view keeps exactly
    // those rows.
    std::vector<bool> shown(m_deleted.size(), false);
    for (int r : m_order)
        shown[size_t(r)] = true;
    rebuildOrder();
    // After `rebuildOrder`, a filtered view is rebuilt from `m_sorted` in its new order, keeping
    // only the rows shown before.
    if (m_filter) {
        m_order.clear();
        for (int r : m_sorted) {
            if (shown[size_t(r)])
                m_order.push_back(r);
        }
    }
    const int index = indexOfRow(rowId);
    // The cursor follows the posted row to its new index.
    if (index >= 0)
        m_pos = index;
    Q_EMIT orderChanged();
    emitCurrent();
}

std::vector<int> Recordset::baseColumns() const
{
    std::vector<int> columns;
    for (int i = 0; i < m_table->columnCount(); ++i) {
        if (!m_baseColumn[size_t(i)].isEmpty())
            columns.push_back(i);
    }
    return columns;
}

std::unique_ptr<ResultTable> Recordset::storedRow(const QVariant &key,
                                                  const std::vector<int> &columns) const
{
    QStringList names;
    for (int i : columns)
        names << Engine::quoteIdentifier(m_baseColumn[size_t(i)]);
    // Selects the listed columns by key, so the p-th result column holds `columns[p]`; this
    // depends on `m_keyColumn` having been resolved.
    return m_connection->engine().query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
            .arg(names.join(QStringLiteral(", ")), Engine::quoteIdentifier(m_baseTable),
                 Engine::quoteIdentifier(m_baseColumn[size_t(m_keyColumn)])),
        {key});
}

bool Recordset::sameValue(const QVariant &a, const QVariant &b, FieldKind kind)
{
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    // Two nulls are equal; a null and a value are not.
    if (nullA || nullB)
        return nullA == nullB;
    if (kind == FieldKind::Boolean)
        return (a.toDouble() != 0 || a.toBool()) == (b.toDouble() != 0 || b.toBool());
    if (isNumericKind(kind) && kind != FieldKind::Integer) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // Non-integer numbers may differ by a relative 1e-12 plus 1e-9: for 1000.0 the allowed gap
        // is 2e-9. Integers compare exactly.
        return std::abs(x - y) <= 1e-9 + std::abs(x) * 1e-12;
    }
    return a == b;
}

Recordset::RowMatch Recordset::matchOf(const QVariantList &read) const
{
    RowMatch match;
    // The key clause goes first when it is present; `writeOneRow` relies on that when it retries
    // with `match.where.first()`.
    match.keyed = m_keyColumn >= 0 && read[m_keyColumn].isValid() && !read[m_keyColumn].isNull();
    if (match.keyed) {
        match.where << Engine::quoteIdentifier(m_baseColumn[size_t(m_keyColumn)]) +
                           QStringLiteral("=?");
        match.params << read[m_keyColumn];
    }
    for (int i : baseColumns()) {
        // A non-null row-version column is enough evidence on its own: the match becomes the key
        // plus the version, and no other column is compared.
        if (m_table->info(i).rowVersion && read[i].isValid() && !read[i].isNull()) {
            match.where << Engine::quoteIdentifier(m_baseColumn[size_t(i)]) + QStringLiteral("=?");
            match.params << read[i];
            match.unchecked.clear();
            return match;
        }
    }
    for (int i : baseColumns()) {
        if (match.keyed && i == m_keyColumn)
            continue;
        const QString column = Engine::quoteIdentifier(m_baseColumn[size_t(i)]);
        const QVariant &v = read[i];
        if (!v.isValid() || v.isNull()) {
            // A null value must be matched with IS NULL, because `= NULL` never matches.
            match.where << column + QStringLiteral(" IS NULL");
            continue;
        }
        const FieldKind kind = m_table->info(i).kind;
        // Long texts and binary values do not compare in a statement on every server; they are
        // compared on the client.
        if (kind == FieldKind::LongText || v.metaType().id() == QMetaType::QByteArray) {
            // Without a key these columns are not compared at all, since the stored row could not
            // be fetched to check them.
            if (match.keyed)
                match.unchecked.push_back(i);
        } else if (kind == FieldKind::Boolean) {
            // Booleans are matched as zero or nonzero, so any nonzero value the server stores
            // counts as true.
            match.where << column + (sameValue(v, true, kind) ? QStringLiteral(" <> 0")
                                                              : QStringLiteral(" = 0"));
        } else if (isNumericKind(kind) && kind != FieldKind::Integer) {
            // A float read back through a driver may differ from the stored one in its last bit.
            const double d = v.toDouble();
            const double slack = 1e-9 + std::abs(d) * 1e-12;
            match.where << column + QStringLiteral(" BETWEEN ? AND ?");
            // For a stored 1000.0 this gives BETWEEN 1000.0-2e-9 AND 1000.0+2e-9.
            match.params << d - slack << d + slack;
        } else {
            match.where << column + QStringLiteral("=?");
            match.params << storedParam(v);
        }
    }
    return match;
}

void Recordset::checkStoredRow(const QVariantList &read, const std::vector<int> &columns,
                               bool deleting) const
{
    const std::unique_ptr<ResultTable> stored = storedRow(read[m_keyColumn], columns);
    // An empty result means the key no longer exists; a differing value means the row was changed
    // by someone else.
    if (stored->rowCount() == 0)
        throw RowConflictError(deleting
                                   ? QStringLiteral("这条记录已被其他用户删除。")
                                   : QStringLiteral("这条记录已被其他用户删除，您的修改没有保存。"),
                               true);
    for (size_t p = 0; p < columns.size(); ++p) {
        const int i = columns[p];
        if (!sameValue(stored->column(int(p)).value(0), read[i], m_table->info(i).kind))
            throw RowConflictError(
                deleting
                    ? QStringLiteral("这条记录在您读取之后已被其他用户修改，没有删除。")
                    : QStringLiteral("这条记录在您读取之后已被其他用户修改，您的修改没有保存。"),
                false);
    }
}

void Recordset::writeOneRow(const QString &head, const QVariantList &headParams,
                            const QVariantList &read, bool deleting)
{
    Engine &engine = m_connection->engine();
    const RowMatch match = matchOf(read);
    if (match.where.isEmpty())
        throw DbError(deleting ? QStringLiteral("无法确定要删除的行。")
                               : QStringLiteral("无法确定要修改的行。"));
    // Undone as a whole unless exactly this one row was written.
    Transaction transaction(*m_connection);
    // The client-side comparisons run inside the same transaction as the write.
    if (!match.unchecked.empty())
        checkStoredRow(read, match.unchecked, deleting);
    qint64 rows =
        engine.execute(head + QStringLiteral(" WHERE ") + match.where.join(QStringLiteral(" AND ")),
                       headParams + match.params);
    if (rows == 0 && match.keyed) {
        // The statement compares values as the database spells them; another program may have
        // spelt an equal value otherwise (a date without its time). Only a real change refuses.
        checkStoredRow(read, baseColumns(), deleting);
        // After every base column has passed the client comparison, the write is retried by key
        // alone.
        rows = engine.execute(head + QStringLiteral(" WHERE ") + match.where.first(),
                              headParams + QVariantList{match.params.first()});
    }
    if (rows == 0)
        throw RowConflictError(
            QStringLiteral("找不到这条记录：它在您读取之后已被其他用户修改或删除，"
                           "什么也没有改变。"),
            false);
    // More than one matched row throws before `commit`, so the write is not committed.
    if (rows > 1)
        throw DbError(
            QStringLiteral("表“%1”中有 %2 条记录与这条记录完全相同，无法区分要%3的是哪一条，"
                           "什么也没有改变。")
                .arg(m_baseTable)
                .arg(rows)
                .arg(deleting ? QStringLiteral("删除") : QStringLiteral("修改")));
    transaction.commit();
}

void Recordset::rereadWritten(int rowId)
{
    // Rows without a key cannot be fetched, so they keep exactly what was written.
    if (m_keyColumn < 0 || m_table->column(m_keyColumn).isNull(rowId))
        return;
    // What the database made of the row (defaults, triggers, a new row version) is what the next
    // write compares with.
    const std::vector<int> columns = baseColumns();
    try {
        const std::unique_ptr<ResultTable> stored =
            storedRow(m_table->column(m_keyColumn).value(rowId), columns);
        // Anything other than exactly one stored row leaves the local values as they are.
        if (stored->rowCount() != 1)
            return;
        for (size_t p = 0; p < columns.size(); ++p)
            m_table->column(columns[p]).setValue(rowId, stored->column(int(p)).value(0));
    } catch (const DbError &) {
        // The write is done; the row keeps what was written, and a later write that finds it
        // changed says so.
    }
}

bool Recordset::refreshRow()
{
    const int rowId = currentRowId();
    // A row that has not been posted yet has nothing stored to re-read.
    if (m_state == State::Insert)
        return false;
    resolveBaseColumns();
    if (m_keyColumn < 0 || m_table->column(m_keyColumn).isNull(rowId))
        throw DbError(
            QStringLiteral("表“%1”没有 id 字段，无法重新读取这条记录。").arg(m_baseTable));
    // Any pending edit is dropped before the values are overwritten from the database.
    cancel();
    const std::vector<int> columns = baseColumns();
    const std::unique_ptr<ResultTable> stored =
        storedRow(m_table->column(m_keyColumn).value(rowId), columns);
    // A row that has vanished from the database is marked deleted locally and removed from the
    // view.
    if (stored->rowCount() == 0) {
        m_deleted[size_t(rowId)] = true;
        removeRowFromViews(rowId);
        return false;
    }
    for (size_t p = 0; p < columns.size(); ++p)
        m_table->column(columns[p]).setValue(rowId, stored->column(int(p)).value(0));
    Q_EMIT rowChanged(indexOfRow(rowId));
    return true;
}

void Recordset::cancel()
{
    if (m_state == State::Insert) {
        const int rowId = m_editRow;
        m_state = State::Browse;
        m_editRow = -1;
        // An unsaved new row is marked deleted and dropped from the views; nothing is sent to the
        // database.
        m_deleted[size_t(rowId)] = true;
        removeRowFromViews(rowId);
        return;
    }
    if (m_state == State::Edit) {
        const int rowId = m_editRow;
        for (int i = 0; i < m_table->columnCount(); ++i) {
            // Only the columns flagged as changed are restored from the saved originals.
            if (m_changed[size_t(i)])
                m_table->column(i).setValue(rowId, m_saved[i]);
        }
        m_state = State::Browse;
        m_editRow = -1;
        m_saved.clear();
        Q_EMIT rowChanged(indexOfRow(rowId));
    }
}

void Recordset::removeRowFromViews(int rowId)
{
    const int index = indexOfRow(rowId);
    if (index >= 0)
        Q_EMIT rowAboutToBeRemoved(index);
    // The row leaves `m_sorted` even when a filter hides it from the shown view.
    m_sorted.erase(std::remove(m_sorted.begin(), m_sorted.end(), rowId), m_sorted.end());
    if (index >= 0) {
        m_order.erase(m_order.begin() + index);
        Q_EMIT rowRemoved(index);
    }
    // The cursor is clamped onto the remaining rows; when the view becomes empty it ends at -1.
    if (m_pos >= int(m_order.size()))
        m_pos = int(m_order.size()) - 1;
    if (m_pos < 0 && !m_order.empty())
        m_pos = 0;
    emitCurrent();
}

void Recordset::deleteRow()
{
    if (m_state == State::Insert) {
        // Deleting an unposted new row only discards it locally.
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    const int rowId = currentRowId();
    resolveBaseColumns();
    writeOneRow(QStringLiteral("DELETE FROM %1").arg(Engine::quoteIdentifier(m_baseTable)), {},
                originalValuesOf(rowId), true);
    // The row is removed locally only after the database delete succeeds.
    m_deleted[size_t(rowId)] = true;
    removeRowFromViews(rowId);
}

}  // namespace tavi::db

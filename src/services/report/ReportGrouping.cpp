/*
 * Splits the grid model's rows into groups of equal value of one result field, orders the groups,
 * and keeps per-group subtotals and fold state. The constructor hooks the model's reset, layout,
 * row, column-move and data signals so that each change emits aboutToChange, then refresh rebuilds
 * and emits changed; setGroupField follows the same order when the field changes. rebuild first
 * buckets rows by stored value through a hash chosen by the column's storage kind, then keys one
 * row per bucket with keyOfRow, stable-sorts the buckets and merges buckets of equal key into
 * groups. Subtotals are computed on first request and dropped by every rebuild, while folds are
 * held by key and outlive rebuilds.
 */
#include "ReportGrouping.h"

#include "ReportGridModel.h"
#include "services/db/Recordset.h"
#include "services/db/TextCollation.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace tavi {

namespace {

// Header text of the group whose key has kind 0, that is NULL or blank values.
const QString kBlank = QStringLiteral("（空）");

// Three-way result built from operator< alone: -1, 0 or 1.
int compareNumbers(auto a, auto b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// Kinds order first, so NULL keys precede numbers and numbers precede texts.
bool ReportGrouping::Key::operator<(const Key &other) const
{
    if (kind != other.kind)
        return kind < other.kind;
    if (kind == 1) {
        // Two whole numbers compare exactly as integers; a mix compares as doubles, so whole 3 and
        // double 3.0 are equal and end up in one group.
        if (whole && other.whole)
            return integer < other.integer;
        const double a = whole ? double(integer) : number;
        const double b = other.whole ? double(other.integer) : other.number;
        return compareNumbers(a, b) < 0;
    }
    // Two kind-0 keys are never less than each other, so all NULL keys form one group; texts
    // compare by their collation keys.
    return kind == 2 && text < other.text;
}

ReportGrouping::ReportGrouping(const ReportGridModel *model, QObject *parent)
    : QObject(parent), m_model(model)
{
    // Views are warned only while grouping is active or a field is set, so an idle grouping emits
    // nothing.
    const auto before = [this] {
        if (isGrouped() || !m_field.isEmpty())
            Q_EMIT aboutToChange();
    };
    // A set field the current result lacks still rebuilds here, so a new run that brings the field
    // starts grouping.
    const auto after = [this] {
        if (isGrouped() || !m_field.isEmpty())
            refresh();
    };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, before);
    connect(model, &QAbstractItemModel::modelReset, this, after);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, before);
    connect(model, &QAbstractItemModel::layoutChanged, this, after);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, before);
    connect(model, &QAbstractItemModel::rowsInserted, this, after);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, before);
    connect(model, &QAbstractItemModel::rowsRemoved, this, after);
    connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, before);
    connect(model, &QAbstractItemModel::columnsMoved, this, after);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // A tick changes no value a group or subtotal reads.
                if (roles == QList<int>{Qt::CheckStateRole} || !isGrouped())
                    return;
                // Unlike the other signals, a value change rebuilds only while grouped, not for a
                // field that is set but absent.
                Q_EMIT aboutToChange();
                refresh();
            });
}

void ReportGrouping::setGroupField(const QString &field)
{
    // The comparison is case-sensitive, so the same field in other letter case rebuilds and drops
    // the folds.
    if (field == m_field)
        return;
    Q_EMIT aboutToChange();
    m_field = field;
    // Fold keys belong to the old field's values and would mean nothing for the new one.
    m_folded.clear();
    refresh();
}

void ReportGrouping::refresh()
{
    rebuild();
    Q_EMIT changed();
}

ReportGrouping::Key ReportGrouping::keyOfRow(int row) const
{
    Key key;
    const db::Recordset *rs = m_model->recordset();
    // Lookup cells are read through the model's display text, which resolves the stored id to its
    // name.
    if (m_column >= 0 && m_model->column(m_column).lookup) {
        // A lookup column groups by the name it shows, not the stored id.
        const QString shown = m_model->data(m_model->index(row, m_column)).toString();
        // Trimming makes values differing only by outer spaces one group; a shown text that trims
        // to empty joins the NULL group.
        key.text = db::TextCollation::key(shown.trimmed().toStdString());
        key.kind = key.text.empty() ? 0 : 2;
        return key;
    }
    const QVariant v = rs->valueAt(row, m_fieldIndex);
    if (!v.isValid() || v.isNull())
        return key;
    // Integer and bool types become whole keys so they compare exactly, with no loss in a double.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        key.kind = 1;
        key.whole = true;
        key.integer = v.toLongLong();
        return key;
    case QMetaType::Double:
    case QMetaType::Float:
        key.kind = 1;
        key.number = v.toDouble();
        return key;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        key.kind = 1;
        key.whole = true;
        // Dates are packed into an integer so they order and group like numbers.
        key.integer = db::ColumnData::packDateTime(v.toDateTime());
        return key;
    default:
        break;
    }
    // Any other type groups by its text; whitespace-only text has an empty key and joins the NULL
    // group shown as "（空）".
    key.text = db::TextCollation::key(db::Recordset::textOf(v).trimmed().toStdString());
    key.kind = key.text.empty() ? 0 : 2;
    return key;
}

void ReportGrouping::rebuild()
{
    // Everything is reset first, m_fieldIndex included, so every early return below leaves
    // isGrouped() false and no stale groups.
    m_groups.clear();
    m_groupOfRow.clear();
    m_keys.clear();
    m_subtotals.clear();
    m_fieldIndex = -1;
    m_column = -1;
    const db::Recordset *rs = m_model->recordset();
    if (m_field.isEmpty() || !rs->isOpen())
        return;
    m_fieldIndex = rs->fieldIndex(m_field);
    if (m_fieldIndex < 0)
        return;
    // The first grid column with the field, letter case ignored, other than the tick column,
    // supplies shown texts and the sort direction.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->column(c).field.compare(m_field, Qt::CaseInsensitive) == 0 &&
            !m_model->column(c).checkColumn) {
            m_column = c;
            break;
        }
    }
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;

    // First the rows go into groups of equal stored value by hashing, which costs far less than
    // a sort; only the groups are then keyed and ordered, and groups of equal key merged.
    std::vector<int> rawOfRow(static_cast<size_t>(rows));
    std::vector<int> rawFirst;
    const db::ResultTable *table = rs->table();
    // Without a stored column for the field, rows go through the Variant path below.
    const db::ColumnData *stored =
        table && m_fieldIndex < table->columnCount() ? &table->column(m_fieldIndex) : nullptr;
    // A new value gets the next bucket number and records its row as the bucket's representative;
    // a known value reuses its number.
    const auto place = [&](auto &map, auto key, int row) {
        const auto [it, added] = map.try_emplace(key, int(rawFirst.size()));
        if (added)
            rawFirst.push_back(row);
        rawOfRow[size_t(row)] = it->second;
    };
    const auto storage = stored ? stored->storage() : db::ColumnData::Storage::Variant;
    // All NULL rows share one bucket, created at the first NULL row.
    int nullRaw = -1;
    const auto placeNull = [&](int row) {
        if (nullRaw < 0) {
            nullRaw = int(rawFirst.size());
            rawFirst.push_back(row);
        }
        rawOfRow[size_t(row)] = nullRaw;
    };
    if (storage == db::ColumnData::Storage::Int || storage == db::ColumnData::Storage::DateTime ||
        storage == db::ColumnData::Storage::Double) {
        std::unordered_map<qint64, int> map;
        for (int row = 0; row < rows; ++row) {
            const int id = rs->rowIdAt(row);
            // A row id past the column's stored size is treated as NULL.
            if (id >= stored->size() || stored->isNull(id)) {
                placeNull(row);
                continue;
            }
            qint64 bits = 0;
            if (storage == db::ColumnData::Storage::Double) {
                const double d = stored->doubleAt(id) + 0.0;  // -0 and 0 are one value
                // Equal doubles share a bit pattern, so the bits serve as an exact integer hash
                // key.
                std::memcpy(&bits, &d, sizeof bits);
            } else {
                bits = stored->intAt(id);
            }
            place(map, bits, row);
        }
    } else if (storage == db::ColumnData::Storage::Text) {
        // Text buckets compare stored UTF-8 bytes exactly; values that differ only in spaces or
        // collation are merged later when their keys match.
        std::unordered_map<std::string_view, int> map;
        for (int row = 0; row < rows; ++row) {
            const int id = rs->rowIdAt(row);
            if (id >= stored->size() || stored->isNull(id))
                placeNull(row);
            else
                place(map, stored->utf8At(id), row);
        }
    } else {
        QHash<QString, int> map;
        for (int row = 0; row < rows; ++row) {
            const QVariant v = rs->valueAt(row, m_fieldIndex);
            if (!v.isValid() || v.isNull()) {
                placeNull(row);
                continue;
            }
            const QString text = db::Recordset::textOf(v);
            auto it = map.find(text);
            if (it == map.end()) {
                it = map.insert(text, int(rawFirst.size()));
                rawFirst.push_back(row);
            }
            rawOfRow[size_t(row)] = *it;
        }
    }

    // Example: an int column with rows 5, 3, 5, NULL gives buckets 0 (5), 1 (3), 2 (NULL); sorted
    // ascending the keys run NULL, 3, 5, so groupOfRaw is [2, 1, 0] and the rows map to groups [2,
    // 1, 2, 0].
    const size_t raws = rawFirst.size();
    std::vector<Key> rawKeys(raws);
    for (size_t r = 0; r < raws; ++r)
        rawKeys[r] = keyOfRow(rawFirst[r]);
    std::vector<int> order(raws);
    std::iota(order.begin(), order.end(), 0);
    // Groups follow the grid's order of their own column; NULL leads ascending, as in a sort.
    const bool descending = m_column >= 0 && m_model->sortColumn() == m_column &&
                            m_model->sortOrder() == Qt::DescendingOrder;
    // The stable sort keeps buckets of equal key in order of first appearance.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? rawKeys[size_t(b)] < rawKeys[size_t(a)]
                          : rawKeys[size_t(a)] < rawKeys[size_t(b)];
    });
    std::vector<int> groupOfRaw(raws);
    for (size_t i = 0; i < raws; ++i) {
        const Key &k = rawKeys[size_t(order[i])];
        // Keys count as equal when neither is less, so a group starts only where the key differs
        // from the previous one.
        if (m_keys.empty() || m_keys.back() < k || k < m_keys.back()) {
            m_keys.push_back(k);
            m_groups.emplace_back();
        }
        groupOfRaw[size_t(order[i])] = int(m_groups.size()) - 1;
    }
    std::vector<int> counts(m_groups.size(), 0);
    for (int &raw : rawOfRow) {
        raw = groupOfRaw[size_t(raw)];
        ++counts[size_t(raw)];
    }
    for (size_t g = 0; g < m_groups.size(); ++g)
        m_groups[g].rows.reserve(size_t(counts[g]));
    // Rows are pushed in increasing grid row order, which keeps each group's rows in grid order.
    for (int row = 0; row < rows; ++row)
        m_groups[size_t(rawOfRow[size_t(row)])].rows.push_back(row);
    // The per-row bucket numbers, now rewritten to group numbers, become the row-to-group table.
    m_groupOfRow = std::move(rawOfRow);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        Group &group = m_groups[g];
        const int first = group.rows.front();
        // The group's value and text come from its first row; with a group column the text is what
        // the grid shows, lookup names included.
        group.value = rs->valueAt(first, m_fieldIndex);
        if (m_keys[g].kind == 0)
            group.text = kBlank;
        else if (m_column >= 0)
            group.text = m_model->data(m_model->index(first, m_column)).toString();
        else
            group.text = db::Recordset::textOf(group.value);
    }
    // One empty slot per group; an empty slot means subtotals not yet computed.
    m_subtotals.resize(m_groups.size());
}

QVariant ReportGrouping::subtotal(int group, int column) const
{
    if (group < 0 || group >= groupCount() || column < 0 || column >= m_model->columnCount())
        return QVariant();
    std::vector<QVariant> &cached = m_subtotals[size_t(group)];
    // The first request for a group computes every column at once through the model's totalOf over
    // the group's rows.
    if (cached.empty()) {
        cached.resize(size_t(m_model->columnCount()));
        for (int c = 0; c < m_model->columnCount(); ++c)
            cached[size_t(c)] = m_model->totalOf(c, m_groups[size_t(group)].rows);
    }
    return cached[size_t(column)];
}

QString ReportGrouping::subtotalText(int group, int column) const
{
    return m_model->totalText(column, subtotal(group, column));
}

QString ReportGrouping::headerText(int group) const
{
    const Group &g = m_groups[size_t(group)];
    // The group column's lower title heads the text; without a group column the field name is
    // used.
    const QString title = m_column >= 0 ? m_model->column(m_column).lowerTitle : m_field;
    return title + QStringLiteral("：") + g.text + QStringLiteral("（") +
           QString::number(g.rows.size()) + QStringLiteral("条）");
}

std::vector<ReportGrouping::Line> ReportGrouping::lines(bool withFoldedRows) const
{
    std::vector<Line> out;
    // Room for every row plus a header and a subtotal line per group.
    out.reserve(size_t(m_model->rowCount()) + 2 * m_groups.size());
    for (int g = 0; g < groupCount(); ++g) {
        out.push_back({Line::Kind::Header, g});
        // A folded group still yields its header and subtotal lines.
        if (withFoldedRows || !isFolded(g)) {
            for (const int r : m_groups[size_t(g)].rows)
                out.push_back({Line::Kind::Row, r});
        }
        out.push_back({Line::Kind::Subtotal, g});
    }
    return out;
}

bool ReportGrouping::isFolded(int group) const
{
    // Folds are looked up by key, not index, so they follow the value across rebuilds that
    // renumber groups.
    return group >= 0 && group < groupCount() && m_folded.count(m_keys[size_t(group)]) > 0;
}

void ReportGrouping::setFolded(int group, bool folded)
{
    // Out-of-range groups and unchanged states emit no signals.
    if (group < 0 || group >= groupCount() || isFolded(group) == folded)
        return;
    Q_EMIT aboutToChange();
    if (folded)
        m_folded.insert(m_keys[size_t(group)]);
    else
        m_folded.erase(m_keys[size_t(group)]);
    Q_EMIT changed();
}

void ReportGrouping::setAllFolded(bool folded)
{
    // Both signals are emitted even when no fold changes; folding by key also leaves keys of
    // earlier groups in the set.
    Q_EMIT aboutToChange();
    for (const Key &k : m_keys) {
        if (folded)
            m_folded.insert(k);
        else
            m_folded.erase(k);
    }
    Q_EMIT changed();
}

}  // namespace tavi

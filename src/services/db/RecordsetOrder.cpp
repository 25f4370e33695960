/*
 * Orders and filters the rows of a recordset's fetched table. setSort parses a sort text, or takes
 * one field with an optional key function. setFilter compiles a filter through RowFilter. Both
 * then call rebuildOrder and try to keep the current record current. rebuildOrder lists the rows
 * not marked deleted into m_sorted in fetch order and sorts them in two stages: first a stable
 * radix sort on a 64-bit key from the first sort column, then a full multi-column comparison only
 * inside runs of equal keys. applyFilter then copies the accepted rows into m_order, the visible
 * order, and m_sortItems and m_sortSpare are buffers kept across rebuilds.
 */
#include "Recordset.h"

// Order and visibility of the fetched rows: sorting and filtering.

#include "Connection.h"
#include "DbError.h"
#include "RowFilter.h"
#include "TextCollation.h"
#include "tools/DisplayFormat.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace tavi::db {

namespace {

using Item = SortItem;

// Items that a least-significant-digit pass scatters within the processor's caches.
constexpr size_t kCachedItems = size_t(1) << 16;

// Stable radix sort of items on the bytes 0..top of their keys, through `spare` (as large).
// A range that fits the caches is sorted a byte a pass from the lowest byte (passes whose byte is
// the same for every item skipped); a larger one is first split on its highest differing byte, so
// each part is sorted within the caches and the whole stays linear.
void radixSort(Item *items, Item *spare, size_t n, int top)
{
    // With fewer than two items there is nothing to order. A top below 0 means every byte has
    // already been used, as in the recursive call made after byte 0, so the keys are all equal.
    if (n < 2 || top < 0)
        return;
    // Small ranges, including most buckets of the split below, use insertion sort. The strict <
    // keeps equal keys in their incoming order, so the sort stays stable.
    if (n <= 32) {
        for (size_t i = 1; i < n; ++i) {
            const Item v = items[i];
            size_t j = i;
            for (; j > 0 && v.key < items[j - 1].key; --j)
                items[j] = items[j - 1];
            items[j] = v;
        }
        return;
    }
    // There is one histogram per key byte, and all of them are filled in a single read of the
    // items. Only bytes 0..top are cleared and used.
    std::array<std::array<uint32_t, 256>, 8> counts;
    for (int d = 0; d <= top; ++d)
        counts[size_t(d)].fill(0);
    for (size_t i = 0; i < n; ++i) {
        for (int d = 0; d <= top; ++d)
            ++counts[size_t(d)][(items[i].key >> (8 * d)) & 0xFF];
    }
    // A byte is constant when the first item's value of that byte accounts for all n items, e.g.
    // when every key has a zero high byte.
    const auto constant = [&](int d) {
        return counts[size_t(d)][(items[0].key >> (8 * d)) & 0xFF] == n;
    };
    // Turns the byte's histogram into starting offsets by prefix sum, then scatters the items in
    // input order, so items with equal bytes keep their relative order. This rewrites counts[d] in
    // place, so each histogram can serve only one scatter.
    const auto scatter = [&](int d, const Item *from, Item *to) {
        auto &count = counts[size_t(d)];
        uint32_t sum = 0;
        for (uint32_t &c : count) {
            const uint32_t k = c;
            c = sum;
            sum += k;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i].key >> (8 * d)) & 0xFF]++] = from[i];
    };
    // Least-significant-digit passes alternate between the two buffers. Because constant bytes are
    // skipped, the number of passes can be odd, so the result may end in spare and must be copied
    // back.
    if (n <= kCachedItems) {
        Item *from = items;
        Item *to = spare;
        for (int d = 0; d <= top; ++d) {
            if (constant(d))
                continue;
            scatter(d, from, to);
            std::swap(from, to);
        }
        if (from != items)
            std::copy(from, from + n, items);
        return;
    }
    // Above the cache size, the highest varying byte splits the range into 256 buckets in key
    // order. Each bucket is then sorted on the lower bytes alone.
    int d = top;
    while (d >= 0 && constant(d))
        --d;
    // When every byte is constant, every key is equal, so the incoming order is already the stable
    // result.
    if (d < 0)
        return;
    // The bucket sizes are copied first, because scatter turns the histogram into running offsets.
    const std::array<uint32_t, 256> sizes = counts[size_t(d)];
    scatter(d, items, spare);
    std::copy(spare, spare + n, items);
    size_t start = 0;
    for (const uint32_t size : sizes) {
        // Each bucket takes the next `size` slots of both buffers; e.g. with sizes 3 and 5 for the
        // first two buckets, the second bucket starts at 3. Empty and one-item buckets return at
        // once.
        radixSort(items + start, spare + start, size, d - 1);
        start += size;
    }
}

void radixSortByKey(std::vector<Item> &items, std::vector<Item> &spare)
{
    spare.resize(items.size());
    // Byte 7 is the top, so all eight key bytes take part.
    radixSort(items.data(), spare.data(), items.size(), 7);
}

// Stable sort of a short run by insertion, of a long one by merging.
template <typename Less>
void sortRun(Item *begin, Item *end, Less less)
{
    // Runs of more than 24 items go to std::stable_sort. Shorter runs are insertion-sorted with a
    // strict comparison, which also keeps equal rows in order.
    if (end - begin > 24) {
        std::stable_sort(begin, end, less);
        return;
    }
    for (Item *i = begin + 1; i < end; ++i) {
        const Item v = *i;
        Item *j = i;
        for (; j > begin && less(v, *(j - 1)); --j)
            *j = *(j - 1);
        *j = v;
    }
}

// Three-way comparison for sort keys read as variants. Invalid and null values compare equal to
// each other and sort before every other value.
int compareVariants(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : an ? -1 : 1;
    const auto numeric = [](const QVariant &v) {
        const int t = v.metaType().id();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
               t == QMetaType::Bool || t == QMetaType::UInt || t == QMetaType::ULongLong;
    };
    if (numeric(a) && numeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Date-times compare by time only when both sides hold one. Any other mix, such as a date-time
    // against a number, falls to collation of the texts Recordset::textOf gives.
    if (a.metaType().id() == QMetaType::QDateTime && b.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : y < x ? 1 : 0;
    }
    return TextCollation::compare(Recordset::textOf(a).toStdString(),
                                  Recordset::textOf(b).toStdString());
}

}  // namespace

void Recordset::setSort(const QString &sort)
{
    // A closed recordset has no table, so every other step would fail without it.
    if (!m_table)
        throw DbError(QStringLiteral("记录集已关闭。"));
    std::vector<std::pair<int, bool>> keys;
    // Each comma-separated part is a field with an optional trailing ASC or DESC in any letter
    // case; e.g. "[Unit Price] desc, Name" sorts by Unit Price descending, then by Name ascending.
    for (const QString &part : sort.split(u',', Qt::SkipEmptyParts)) {
        QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        bool descending = false;
        static const QRegularExpression dir(QStringLiteral(R"(\s+(asc|desc)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = dir.match(item);
        if (m.hasMatch()) {
            descending = m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            item = item.left(m.capturedStart()).trimmed();
        }
        // Surrounding square brackets are dropped, so bracketed names that contain spaces still
        // resolve.
        if (item.startsWith(u'[') && item.endsWith(u']'))
            item = item.mid(1, item.size() - 2);
        const int column = fieldIndex(item);
        // An unknown field throws before any signal or state change, so the previous order stays
        // in effect.
        if (column < 0)
            throw DbError(QStringLiteral("排序字段“%1”不存在。").arg(item));
        keys.emplace_back(column, descending);
    }
    // This point is reached only after the whole text parsed. A parsed text drops any key function
    // set by the other overload.
    Q_EMIT orderAboutToChange();
    m_sortKeys = std::move(keys);
    m_sortKey = {};
    m_sortText = sort.trimmed();
    // The current row id is taken before the rebuild so it can be found again in the new order.
    // When no position comes back for it, the position falls to the first record.
    const int current = bookmark();
    rebuildOrder();
    const int index = indexOfRow(current);
    m_pos = index >= 0 ? index : 0;
    Q_EMIT orderChanged();
    emitCurrent();
}

void Recordset::setSort(const QString &field, bool descending, SortKey key)
{
    // Without a key function this becomes the text form, so the field name is read the same way,
    // brackets allowed.
    if (!key) {
        setSort(field + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
        return;
    }
    if (!m_table)
        throw DbError(QStringLiteral("记录集已关闭。"));
    const int column = fieldIndex(field);
    if (column < 0)
        throw DbError(QStringLiteral("排序字段“%1”不存在。").arg(field));
    Q_EMIT orderAboutToChange();
    // The key function applies to this single column. rebuildOrder then reads the column through
    // variants instead of its own storage.
    m_sortKeys = {{column, descending}};
    m_sortKey = std::move(key);
    m_sortText = field + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    const int current = bookmark();
    rebuildOrder();
    const int index = indexOfRow(current);
    m_pos = index >= 0 ? index : 0;
    Q_EMIT orderChanged();
    emitCurrent();
}

void Recordset::setFilter(const QString &filter)
{
    if (!m_table)
        throw DbError(QStringLiteral("记录集已关闭。"));
    // A blank filter leaves compiled empty, which removes filtering.
    std::unique_ptr<RowFilter> compiled;
    if (!filter.trimmed().isEmpty()) {
        // The resolver gives the parser direct column storage for fetched columns. Columns
        // numbered past the table's get a per-row callback through storedValue. A parse error
        // throws here, before any state changes.
        compiled = RowFilter::parse(
            filter, [this](const QString &name) -> std::optional<RowFilter::Field> {
                const int column = fieldIndex(name);
                if (column < 0)
                    return std::nullopt;
                RowFilter::Field f;
                if (column < m_table->columnCount()) {
                    f.data = &m_table->column(column);
                } else {
                    // The callback captures this, so the compiled filter depends on the recordset
                    // staying alive.
                    f.computed = [this, column](int rowId) { return storedValue(rowId, column); };
                }
                return f;
            });
    }
    Q_EMIT orderAboutToChange();
    const int current = bookmark();
    m_filter = std::move(compiled);
    // The stored text is the trimmed filter, or empty when no filter was compiled.
    m_filterText = m_filter ? filter.trimmed() : QString();
    rebuildOrder();
    // The current record stays current while the filter shows it.
    const int index = indexOfRow(current);
    m_pos = index >= 0 ? index : 0;
    Q_EMIT orderChanged();
    emitCurrent();
}

void Recordset::rebuildOrder()
{
    // Rows marked deleted never enter the order. The remaining rows start in fetch order, which is
    // the order that ties keep later.
    m_sorted.clear();
    m_sorted.reserve(m_deleted.size());
    for (size_t r = 0; r < m_deleted.size(); ++r) {
        if (!m_deleted[r])
            m_sorted.push_back(int(r));
    }

    if (!m_sortKeys.empty()) {
        const int stored = m_table->columnCount();
        // Calculated and mixed columns are compared as variants, read once per row.
        std::vector<std::vector<QVariant>> otherValues(m_sortKeys.size());
        for (size_t k = 0; k < m_sortKeys.size(); ++k) {
            const int column = m_sortKeys[k].first;
            // A key is read straight from storage only when its column was fetched, is not
            // variant-stored and has no key function. Every other key is read once per listed row
            // into a vector indexed by row id, so compareRows does no conversions.
            const bool plain = column < stored && !m_sortKey &&
                               m_table->column(column).storage() != ColumnData::Storage::Variant;
            if (!plain) {
                otherValues[k].resize(m_deleted.size());
                for (int r : m_sorted)
                    otherValues[k][size_t(r)] =
                        m_sortKey ? m_sortKey(storedValue(r, column)) : storedValue(r, column);
            }
        }
        const auto compareRows = [&](int a, int b) -> int {
            for (size_t k = 0; k < m_sortKeys.size(); ++k) {
                const auto [column, descending] = m_sortKeys[k];
                int c = 0;
                // A non-empty vector marks a key that is compared as variants.
                if (!otherValues[k].empty()) {
                    c = compareVariants(otherValues[k][size_t(a)], otherValues[k][size_t(b)]);
                } else {
                    const ColumnData &d = m_table->column(column);
                    const bool an = d.isNull(a);
                    const bool bn = d.isNull(b);
                    // Nulls sort first in ascending order; negating for a descending key puts them
                    // last.
                    if (an || bn) {
                        c = an == bn ? 0 : an ? -1 : 1;
                    } else {
                        switch (d.storage()) {
                        case ColumnData::Storage::Int:
                        case ColumnData::Storage::DateTime: {
                            const qint64 x = d.intAt(a), y = d.intAt(b);
                            c = x < y ? -1 : x > y ? 1 : 0;
                            break;
                        }
                        case ColumnData::Storage::Double: {
                            const double x = d.doubleAt(a), y = d.doubleAt(b);
                            c = x < y ? -1 : x > y ? 1 : 0;
                            break;
                        }
                        // Text compares by collation prefix first. The texts themselves are needed
                        // only when the prefixes tie and at least one of them is not the whole
                        // text.
                        case ColumnData::Storage::Text: {
                            const auto x = d.sortPrefixAt(a), y = d.sortPrefixAt(b);
                            if (x != y) {
                                c = x < y ? -1 : 1;
                            } else if (d.sortPrefixIsWhole(a) && d.sortPrefixIsWhole(b)) {
                                c = 0;
                            } else {
                                // Equal prefixes are mostly equal texts; bytes settle those.
                                const std::string_view sa = d.utf8At(a), sb = d.utf8At(b);
                                c = sa == sb ? 0 : TextCollation::compare(sa, sb);
                            }
                            break;
                        }
                        // Variant storage never reaches here, because such keys were put in
                        // otherValues above.
                        case ColumnData::Storage::Variant:
                            break;
                        }
                    }
                }
                // The first key that differs decides. Descending flips the sign; e.g. 3 against 5
                // gives -1 ascending and 1 descending.
                if (c != 0)
                    return descending ? -c : c;
            }
            return 0;
        };
        // A first pass orders rows by an order-preserving 64-bit key of the first column with a
        // comparison that costs next to nothing; only runs of equal keys then need the full
        // comparison, with fetch order last, which keeps the sort stable.
        for (const auto &[column, descending] : m_sortKeys) {
            // Prefixes are prepared for every fetched sort column before either pass calls
            // sortPrefixAt.
            if (column < stored)
                m_table->column(column).prepareSortPrefixes();
        }
        const auto [firstColumn, firstDescending] = m_sortKeys.front();
        // The cheap key comes from the first column only when that column is read from storage.
        // Otherwise first is null, every row gets key 0, and all rows form one run for the full
        // comparison.
        const ColumnData *first = firstColumn < stored && otherValues.front().empty()
                                      ? &m_table->column(firstColumn)
                                      : nullptr;
        std::vector<Item> &items = m_sortItems;
        items.clear();
        items.reserve(m_sorted.size());
        for (int r : m_sorted) {
            // NULL takes key 0; values start at 1 (the lowest value shares 1 with the next,
            // which the full comparison separates).
            uint64_t key = 0;
            bool wholeKey = false;
            if (first && !first->isNull(r)) {
                switch (first->storage()) {
                case ColumnData::Storage::Int:
                case ColumnData::Storage::DateTime:
                    // Flipping the sign bit turns signed order into unsigned order: -1 becomes
                    // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000.
                    key = uint64_t(first->intAt(r)) ^ (uint64_t(1) << 63);
                    break;
                case ColumnData::Storage::Double: {
                    uint64_t bits = 0;
                    // Negative zero becomes zero, so both zeros share one key. Negative doubles
                    // then have all their bits inverted, so larger magnitudes give smaller keys.
                    // Non-negative doubles get the sign bit set, which puts them above every
                    // negative; e.g. 1.0 maps to 0xBFF0000000000000.
                    const double d = first->doubleAt(r) == 0 ? 0.0 : first->doubleAt(r);
                    std::memcpy(&bits, &d, sizeof bits);
                    key = bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
                    break;
                }
                case ColumnData::Storage::Text: {
                    const TextCollation::Prefix p = first->sortPrefixAt(r);
                    // Only the high half of the prefix fits in the key. wholeKey is set when the
                    // low half is zero and the prefix is the whole text, so the key alone stands
                    // for the text.
                    key = p.hi;
                    wholeKey = p.lo == 0 && first->sortPrefixIsWhole(r);
                    break;
                }
                case ColumnData::Storage::Variant:
                    break;
                }
                // Raising the key to at least 1 leaves 0 for NULL alone.
                key = std::max<uint64_t>(key, 1);
            }
            // Descending inverts the key, so the ascending radix sort yields descending order.
            // NULL's 0 becomes the largest key and sorts last.
            items.push_back({firstDescending ? ~key : key, r, wholeKey});
        }
        // The radix sort is stable, so items with equal keys keep fetch order.
        radixSortByKey(items, m_sortSpare);
        const auto fullLess = [&](const Item &x, const Item &y) {
            return compareRows(x.row, y.row) < 0;
        };
        // With one key, a run of identical texts (or of NULLs) is already in fetch order.
        const bool oneKey = m_sortKeys.size() == 1 && first;
        const bool firstText = first && first->storage() == ColumnData::Storage::Text;
        const auto identical = [&](size_t i, size_t j) {
            if (!oneKey)
                return false;
            // Keys 0 and all-ones are NULL runs, in ascending and descending order respectively.
            if (items[i].key == 0 || items[i].key == ~uint64_t(0))
                return true;
            // For numbers and date-times, equal keys mean equal values. The exception is key 1 (or
            // its inverse), which the lowest value shares with the next.
            if (!firstText)
                return items[i].key != 1 && items[i].key != ~uint64_t(1);
            // Whole prefixes settle it without reading the texts, which a large sort would
            // fetch from all over memory.
            bool allWhole = true;
            for (size_t k = i; allWhole && k < j; ++k)
                allWhole = items[k].wholeKey;
            if (allWhole)
                return true;
            const int r0 = items[i].row;
            const TextCollation::Prefix p0 = first->sortPrefixAt(r0);
            bool settled = first->sortPrefixIsWhole(r0);
            // Otherwise the run is identical when every prefix is whole and equals the first row's
            // whole prefix.
            for (size_t k = i + 1; settled && k < j; ++k) {
                const int r = items[k].row;
                settled = first->sortPrefixIsWhole(r) && first->sortPrefixAt(r) == p0;
            }
            if (settled)
                return true;
            // As a last resort, every text in the run is compared byte for byte with the first
            // one.
            const std::string_view t = first->utf8At(r0);
            for (size_t k = i + 1; k < j; ++k) {
                if (first->utf8At(items[k].row) != t)
                    return false;
            }
            return true;
        };
        // Walks the runs of equal keys; a run of one item needs no work.
        for (size_t i = 0; i < items.size();) {
            size_t j = i + 1;
            while (j < items.size() && items[j].key == items[i].key)
                ++j;
            if (j - i > 1 && !identical(i, j))
                sortRun(items.data() + i, items.data() + j, fullLess);
            i = j;
        }
        // The sorted items write the new row order back into m_sorted.
        for (size_t i = 0; i < items.size(); ++i)
            m_sorted[i] = items[i].row;
    }

    // The filter runs after sorting, so m_order keeps the sorted order of the rows it accepts.
    applyFilter(m_filter.get());
}

void Recordset::applyFilter(const RowFilter *filter)
{
    // Without a filter, the visible order is the whole sorted order.
    if (!filter) {
        m_order = m_sorted;
        return;
    }
    m_order.clear();
    for (int r : m_sorted) {
        if (filter->matches(r))
            m_order.push_back(r);
    }
}

}  // namespace tavi::db

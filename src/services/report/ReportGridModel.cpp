/*
 * Serves a report's result grid as a Qt table model over a db::Recordset, mapping each
 * ReportColumn to a recordset field and showing its cells through the column's display format, a
 * lookup table of names, or a check box. The recordset's signals drive the model's own
 * notifications for resets, row changes, inserts, appends, removals and reorders, and each of them
 * drops the cached footers and emits footerChanged. resolveFields must run whenever the columns or
 * the recordset change, because cellText, data and the totals index m_fieldIndex, m_formats and
 * m_lookupTables by column. Footer totals are computed lazily per column and cached until the next
 * change. Sorting goes through applySort, which hands the field to the recordset; lookup columns
 * sort by the names they show.
 */
#include "ReportGridModel.h"

#include "services/Session.h"
#include "services/Tdm.h"
#include "tools/DisplayFormat.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tavi {

namespace {

// Only the integer meta types listed count, so totalOver adds them exactly into a 64-bit sum;
// booleans, characters and floating types fall to the default and are read as doubles.
bool isIntegerValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

}  // namespace

ReportGridModel::ReportGridModel(db::Recordset *recordset, QObject *parent)
    : QAbstractTableModel(parent), m_recordset(recordset)
{
    connect(m_recordset, &db::Recordset::reset, this, &ReportGridModel::recordsetReset);
    connect(m_recordset, &db::Recordset::rowChanged, this, &ReportGridModel::recordsetRowChanged);
    // Sorting and filtering move rows as a layout change: selections, the current row and the
    // scroll position follow their rows instead of starting over.
    connect(m_recordset, &db::Recordset::orderAboutToChange, this, [this] {
        // Each persistent index is paired with the stable row id of its row before the order
        // changes; an index past rowCount gets -1 and ends up invalid afterwards.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        m_movingRows.clear();
        for (const QModelIndex &i : persistentIndexList())
            m_movingRows.push_back({i, i.row() < rowCount() ? m_recordset->rowIdAt(i.row()) : -1});
    });
    connect(m_recordset, &db::Recordset::orderChanged, this, [this] {
        QModelIndexList from;
        QModelIndexList to;
        for (const auto &[index, rowId] : m_movingRows) {
            // A saved row id is looked up again in the new order; a row no longer present, for
            // example one filtered out, maps to an invalid index.
            const int row = rowId >= 0 ? m_recordset->indexOfRowId(rowId) : -1;
            from << index;
            to << (row >= 0 ? this->index(row, index.column()) : QModelIndex());
        }
        m_movingRows.clear();
        changePersistentIndexList(from, to);
        // Footers are dropped because a floating-point sum depends on the shown order and a filter
        // changes which rows are counted.
        invalidateFooters();
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
    // The begin call comes from the recordset's about-to signal, so views see the new row count
    // only between Qt's begin and end notifications.
    connect(m_recordset, &db::Recordset::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(m_recordset, &db::Recordset::rowInserted, this, [this] {
        endInsertRows();
        invalidateFooters();
    });
    connect(m_recordset, &db::Recordset::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(m_recordset, &db::Recordset::rowsAppended, this, [this] {
        endInsertRows();
        invalidateFooters();
    });
    connect(m_recordset, &db::Recordset::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(m_recordset, &db::Recordset::rowRemoved, this, [this] {
        endRemoveRows();
        invalidateFooters();
    });
    // Remembered so that recordsetReset can tell a different table, or a closed recordset, from a
    // reload of the same table.
    m_table = m_recordset->table();
}

void ReportGridModel::setColumns(const QList<ReportColumn> &columns, bool twoLevelTitles)
{
    // The sort is cleared because a sort column index from the old column list means nothing in
    // the new one.
    beginResetModel();
    m_columns = columns;
    m_twoLevelTitles = twoLevelTitles;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    resolveFields();
    invalidateFooters();
    endResetModel();
}

void ReportGridModel::resolveFields()
{
    // Every column starts unresolved at -1; a closed recordset, or a column with an empty field,
    // leaves it there, so cells are empty and totals empty or zero until a reset resolves them.
    m_fieldIndex.assign(size_t(m_columns.size()), -1);
    m_formats.clear();
    m_lookupTables.clear();
    for (const ReportColumn &c : m_columns) {
        m_formats.emplace_back(c.displayFormat);
        // One format and one lookup table pointer per column, in column order, with null for
        // columns that show no lookup names.
        m_lookupTables.push_back(c.lookup ? &m_lookups.table(c.lookupTemplate) : nullptr);
    }
    if (!m_recordset->isOpen())
        return;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i].field.isEmpty())
            m_fieldIndex[size_t(i)] = m_recordset->fieldIndex(m_columns[i].field);
    }
}

void ReportGridModel::invalidateFooters()
{
    // nullopt marks a footer to be computed again on the next footerText.
    m_footers.assign(size_t(m_columns.size()), std::nullopt);
    Q_EMIT footerChanged();
}

void ReportGridModel::recordsetReset()
{
    beginResetModel();
    // Only a new table or a closed recordset forgets cached names, the once-only failure notice
    // and the sort; a reload of the same table keeps them.
    if (m_recordset->table() != m_table || !m_recordset->isOpen()) {
        m_table = m_recordset->table();
        m_lookups.clear();
        m_lookupFailureTold = false;
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
    }
    resolveFields();
    invalidateFooters();
    endResetModel();
}

void ReportGridModel::recordsetRowChanged(int row)
{
    if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    invalidateFooters();
}

// Returns the first column and the count of neighbours sharing the column's upper title; with
// upper titles A, A, B, column 1 gives {0, 2}. An out-of-range column gives a count of 0, and
// single-level titles or an empty upper title give a span of 1.
std::pair<int, int> ReportGridModel::upperTitleSpan(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {column, 0};
    const QString &upper = m_columns[column].upperTitle;
    if (!m_twoLevelTitles || upper.isEmpty())
        return {column, 1};
    int first = column;
    while (first > 0 && m_columns[first - 1].upperTitle == upper)
        --first;
    int last = column;
    while (last + 1 < m_columns.size() && m_columns[last + 1].upperTitle == upper)
        ++last;
    return {first, last - first + 1};
}

int ReportGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_recordset->isOpen())
        return 0;
    return m_recordset->recordCount();
}

int ReportGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString ReportGridModel::cellText(int row, int column) const
{
    // The column must be in range; callers check it before calling.
    const int field = m_fieldIndex[size_t(column)];
    if (field < 0)
        return QString();
    if (LookupCache::Table *table = m_lookupTables[size_t(column)]) {
        // The connection is busy fetching the rest: names are looked up once all rows are in.
        if (m_interim)
            return QString();
        QString text = lookupText(*table, row, field);
        // The failure is told once: the flag is cleared only when recordsetReset sees a different
        // table or a closed recordset.
        if (!m_lookupFailureTold && !m_lookups.error().isEmpty()) {
            m_lookupFailureTold = true;
            // Told after the paint or export that asked: a window must not open a message
            // inside it.
            auto *self = const_cast<ReportGridModel *>(this);
            QMetaObject::invokeMethod(
                self, [self, error = m_lookups.error()] { Q_EMIT self->lookupFailed(error); },
                Qt::QueuedConnection);
        }
        return text;
    }
    const QVariant value = m_recordset->valueAt(row, field);
    return m_formats[size_t(column)].text(value);
}

// When the field's stored column holds plain integers that are not booleans, the id is read
// straight at the row's id and a stored null gives empty text; any other storage goes through the
// cell's variant value.
QString ReportGridModel::lookupText(LookupCache::Table &table, int row, int field) const
{
    // Ids stored as integers skip the variant a cell's value would be read into.
    const db::ResultTable *result = m_recordset->table();
    if (result && field < result->columnCount()) {
        const db::ColumnData &stored = result->column(field);
        const int id = m_recordset->rowIdAt(row);
        if (stored.storage() == db::ColumnData::Storage::Int &&
            stored.kind() != db::FieldKind::Boolean && id < stored.size()) {
            if (stored.isNull(id))
                return QString();
            return m_lookups.numberText(table, stored.intAt(id));
        }
    }
    return m_lookups.LookupFieldText(table, m_recordset->valueAt(row, field));
}

QVariant ReportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const ReportColumn &c = m_columns[index.column()];
    const int field = m_fieldIndex[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // Check columns show only their check state, never text.
        if (c.checkColumn)
            return QVariant();
        return cellText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!c.checkColumn || field < 0)
            return QVariant();
        return m_recordset->valueAt(index.row(), field).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        if (c.checkColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        // Numeric fields align right unless the column shows lookup names, which are text.
        const bool right =
            !c.lookup && field >= 0 && db::isNumericKind(m_recordset->field(field).kind);
        return QVariant::fromValue(
            Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return QVariant();
    }
}

bool ReportGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only a check column with a resolved field takes a value, and only as CheckStateRole.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount() || !m_columns[index.column()].checkColumn)
        return false;
    const int field = m_fieldIndex[size_t(index.column())];
    if (field < 0)
        return false;
    // A tick leaves the current row and the selection where the user has them.
    try {
        // The tick is stored as a calculated boolean in the recordset; an exception from it
        // becomes a false return and nothing is changed.
        m_recordset->setCalculatedAt(index.row(), field, value.toInt() == Qt::Checked);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_columns[index.column()].checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ReportColumn &c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
    case LowerTitleRole:
        return c.lowerTitle;
    case UpperTitleRole:
        return c.upperTitle;
    case Qt::ToolTipRole:
        // A narrow column cuts its title; the tip shows it whole.
        if (c.checkColumn)
            return QVariant();
        // A two-level title shows as the upper title above the lower one.
        return c.upperTitle.isEmpty() ? c.lowerTitle
                                      : c.upperTitle + QLatin1Char('\n') + c.lowerTitle;
    case Qt::TextAlignmentRole:
        if (c.checkColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant();
    default:
        return QVariant();
    }
}

// `order` tracks the old index of each column position so that the sort column follows its column.
// With 4 columns, moving column 0 to destination 3 gives target 2 and order [1,2,0,3], so an old
// sort column 0 becomes 2.
bool ReportGridModel::moveColumns(const QModelIndex &sourceParent, int sourceColumn, int count,
                                  const QModelIndex &destinationParent, int destinationChild)
{
    const int n = int(m_columns.size());
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceColumn < 0 ||
        sourceColumn + count > n || destinationChild < 0 || destinationChild > n)
        return false;
    if (!beginMoveColumns(sourceParent, sourceColumn, sourceColumn + count - 1, destinationParent,
                          destinationChild))
        return false;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // destinationChild counts positions before the removal; moving right, the removed columns
    // shift the target left by count.
    const int target =
        destinationChild > sourceColumn ? destinationChild - count : destinationChild;
    const QList<ReportColumn> moved = m_columns.mid(sourceColumn, count);
    const std::vector<int> movedOrder(order.begin() + sourceColumn,
                                      order.begin() + sourceColumn + count);
    m_columns.remove(sourceColumn, count);
    order.erase(order.begin() + sourceColumn, order.begin() + sourceColumn + count);
    for (int i = 0; i < count; ++i) {
        m_columns.insert(target + i, moved[i]);
        order.insert(order.begin() + target + i, movedOrder[size_t(i)]);
    }
    if (m_sortColumn >= 0)
        m_sortColumn = int(std::find(order.begin(), order.end(), m_sortColumn) - order.begin());
    // Field indexes, formats and lookup tables are rebuilt in the new column order, and every
    // footer is dropped.
    resolveFields();
    m_footers.assign(size_t(n), std::nullopt);
    endMoveColumns();
    Q_EMIT footerChanged();
    return true;
}

QString ReportGridModel::footerText(int column) const
{
    // A closed recordset gives empty text without filling the cache.
    if (column < 0 || column >= m_columns.size() || !m_recordset->isOpen())
        return QString();
    std::optional<QString> &cached = m_footers[size_t(column)];
    if (!cached)
        cached = computeFooter(column);
    return *cached;
}

// Cells are visited as the flat index row × columns + column, in the shown order when `order` maps
// positions to model rows, wrapping at either end. With 3 rows and 2 columns, searching down after
// (2,1) starts at 6, which wraps to cell 0, that is (0,0). The cell `after` itself is checked
// last. Check columns are skipped, and a match is a case-insensitive substring of the shown text.
QModelIndex ReportGridModel::findNext(const QString &text, const QModelIndex &after, bool upwards,
                                      const std::vector<int> *order) const
{
    const qint64 columns = columnCount();
    const qint64 rows = order ? qint64(order->size()) : rowCount();
    const qint64 cells = rows * columns;
    if (text.isEmpty() || cells == 0)
        return QModelIndex();
    qint64 place = after.isValid() ? after.row() : 0;
    if (order && after.isValid())
        place = std::find(order->begin(), order->end(), after.row()) - order->begin();
    const qint64 step = upwards ? -1 : 1;
    const qint64 start = after.isValid() ? place * columns + after.column() + step
                         : upwards       ? cells - 1
                                         : 0;
    for (qint64 i = 0; i < cells; ++i) {
        // The double modulo keeps a negative position in range when searching upwards.
        const qint64 cell = ((start + step * i) % cells + cells) % cells;
        const int row = order ? (*order)[size_t(cell / columns)] : int(cell / columns);
        const int column = int(cell % columns);
        if (!m_columns[column].checkColumn &&
            cellText(row, column).contains(text, Qt::CaseInsensitive))
            return index(row, column);
    }
    return QModelIndex();
}

QString ReportGridModel::computeFooter(int column) const
{
    // The rows shown are not all the rows yet: the strip above counts them as they come.
    if (m_interim && column >= 0 && column < m_columns.size())
        return m_columns[column].footer == ReportColumn::Footer::None ? QString()
                                                                      : QStringLiteral("统计中…");
    return totalText(column, footerValue(column));
}

QString ReportGridModel::totalText(int column, const QVariant &total) const
{
    if (!total.isValid() || column < 0 || column >= m_columns.size())
        return QString();
    // A Count footer has its own pattern; other totals use the column's display format.
    if (m_columns[column].footer == ReportColumn::Footer::Count)
        return DisplayFormat::format(total, QStringLiteral("共计#条记录"));
    return m_formats[size_t(column)].text(total);
}

QVariant ReportGridModel::footerValue(int column) const
{
    return totalOver(column, nullptr);
}

QVariant ReportGridModel::totalOf(int column, const std::vector<int> &rows) const
{
    return totalOver(column, &rows);
}

// A null `some` means every record in shown order, otherwise the listed model rows. Count returns
// the row count, Sum the sum, and None an invalid value.
QVariant ReportGridModel::totalOver(int column, const std::vector<int> *some) const
{
    if (column < 0 || column >= m_columns.size() || !m_recordset->isOpen())
        return QVariant();
    const ReportColumn &c = m_columns[column];
    const int rows = some ? int(some->size()) : m_recordset->recordCount();
    switch (c.footer) {
    case ReportColumn::Footer::None:
        return QVariant();
    case ReportColumn::Footer::Count:
        return qint64(rows);
    case ReportColumn::Footer::Sum:
        break;
    }
    const int field = m_fieldIndex[size_t(column)];
    const db::ResultTable *table = m_recordset->table();
    const db::ColumnData *stored =
        field >= 0 && table && field < table->columnCount() ? &table->column(field) : nullptr;
    const auto rowAt = [some](int i) { return some ? (*some)[size_t(i)] : i; };
    qint64 whole = 0;
    double total = 0;
    bool fractional = false;
    // Numbers are read straight from their storage, in the rows' shown order (the order a
    // floating-point sum depends on).
    if (stored && stored->storage() == db::ColumnData::Storage::Int &&
        stored->kind() != db::FieldKind::Boolean) {
        for (int i = 0; i < rows; ++i) {
            const int id = m_recordset->rowIdAt(rowAt(i));
            if (id < stored->size() && !stored->isNull(id))
                whole += stored->intAt(id);
        }
    } else if (stored && stored->storage() == db::ColumnData::Storage::Double) {
        for (int i = 0; i < rows; ++i) {
            const int id = m_recordset->rowIdAt(rowAt(i));
            if (id < stored->size() && !stored->isNull(id)) {
                total += stored->doubleAt(id);
                fractional = true;
            }
        }
    } else {
        // Other storage is read as variants: integer types go to the exact sum, strings are
        // trimmed and parsed, and values that fail to parse are skipped. An unresolved field adds
        // nothing.
        for (int i = 0; field >= 0 && i < rows; ++i) {
            const QVariant v = m_recordset->valueAt(rowAt(i), field);
            if (!v.isValid() || v.isNull())
                continue;
            if (isIntegerValue(v)) {
                whole += v.toLongLong();
                continue;
            }
            bool ok = false;
            const double d = v.metaType().id() == QMetaType::QString
                                 ? v.toString().trimmed().toDouble(&ok)
                                 : v.toDouble(&ok);
            if (ok) {
                total += d;
                fractional = true;
            }
        }
    }
    // A single non-integer value makes the result a double of both sums: integers 2 and 3 plus 0.5
    // give 5.5, while 2 and 3 alone give qint64 5. A Sum over no values is qint64 0.
    return fractional ? QVariant(total + double(whole)) : QVariant(whole);
}

QVariant ReportGridModel::cellValue(int row, int column) const
{
    const int field = column >= 0 && column < m_columns.size() ? m_fieldIndex[size_t(column)] : -1;
    return field < 0 ? QVariant() : m_recordset->valueAt(row, field);
}

std::optional<db::FieldKind> ReportGridModel::fieldKind(int column) const
{
    const int field = column >= 0 && column < m_columns.size() ? m_fieldIndex[size_t(column)] : -1;
    if (field < 0)
        return std::nullopt;
    return m_recordset->field(field).kind;
}

void ReportGridModel::sort(int column, Qt::SortOrder order)
{
    // Sorting is refused while rows are still arriving.
    if (m_interim)
        return;
    applySort(column, order);
}

bool ReportGridModel::applySort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || !m_columns[column].sortable() ||
        !m_recordset->isOpen())
        return false;
    const ReportColumn &c = m_columns[column];
    // A lookup column shows names for ids: its rows go in the order of what it shows.
    db::Recordset::SortKey key;
    // Without a lookup the key stays empty and the recordset sorts the field's own values.
    if (LookupCache::Table *table = m_lookupTables[size_t(column)])
        key = [this, table](const QVariant &value) -> QVariant {
            return m_lookups.LookupFieldText(*table, value);
        };
    const LookupCache::Batch reading(m_lookups);
    // Set before the rows move, so that whoever follows the move reads the new sort.
    const int oldColumn = std::exchange(m_sortColumn, column);
    const Qt::SortOrder oldOrder = std::exchange(m_sortOrder, order);
    // On failure the previous sort column and order are restored and no header change is emitted.
    try {
        m_recordset->setSort(c.field, order == Qt::DescendingOrder, std::move(key));
    } catch (const std::exception &) {
        m_sortColumn = oldColumn;
        m_sortOrder = oldOrder;
        return false;
    }
    // Every header is reported changed, since both the previously sorted column and the new one
    // are affected.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    return true;
}

bool ReportGridModel::toggleSort(int column)
{
    if (m_interim || column < 0 || column >= m_columns.size() || !m_columns[column].sortable())
        return false;
    // The same column sorted ascending turns descending; a different column, or one already
    // descending, sorts ascending.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    return applySort(column, order);
}

void ReportGridModel::checksChanged()
{
    // Each check column is reported changed from its first row to its last; with no rows nothing
    // is emitted.
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].checkColumn && rowCount() > 0)
            Q_EMIT dataChanged(index(0, int(c)), index(rowCount() - 1, int(c)),
                               {Qt::CheckStateRole});
    }
}

void ReportGridModel::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].width == width)
        return;
    m_columns[column].width = width;
    // A width change marks the layout changed only when m_templateReport is false; the header is
    // reported changed either way.
    if (!m_templateReport)
        m_layoutChanged = true;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QList<ReportStore::LayoutColumn> ReportGridModel::layout() const
{
    // Each column's field and width, in the current column order.
    QList<ReportStore::LayoutColumn> columns;
    for (const ReportColumn &c : m_columns)
        columns << ReportStore::LayoutColumn{c.field, c.width};
    return columns;
}

}  // namespace tavi

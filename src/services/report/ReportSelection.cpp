/*
 * Keeps the tick state of a selection list in two places: m_flags, one flag per stored row number
 * of the current fetch, and m_kept, the id and shown name of each row ticked in a fetch before it.
 * attach exposes the flags as a calculated FieldSel column, whose reads and writes go through
 * isTicked and setTicked. Around a new fetch the order is carryOver on the old rows, refilling the
 * flags, then reapply on the new rows. After that, hidden, tickedCount, chosenRows and resultText
 * combine the visible ticks with kept ids that the new rows do not hold.
 */
#include "ReportSelection.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace tavi {

void ReportSelection::attach(db::Recordset &result)
{
    // Both lambdas capture this, so the selection must outlive any use of the FieldSel column.
    result.addCalculatedField(
        QStringLiteral("FieldSel"),
        [this](const db::Recordset &, int rowId) { return isTicked(rowId); },
        [this](db::Recordset &, int rowId, bool value) { setTicked(rowId, value); });
}

bool ReportSelection::isTicked(int rowId) const
{
    // Negative or out-of-range row numbers read as unticked instead of failing. A row appended
    // after the flags were sized therefore shows unticked until setTicked grows the vector.
    return rowId >= 0 && size_t(rowId) < m_flags.size() && m_flags[size_t(rowId)];
}

void ReportSelection::setTicked(int rowId, bool ticked)
{
    if (rowId < 0)
        return;
    // A row the selection copy did not see (appended later) still takes a tick.
    if (size_t(rowId) >= m_flags.size())
        m_flags.resize(size_t(rowId) + 1, false);
    m_flags[size_t(rowId)] = ticked;
}

void ReportSelection::setAll(bool ticked)
{
    // Ticking all leaves m_kept as it is, so ids kept from earlier searches stay in the result
    // next to the newly ticked rows.
    std::fill(m_flags.begin(), m_flags.end(), ticked);
    if (!ticked)
        m_kept.clear();
}

namespace {

int idColumnOf(const db::Recordset &result)
{
    // -1 makes carryOver and reapply return at once, and makes hidden treat every kept id as not
    // shown.
    return result.isOpen() ? result.fieldIndex(QStringLiteral("id")) : -1;
}

}  // namespace

void ReportSelection::carryOver(const db::Recordset &result, const QString &nameField)
{
    const int idColumn = idColumnOf(result);
    if (idColumn < 0)
        return;
    // Without a name field, the id itself is stored as the name that hiddenNames reports.
    const int nameColumn = nameField.isEmpty() ? -1 : result.fieldIndex(nameField);
    // Ids are compared as text. Example: kept {7}, and the old rows show 7 unticked and 9 ticked;
    // kept becomes {9}.
    for (int i = 0; i < result.recordCount(); ++i) {
        const QString id = db::Recordset::textOf(result.valueAt(i, idColumn));
        const auto at =
            std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept &k) { return k.id == id; });
        const bool ticked = isTicked(result.rowIdAt(i));
        // A ticked id that is already kept stays where it is, so m_kept holds no duplicates and
        // keeps the order in which ids were first ticked.
        if (ticked && at == m_kept.end())
            m_kept.push_back(
                {id, nameColumn < 0 ? id : db::Recordset::textOf(result.valueAt(i, nameColumn))});
        else if (!ticked && at != m_kept.end())
            m_kept.erase(at);
    }
}

void ReportSelection::reapply(const db::Recordset &result)
{
    const int idColumn = idColumnOf(result);
    // With nothing kept, the freshly filled flags are already correct.
    if (idColumn < 0 || m_kept.empty())
        return;
    for (int i = 0; i < result.recordCount(); ++i) {
        const QString id = db::Recordset::textOf(result.valueAt(i, idColumn));
        if (std::any_of(m_kept.begin(), m_kept.end(), [&](const Kept &k) { return k.id == id; }))
            setTicked(result.rowIdAt(i), true);
    }
}

std::vector<ReportSelection::Kept> ReportSelection::hidden(const db::Recordset &result) const
{
    const int idColumn = idColumnOf(result);
    QStringList shown;
    // With no id column, no row counts as shown, so every kept id is returned.
    for (int i = 0; idColumn >= 0 && i < result.recordCount(); ++i)
        shown << db::Recordset::textOf(result.valueAt(i, idColumn));
    std::vector<Kept> rest;
    for (const Kept &k : m_kept) {
        if (!shown.contains(k.id))
            rest.push_back(k);
    }
    return rest;
}

QStringList ReportSelection::hiddenNames(const db::Recordset &result) const
{
    QStringList names;
    for (const Kept &k : hidden(result))
        names << k.name;
    return names;
}

int ReportSelection::tickedCount(const db::Recordset &result) const
{
    // Each kept id missing from the rows counts once, plus each visible ticked row. An id that is
    // both kept and visible counts only through its row.
    int count = int(hidden(result).size());
    for (int i = 0; result.isOpen() && i < result.recordCount(); ++i)
        count += isTicked(result.rowIdAt(i));
    return count;
}

std::vector<int> ReportSelection::chosenRows(const db::Recordset &result, bool multiSelection,
                                             int currentRow) const
{
    if (!result.isOpen() || result.isEmpty())
        return {};
    if (multiSelection) {
        // Ticked rows in the order the statement returned them: by stored row number.
        std::vector<std::pair<int, int>> ticked;
        // The pairs (row number, visible index), sorted by row number, undo any sorting of the
        // view. Example: ticks at visible 0 (row 5) and visible 2 (row 1) give [2, 0].
        for (int i = 0; i < result.recordCount(); ++i) {
            const int rowId = result.rowIdAt(i);
            if (isTicked(rowId))
                ticked.emplace_back(rowId, i);
        }
        if (!ticked.empty()) {
            std::sort(ticked.begin(), ticked.end());
            std::vector<int> rows;
            rows.reserve(ticked.size());
            for (const auto &t : ticked)
                rows.push_back(t.second);
            return rows;
        }
        // When no visible row is ticked but kept ids exist, no visible row is chosen, so
        // resultText hands back only the kept ids instead of adding the current row.
        if (!hidden(result).empty())
            return {};
    }
    // In single selection, or with nothing ticked at all, the current row is chosen; an
    // out-of-range currentRow falls back to row 0.
    return {currentRow >= 0 && currentRow < result.recordCount() ? currentRow : 0};
}

QString ReportSelection::resultText(const db::Recordset &result, bool multiSelection,
                                    int currentRow) const
{
    const int idColumn = result.isOpen() ? result.fieldIndex(QStringLiteral("id")) : -1;
    if (idColumn < 0)
        return QString();
    QStringList ids;
    for (int row : chosenRows(result, multiSelection, currentRow))
        ids << db::Recordset::textOf(result.valueAt(row, idColumn));
    // Kept ids come after the visible ones, which is the same set tickedCount counts.
    if (multiSelection) {
        for (const Kept &k : hidden(result))
            ids << k.id;
    }
    return ids.join(QLatin1Char(','));
}

}  // namespace tavi

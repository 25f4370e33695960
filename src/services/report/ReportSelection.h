#pragma once

#include "services/db/Recordset.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tavi {

/// The ticks of an information-selection list and the ids it hands back.
///
/// A tick belongs to a fetched row (its stored row number), so sorting or filtering the rows
/// leaves it where it was. A new search keeps the ticks made before it: by id, a row that comes
/// back is ticked again, and one that does not is still handed back.
class ReportSelection
{
public:
    /// One flag per fetched row; a run fills them all unticked.
    std::vector<bool> &flags() { return m_flags; }
    const std::vector<bool> &flags() const { return m_flags; }

    /// Adds the boolean column `FieldSel` that reads and writes the ticks.
    void attach(db::Recordset &result);

    bool isTicked(int rowId) const;
    void setTicked(int rowId, bool ticked);
    /// "全选" ticks every row shown; "全否" drops every tick, those of earlier searches too.
    void setAll(bool ticked);

    /// Before a run replaces the rows: takes note of their ticks by id, with what `nameField`
    /// shows, so that `reapply` finds them again. Rows shown unticked lose an earlier tick.
    void carryOver(const db::Recordset &result, const QString &nameField);
    /// After a run filled the flags: ticks the rows whose ids were ticked before.
    void reapply(const db::Recordset &result);
    /// How many ids `resultText` would hand back in a multi-selection.
    int tickedCount(const db::Recordset &result) const;
    /// The names of ticked ids the rows shown do not hold, in the order they were ticked.
    QStringList hiddenNames(const db::Recordset &result) const;

    /// The ids of the ticked rows in the order the statement returned them, then those ticked in
    /// earlier searches that the rows do not hold, joined by ","; the
    /// id of the visible row `currentRow` when nothing is ticked or in single selection; empty
    /// for an empty or closed result.
    QString resultText(const db::Recordset &result, bool multiSelection, int currentRow) const;
    /// The visible rows whose ids `resultText` hands back, in the same order.
    std::vector<int> chosenRows(const db::Recordset &result, bool multiSelection,
                                int currentRow) const;

private:
    struct Kept
    {
        QString id;
        QString name;
    };
    std::vector<Kept> hidden(const db::Recordset &result) const;

    std::vector<bool> m_flags;
    std::vector<Kept> m_kept;
};

}  // namespace tavi

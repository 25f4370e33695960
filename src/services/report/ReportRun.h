#pragma once

#include "ParameterValues.h"
#include "QueryComposer.h"
#include "ReportColumn.h"
#include "ReportDefinition.h"
#include "ReportStore.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tavi {

struct Session;

namespace db {
class Recordset;
class ResultTable;
}  // namespace db

/// One report run without a window: the grid's columns, the range limits of date-list cross
/// tables, composition, the selection copy, the conversion for the local engine, the host's
/// pre-filter and execution into a result set. The runner window, the command line and every
/// output (printing, export, templates) drive it; none of its steps shows anything: a step that
/// fails leaves its reason in `error()`.
class ReportRun
{
public:
    ReportRun(Session &session, const ReportDefinition &definition, const ParameterValues &values,
              const QString &modeArg = QString(), const QString &preFilter = QString());
    ~ReportRun();

    const ReportDefinition &definition() const { return m_def; }
    /// True for a multi-selection list: type 2 without "NONULTI".
    bool isMultiSelection() const;
    void setCategory(const QueryComposer::Category &category) { m_category = category; }

    /// Builds the grid's columns for the current parameter values; when the stored columns
    /// cannot be read there are none, and `error()` names the cause.
    const QList<ReportColumn> &buildColumns();
    const QList<ReportColumn> &columns() const { return m_columns; }
    /// True when the columns follow the panel's date range (date-list cross tables).
    bool columnsFollowDateRange() const { return m_dependsOnRange; }

    /// Before a run: checks the range limits of date-list columns and builds those columns again
    /// for the current range. False, with the reason, when the range is too long; `rebuilt` tells
    /// whether the columns changed.
    bool prepare(bool *rebuilt = nullptr);

    enum class Outcome
    {
        Ran,
        /// Nothing ran: the values or the statement were refused, or the database failed; the
        /// result set is closed (except when composition refused) and `error()` says why.
        Failed,
        /// The user cancelled the statement; the result set keeps its previous rows.
        Cancelled,
    };
    /// Composes and runs the report into the result set.
    Outcome run(db::Recordset &result) { return install(result, fetch(m_values)); }

    /// The values the run reads, read now from the live source: what a fetch on a worker
    /// thread composes with.
    std::unique_ptr<ParameterValues> snapshotValues() const;
    /// Told, on the fetching thread, the rows fetched so far: a slice of the next rows to show
    /// (null once enough are shown) and how many there are in all.
    using RowsSoFar = std::function<void(std::unique_ptr<db::ResultTable> next, int fetched)>;
    /// How many rows a fetch hands out as it goes; the rest come with the whole result.
    static constexpr int kRowsShownWhileFetching = 10000;

    /// Composes the statement with `values` and fetches its rows, leaving the result set alone:
    /// a worker thread may do this while the window shows the previous rows. With `soFar`, the
    /// rows fetched are handed out as they come (every fifth of a second or so), when the
    /// whole result will show them as they are (no row filter or selection ticks).
    Outcome fetch(const ParameterValues &values, const RowsSoFar &soFar = {});
    /// Puts the rows of the last fetch into the result set, on the result set's thread; a failed
    /// fetch closes it (except when composition refused), a cancelled one leaves it as it was.
    Outcome install(db::Recordset &result, Outcome fetched);

    const QString &error() const { return m_error; }
    /// True when the last run failed because the database refused the statement: `error()` is
    /// then the engine's own text.
    bool refusedByEngine() const { return m_refusedByEngine; }
    /// The composed statement of the last run, before conversion (the test panel shows it).
    const QString &composedSql() const { return m_composed; }
    /// The statement handed to the database in the last run.
    const QString &finalSql() const { return m_final; }
    /// The condition line of the last run that ran: a refused or cancelled run keeps it.
    const QString &conditionText() const { return m_conditionText; }
    const QString &summaryBarText() const { return m_summary; }
    /// One unticked flag per row of the last run of a multi-selection list.
    std::vector<bool> takeSelectionFlags() { return std::move(m_selectionFlags); }

private:
    Session &m_session;
    ReportStore m_store;
    ReportDefinition m_def;
    const ParameterValues &m_values;
    QString m_modeArg;
    QString m_preFilter;
    QList<ReportParam> m_params;
    QList<ReportColumn> m_columns;
    int m_listKind = -1;
    bool m_dependsOnRange = false;
    QueryComposer::Category m_category;
    QString m_error;
    QString m_composed;
    QString m_final;
    QString m_conditionText;
    QString m_summary;
    std::vector<bool> m_selectionFlags;
    // What a fetch leaves for `install`.
    std::unique_ptr<db::ResultTable> m_rows;
    std::vector<bool> m_freshFlags;
    ComposedQuery m_fetched;
    QString m_rowFilter;
    bool m_closeOnFailure = false;
    bool m_refusedByEngine = false;
};

}  // namespace tavi

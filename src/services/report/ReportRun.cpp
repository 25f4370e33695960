/*
 * Runs one report in steps that callers drive in order. The constructor loads all of the report's
 * parameters. `buildColumns` and `prepare` make the grid's columns, `prepare` first enforcing the
 * date-range limit of date-list columns. `fetch` composes the statement, counts rows for selection
 * ticks, converts it for the Jet dialect, applies the pre-filter and runs it read-only, keeping
 * everything in members. `install` then moves those members into a result set. `fetch` may run on
 * a worker thread with a values snapshot while `install` runs on the result set's thread; `run`
 * does both at once with the session's values.
 */
#include "ReportRun.h"

#include "ParameterSnapshot.h"
#include "ReportColumnBuilder.h"
#include "services/OpenQuery.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "tools/ConversionError.h"
#include "tools/SqlCondition.h"
#include "tools/SqlToAccess.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace tavi {

ReportRun::ReportRun(Session &session, const ReportDefinition &definition,
                     const ParameterValues &values, const QString &modeArg,
                     const QString &preFilter)
    : m_session(session),
      m_store(session),
      m_def(definition),
      m_values(values),
      m_modeArg(modeArg),
      m_preFilter(preFilter)
{
    // An unknown report keeps an empty parameter list; `fetch` refuses it anyway.
    if (m_def.found)
        m_params = m_store.params(m_def.id, ReportStore::ParamSet::All);
}

bool ReportRun::isMultiSelection() const
{
    // The mode is compared exactly, with case.
    return m_def.type() == ReportType::InformationSelection &&
           m_modeArg != QLatin1String("NONULTI");
}

const QList<ReportColumn> &ReportRun::buildColumns()
{
    db::Connection &connection = m_session.dm->adoConn;
    // The builder reads list values through the host's connection.
    ReportColumnBuilder builder(
        m_store, [&connection](const QString &sql) { return readListValues(connection, sql); });
    m_columns = builder.build(m_def, isMultiSelection(), m_values.panelDateRange());
    m_error =
        builder.error().isEmpty()
            ? QString()
            : QStringLiteral("读取报表“%1”的列设置时出错：").arg(m_def.title) + builder.error();
    m_listKind = builder.dateListKind();
    m_dependsOnRange = builder.dependsOnDateRange();
    return m_columns;
}

bool ReportRun::prepare(bool *rebuilt)
{
    if (rebuilt)
        *rebuilt = false;
    m_error.clear();
    const std::optional<DateRange> range = m_values.panelDateRange();
    // Nothing to check or rebuild when the columns do not follow the range or the panel has no
    // range.
    if (!m_dependsOnRange || !range)
        return true;
    // Days between the ends, taken as an absolute value. Example: 33 days with list kind 0
    // truncates to 33 > 31 and is refused. 400 days with kind 1 gives 400 / 30.4375 = 13.1,
    // truncated to 13 > 12, and is refused.
    const double days = std::fabs(double(range->from.msecsTo(range->to)) / 86400000.0);
    if (m_listKind == 0 && std::trunc(days) > 31)
        m_error = QStringLiteral("查询时间间隔不能超过31天");
    else if (m_listKind == 1 && std::trunc(days / 30.4375) > 12)
        m_error = QStringLiteral("查询时间间隔不能超过12个月");
    else if (m_listKind == 2 && std::trunc(days / 365.25) > 5)
        m_error = QStringLiteral("查询时间间隔不能超过5年");
    if (!m_error.isEmpty())
        return false;
    // The columns are rebuilt for the new range; a failure leaves `buildColumns`' error.
    buildColumns();
    if (rebuilt)
        *rebuilt = true;
    return m_error.isEmpty();
}

ReportRun::~ReportRun() = default;

std::unique_ptr<ParameterValues> ReportRun::snapshotValues() const
{
    return std::make_unique<ParameterSnapshot>(m_values, m_params);
}

ReportRun::Outcome ReportRun::fetch(const ParameterValues &values, const RowsSoFar &soFar)
{
    // Every field a fetch hands to `install` is reset first, so a failed fetch cannot pass on the
    // previous fetch's rows.
    m_error.clear();
    m_composed.clear();
    m_final.clear();
    m_rows.reset();
    m_freshFlags.clear();
    m_rowFilter.clear();
    m_closeOnFailure = false;
    m_refusedByEngine = false;
    if (!m_def.found) {
        m_error = QStringLiteral("找不到报表相关配置！");
        return Outcome::Failed;
    }
    if (m_def.sql.trimmed().isEmpty()) {
        m_error = QStringLiteral("报表“%1”没有查询语句，查询没有执行。").arg(m_def.title);
        return Outcome::Failed;
    }
    db::Connection &connection = m_session.dm->adoConn;
    m_error = sqlConditionError(m_preFilter, connection.dialect());
    if (!m_error.isEmpty())
        return Outcome::Failed;
    QueryComposer composer(
        m_def, m_params, values, m_modeArg, connection.dialect(),
        [&connection](const QString &sql) { return readListValues(connection, sql); });
    composer.setCategory(m_category);
    m_fetched = composer.ComposeSql();
    if (!m_fetched.error.isEmpty()) {
        m_error = m_fetched.error;
        return Outcome::Failed;
    }
    QString s = m_fetched.sql;
    m_composed = s;

    // The composed statement runs once more into a separate recordset only to count rows, giving
    // one unticked flag per row. If that recordset is not open afterwards, there are no flags.
    if (isMultiSelection()) {
        db::Recordset copy(&connection);
        OpenQuery(copy, s);
        m_freshFlags.assign(copy.isOpen() ? size_t(copy.recordCount()) : 0, false);
    }

    // From here on a failure closes the result set; a refusal during composition above leaves it
    // open.
    m_closeOnFailure = true;
    try {
        if (connection.dialect() == SqlDialect::Jet)
            s = ConvertSqlToAcc(s);
    } catch (const ConversionError &e) {
        m_error = e.message();
        return Outcome::Failed;
    }
    if (!m_preFilter.isEmpty()) {
        // A pre-filter containing " IN " (any case) is appended to the statement. Any other
        // pre-filter becomes a row filter set on the result set in `install`. Example: "id IN
        // (1,2)" is appended; "id=1" becomes the row filter.
        if (m_preFilter.toUpper().contains(QLatin1String(" IN ")))
            s += QStringLiteral(" and ") + m_preFilter;
        else
            m_rowFilter = m_preFilter;
    }
    m_final = s;
    // Fetched apart from the result set, so a cancelled run leaves the rows the user was
    // looking at.
    const bool handOut = soFar && !isMultiSelection() && m_rowFilter.isEmpty();
    int handedOut = 0;
    QElapsedTimer sinceHandedOut;
    sinceHandedOut.start();
    const auto watch = [&](const db::ResultTable &rows) {
        // The first rows as soon as there are any, then a batch now and then.
        if (handedOut > 0 && sinceHandedOut.elapsed() < 200)
            return;
        sinceHandedOut.restart();
        // Each call hands out only the rows not yet handed out, up to `kRowsShownWhileFetching`.
        // Example: 3000 rows at the first call give rows 0..2999. At 15000 the next slice starts
        // at 3000 with 7000 rows. After that `next` is at most 0, so a null slice goes out with
        // the count.
        const int next = std::min(rows.rowCount(), kRowsShownWhileFetching) - handedOut;
        soFar(next > 0 ? rows.slice(handedOut, next) : nullptr, rows.rowCount());
        handedOut += std::max(next, 0);
    };
    db::Engine *engine = handOut && connection.isOpen() ? &connection.engine() : nullptr;
    if (engine)
        engine->setRowsWatcher(watch);
    // Removes the watcher on every return path, so the engine keeps no callback whose captured
    // locals are gone.
    const auto stopWatching = qScopeGuard([engine] {
        if (engine)
            engine->setRowsWatcher({});
    });
    try {
        m_rows = connection.queryReadOnly(s);
    } catch (const db::CancelledError &) {
        return Outcome::Cancelled;
    } catch (const db::DbError &e) {
        // Only statements that would write data get the report's title in front. Every other
        // database error counts as the engine's refusal.
        m_error = e.cause() == db::DbError::Cause::WritesData
                      ? QStringLiteral("报表“%1”的查询语句会修改数据，查询没有执行。\n")
                                .arg(m_def.title) +
                            e.message()
                      : e.message();
        m_refusedByEngine = e.cause() != db::DbError::Cause::WritesData;
        return Outcome::Failed;
    }
    return Outcome::Ran;
}

ReportRun::Outcome ReportRun::install(db::Recordset &result, Outcome fetched)
{
    // A cancelled fetch leaves the result set and the previous run's texts as they were.
    if (fetched == Outcome::Cancelled)
        return fetched;
    // A fetch that left no rows is treated as failed, too.
    if (fetched == Outcome::Failed || !m_rows) {
        if (m_closeOnFailure)
            result.close();
        return Outcome::Failed;
    }
    m_selectionFlags = std::move(m_freshFlags);
    // Only rows that ran change the condition line: a refused or cancelled run leaves the
    // previous rows, and the printout must not name conditions they were not read under.
    m_conditionText = m_fetched.conditionText;
    m_summary = m_fetched.summaryBarText();
    // The result set is closed before its statement and rows are replaced.
    result.close();
    result.setSql(m_final);
    result.open(std::move(m_rows));
    try {
        if (!m_rowFilter.isEmpty())
            result.setFilter(m_rowFilter);
    } catch (const db::DbError &e) {
        result.close();
        m_error = e.message();
        m_refusedByEngine = true;
        return Outcome::Failed;
    }
    return Outcome::Ran;
}

}  // namespace tavi

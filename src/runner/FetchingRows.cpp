/*
 * Shows a running fetch's rows in the grid through an interim model, then hands the grid back to
 * the window's model. start gives the fetch thread a callback that queues each batch onto this
 * object's thread, tagged with the serial of that run; receive drops batches of an older serial,
 * builds the interim model on the first non-empty batch and appends the later ones. finish raises
 * the serial, so batches still queued are ignored, and can keep the current row and scroll
 * position.
 */
#include "FetchingRows.h"

#include "services/db/Recordset.h"
#include "services/db/ResultTable.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "ui/ReportGridView.h"

#include <QScrollBar>
#include <QTableView>

namespace tavi {

FetchingRows::FetchingRows(ReportGridView *grid, ReportGridModel *model, QObject *parent)
    : QObject(parent), m_grid(grid), m_final(model)
{}

FetchingRows::~FetchingRows()
{
    if (m_grid)
        finish(false);
}

ReportRun::RowsSoFar FetchingRows::start(const QList<ReportColumn> &columns, bool twoLevelTitles)
{
    // Ends any earlier run first; the serial it raises is the one the new callback captures.
    finish(false);
    // A grouped grid shows its groups whole, with their subtotals, or not at all.
    if (m_grid && m_grid->grouping() && !m_grid->grouping()->groupField().isEmpty())
        return {};
    m_columns = columns;
    m_twoLevelTitles = twoLevelTitles;
    m_fetched = 0;
    return [this, serial = m_serial](std::unique_ptr<db::ResultTable> next, int fetched) {
        std::shared_ptr<db::ResultTable> rows(std::move(next));
        // Queued to the window's thread; a window gone by then takes nothing.
        QMetaObject::invokeMethod(
            this, [this, serial, rows, fetched] { receive(serial, rows, fetched); },
            Qt::QueuedConnection);
    };
}

void FetchingRows::receive(int serial, const std::shared_ptr<db::ResultTable> &rows, int fetched)
{
    // Rows of a run that has ended (or been cancelled) come too late to show.
    if (serial != m_serial)
        return;
    m_fetched = fetched;
    if (!rows || rows->rowCount() == 0)
        return;
    if (m_model) {
        m_rows->appendRows(*rows);
        return;
    }
    m_rows = std::make_unique<db::Recordset>();
    m_rows->open(std::make_unique<db::ResultTable>(std::move(*rows)));
    m_model = new ReportGridModel(m_rows.get(), this);
    m_model->setInterim(true);
    m_model->setColumns(m_columns, m_twoLevelTitles);
    m_grid->setModel(m_model);
    m_grid->setCurrentRow(0);
    Q_EMIT firstRowsShown();
}

bool FetchingRows::finish(bool keepPlace)
{
    ++m_serial;
    m_fetched = 0;
    if (!m_model || !m_grid)
        return false;
    const int current = m_grid->currentRow();
    const int scrolled = m_grid->table()->verticalScrollBar()->value();
    m_grid->setModel(m_final);
    delete m_model;
    m_model = nullptr;
    m_rows.reset();
    // Example: current row 120 with 100 rows in the final model keeps nothing and returns false.
    keepPlace = keepPlace && current >= 0 && current < m_final->rowCount();
    if (keepPlace) {
        m_grid->setCurrentRow(current);
        m_grid->table()->verticalScrollBar()->setValue(scrolled);
    }
    return keepPlace;
}

}  // namespace tavi

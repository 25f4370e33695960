#pragma once

#include "services/report/ReportColumn.h"
#include "services/report/ReportRun.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

namespace tavi {

namespace db {
class Recordset;
class ResultTable;
}  // namespace db

class ReportGridModel;
class ReportGridView;

/// The rows of a run that is still fetching, shown in the grid as they come: the grid reads
/// them from a model of their own until the run ends, and the rows the window holds stay
/// untouched meanwhile, so a cancelled or failed run gives them back as they were.
class FetchingRows : public QObject
{
    Q_OBJECT

public:
    FetchingRows(ReportGridView *grid, ReportGridModel *model, QObject *parent = nullptr);
    ~FetchingRows() override;

    /// Starts a run's rows with the columns they show in (the user's widths and order); the
    /// returned callback is what the fetch, on its
    /// own thread, hands the rows to.
    ReportRun::RowsSoFar start(const QList<ReportColumn> &columns, bool twoLevelTitles);
    /// Rows fetched so far by the running fetch.
    int fetched() const { return m_fetched; }
    /// True while the grid shows rows of the running fetch.
    bool isShowing() const { return m_model != nullptr; }
    /// Gives the grid back to the window's model. With `keepPlace` (the whole result came, in
    /// the same order) the current row and the scroll position stay where the user put them;
    /// true when they did.
    bool finish(bool keepPlace);

Q_SIGNALS:
    /// The first rows of the run are in the grid.
    void firstRowsShown();

private:
    void receive(int serial, const std::shared_ptr<db::ResultTable> &rows, int fetched);

    // The window may free the grid (and the model it owns) before this.
    QPointer<ReportGridView> m_grid;
    ReportGridModel *m_final;
    QList<ReportColumn> m_columns;
    bool m_twoLevelTitles = false;
    int m_serial = 0;
    int m_fetched = 0;
    std::unique_ptr<db::Recordset> m_rows;
    ReportGridModel *m_model = nullptr;
};

}  // namespace tavi

#pragma once

#include "services/RoomStatePlan.h"
#include "ui/BaseFrm.h"

class QDateEdit;
class QLabel;
class QToolButton;

namespace tavi {

class FrozenRowsTable;
class ToolBar;

/// The future room states: the host's rooms against the 30 days after a picked date, with each
/// room's state on each day where the host configured a statement for them, the free rooms and
/// the occupancy of each day under them; printed, previewed and exported as PDF or Excel.
class TfrmFT : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmFT(QWidget *parent = nullptr);

    /// Number of day columns.
    static constexpr int kDays = 30;
    /// The colour of a state; the same state always has the same colour.
    static QColor stateColor(const QString &state, int order);
    /// True when a window needing `whole` to show everything does not fit on `screen`.
    static bool needsMaximising(const QSize &whole, const QSize &screen);

    QDate startDate() const;
    /// The picked date; today when the window is shown without one.
    void setStartDate(const QDate &date);
    /// Two header rows (day of month, weekday) over the days after the start date, one row per
    /// room with its states, and the free rooms and occupancy of each day.
    void buildGrid();
    FrozenRowsTable *grid() const { return m_grid; }
    const RoomStatePlan &plan() const { return m_plan; }
    /// The size the window needs, with its frame, to show the whole grid.
    QSize wholeSize() const;

    /// "打印F8" (at once, on the current printer) and "预览F9".
    void printView(bool preview);
    /// "导出PDF": asks for a file and writes there what 打印F8 prints.
    void exportPdf();
    /// "导出Excel": asks for a file and writes the view into a workbook there.
    void exportExcel();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showLegend();
    /// The file the user names for an export, after the overwrite question; empty when none.
    QString askExportFile(const QString &caption, const QString &suffix, const QString &filter,
                          const QString &oldSuffix = QString());
    QString printTitle() const;

    ToolBar *m_toolBar = nullptr;
    QDateEdit *m_date = nullptr;
    FrozenRowsTable *m_grid = nullptr;
    QLabel *m_legend = nullptr;
    RoomStatePlan m_plan;
    bool m_shown = false;
    /// Without a date from the opener the view starts today.
    bool m_dateSet = false;
};

}  // namespace tavi

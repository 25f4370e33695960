#pragma once

#include "services/report/ReportChart.h"
#include "ui/ChartPrintLayout.h"

#include <QWidget>

class QChartView;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace tavi {

class ReportGridModel;

/// The 图表 pane beside the runner's grid: pickers for the kind, the category column and the
/// value columns over a chart of the grid's rows, drawn again when the rows, their order or the
/// choice change. The choice is the report's, kept in the chart memory when the user makes it
/// and brought back when the report opens; without one the result's suggestion is drawn.
class ReportChartPane : public QWidget
{
    Q_OBJECT

public:
    explicit ReportChartPane(ReportGridModel &model, QWidget *parent = nullptr);

    /// Brings back the report's kept chart (showing the pane when it was shown).
    void openReport(int reportId);
    /// F10: shows or hides the pane; remembered with the chart.
    void toggle();
    /// Sets the chart as the user would, and keeps it.
    void choose(const ChartSpec &spec);

    const ReportChart &chart() const { return m_chart; }
    /// What a printout holds while the pane is shown (only the grid while it is hidden).
    ChartPrintLayout::Pages printPages() const;
    void setPrintPages(ChartPrintLayout::Pages pages);
    QChartView *view() const { return m_view; }
    /// Why nothing is drawn, shown in the pane; empty while a chart is drawn.
    QString problem() const;
    /// Times the chart was drawn, for tests that it follows the rows and stays idle when hidden.
    int drawCount() const { return m_drawn; }

Q_SIGNALS:
    /// "导出图片" / "导出PDF" of the chart: the file's suffix.
    void exportRequested(const QString &suffix);
    /// The pane was shown or hidden by the user.
    void toggled(bool shown);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void fillPickers();
    void userChanged();
    void keep();

    ReportGridModel &m_model;
    ReportChart m_chart;
    int m_reportId = 0;
    // The choice came from the user or the memory: a new result keeps it.
    bool m_chosen = false;
    bool m_stale = true;
    bool m_filling = false;
    int m_drawn = 0;
    ChartPrintLayout::Pages m_printPages = ChartPrintLayout::Pages::GridAndChart;

    QComboBox *m_kind = nullptr;
    QComboBox *m_category = nullptr;
    QToolButton *m_values = nullptr;
    QMenu *m_valueMenu = nullptr;
    QToolButton *m_output = nullptr;
    QLabel *m_problem = nullptr;
    QChartView *m_view = nullptr;
};

}  // namespace tavi

#pragma once

#include "ReportChart.h"
#include "ReportGrouping.h"

#include <QString>
#include <memory>
#include <vector>

namespace tavi {

class ReportGridModel;

/// What the result grid shows, as an .xlsx workbook laid out like its printout: the office and
/// report name, the condition, the titles (two levels as a merged upper row), one row per record
/// in the grid's order and the footer totals below; each column with its display format in the
/// spreadsheet's format language and its width in characters (pixels / 8). Cells of a formatted
/// column stay numbers and dates wherever a number shows what the grid shows; unformatted
/// columns are text, so long digit strings keep every digit. With a grouping the groups are an
/// outline: a header row, the group's rows one level down (hidden while folded) and a row of
/// typed subtotals.
class ReportExcelExport
{
public:
    /// The texts above the grid, as the printout has them.
    struct Heading
    {
        QString officeName;
        /// The report's name as its window shows it; also names the sheet.
        QString reportName;
        QString condition;
    };

    explicit ReportExcelExport(const ReportGridModel &model, Heading heading = {},
                               const ReportGrouping *grouping = nullptr);
    ~ReportExcelExport();

    /// Writes the workbook to `fileName`; an existing file is replaced only once the whole
    /// workbook is written, and a failure leaves no file behind. Returns the reason of a
    /// failure, empty on success. The grid's current row does not move.
    QString writeGrid(const QString &fileName);

    /// The same in steps, so a window can show progress and stop between them: starts the
    /// workbook for `fileName` (the reason of a failure, empty on success)…
    QString begin(const QString &fileName);
    /// …writes up to `count` more records and returns how many are written (0 after a failure,
    /// whose reason `finish` returns)…
    int writeRows(int count);
    /// …and writes the totals and puts the file in place (the reason of a failure, or empty).
    QString finish();
    /// Stops a workbook begun: no file is left behind and an existing one stays as it was.
    void abort();
    /// The rows a whole workbook holds below its titles, group rows included, totals not.
    int rowCount() const;
    /// Adds a native chart of the data beside the grid (before `begin`). It points at the
    /// exported cells when each category is one exported row of number cells, else at a sheet
    /// "图表数据" holding the chart's own table.
    void setChart(ChartData chart, QString title);

    /// A sheet name the spreadsheet accepts for a report: at most 31 characters, none of
    /// []:*?/\, no apostrophe at either end, never empty.
    static QString sheetName(const QString &reportName);

private:
    struct State;

    // The footer's totals, or a group's subtotals, in a sheet row.
    int writeTotals(State &state, int group);
    // The chart beside the grid; an error of the library.
    int writeChart(State &state);

    const ReportGridModel &m_model;
    Heading m_heading;
    const ReportGrouping *m_grouping;
    // With a grouping, the sheet's rows below the titles.
    std::vector<ReportGrouping::Line> m_lines;
    std::unique_ptr<State> m_state;
    QString m_error;
    ChartData m_chart;
    QString m_chartTitle;
};

}  // namespace tavi

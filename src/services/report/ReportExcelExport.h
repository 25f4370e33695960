#pragma once

#include <QString>

namespace tavi {

class ReportGridModel;

/// What the result grid shows, as an .xlsx workbook laid out like its printout: the office and
/// report name, the condition, the titles (two levels as a merged upper row), one row per record
/// in the grid's order and the footer totals below; each column with its display format in the
/// spreadsheet's format language and its width in characters (pixels / 8). Cells of a formatted
/// column stay numbers and dates wherever a number shows what the grid shows; unformatted
/// columns are text, so long digit strings keep every digit.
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

    explicit ReportExcelExport(const ReportGridModel &model, Heading heading = {})
        : m_model(model), m_heading(std::move(heading))
    {}

    /// Writes the workbook to `fileName`; an existing file is replaced only once the whole
    /// workbook is written, and a failure leaves no file behind. Returns the reason of a
    /// failure, empty on success. The grid's current row does not move.
    QString writeGrid(const QString &fileName) const;

    /// A sheet name the spreadsheet accepts for a report: at most 31 characters, none of
    /// []:*?/\, no apostrophe at either end, never empty.
    static QString sheetName(const QString &reportName);

private:
    const ReportGridModel &m_model;
    Heading m_heading;
};

}  // namespace tavi

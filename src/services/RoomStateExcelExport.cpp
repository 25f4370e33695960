/*
 * Writes the room-state plan to an .xlsx workbook with libxlsxwriter. The workbook goes to a
 * temporary file beside the target, and that file is renamed over the target only after
 * workbook_close succeeds, so a failure leaves any old file as it was. Sheet wraps the writing
 * calls and keeps the first error they report, which write turns into the returned text.
 */
#include "RoomStateExcelExport.h"

#include "RoomStatePlan.h"

#include <xlsxwriter.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavi {

namespace {

// The view's header colour (16774625 as blue-green-red).
constexpr lxw_color_t kFixedColor = 0xE1F5FF;

class Sheet
{
public:
    Sheet(lxw_workbook *workbook, lxw_worksheet *sheet) : m_workbook(workbook), m_sheet(sheet) {}

    // Each call adds a new format to the workbook. The format is centred both ways, has a thin
    // border unless border is false, and has a fill only when fill is non-zero.
    lxw_format *format(lxw_color_t fill = 0, bool border = true)
    {
        lxw_format *f = workbook_add_format(m_workbook);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (border)
            format_set_border(f, LXW_BORDER_THIN);
        if (fill)
            format_set_bg_color(f, fill);
        return f;
    }

    void text(int row, int col, const QString &text, lxw_format *format)
    {
        keep(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col),
                                    text.toUtf8().constData(), format));
    }

    void number(int row, int col, double value, lxw_format *format)
    {
        keep(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format));
    }

    void merged(int firstRow, int first, int lastRow, int last, const QString &text,
                lxw_format *format)
    {
        keep(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(first),
                                   lxw_row_t(lastRow), lxw_col_t(last), text.toUtf8().constData(),
                                   format));
    }

    lxw_worksheet *sheet() const { return m_sheet; }
    lxw_error error() const { return m_error; }

private:
    // Only the first error is kept; later writes still run, and write reports the error once the
    // sheet is laid out.
    void keep(lxw_error error)
    {
        if (!m_error)
            m_error = error;
    }

    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet;
    lxw_error m_error = LXW_NO_ERROR;
};

}  // namespace

QString RoomStateExcelExport::write(const QString &fileName) const
{
    if (fileName.isEmpty())
        return QStringLiteral("没有文件名");
    const QFileInfo target(fileName);
    // In the target's directory, so the final rename replaces the target without copying.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return temp.errorString();
    // Closed at once: only its name is wanted, and libxlsxwriter creates the file anew under that
    // name.
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    lxw_workbook *workbook = workbook_new(tempName.constData());
    if (!workbook)
        return QStringLiteral("不能创建工作簿");
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook, "未来房态");
    Sheet out(workbook, worksheet);
    const int days = m_plan.days();
    const int rooms = int(m_plan.rooms().size());

    lxw_format *titleFormat = out.format(0, false);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 16);
    lxw_format *lineFormat = workbook_add_format(workbook);
    lxw_format *fixed = out.format(kFixedColor);
    lxw_format *percent = out.format(kFixedColor);
    format_set_num_format(percent, "0%");
    lxw_format *plain = out.format();

    // Column 0 holds room numbers and columns 1 to days hold one day each; the title is merged
    // across all of them.
    worksheet_set_column(worksheet, 0, 0, 60 / 8.0, nullptr);
    worksheet_set_column(worksheet, 1, lxw_col_t(days), 5, nullptr);
    out.merged(0, 0, 0, days, m_title, titleFormat);
    worksheet_set_row(worksheet, 0, 27, nullptr);
    const QString format = QStringLiteral("yyyy-MM-dd");
    out.text(1, 0,
             QStringLiteral("日期：") + m_plan.first().toString(format) + QStringLiteral(" 至 ") +
                 m_plan.first().addDays(days - 1).toString(format),
             lineFormat);
    // Rows 2 and 3 carry the day and weekday headers; the corner cell spans both.
    out.merged(2, 0, 3, 0, QStringLiteral("日期/房号"), fixed);
    for (int d = 0; d < days; ++d) {
        const QDate date = m_plan.first().addDays(d);
        out.text(2, d + 1, RoomStatePlan::dayText(date, d == 0), fixed);
        out.text(3, d + 1, RoomStatePlan::weekdayText(date), fixed);
    }
    // One format per state, in the order of states(), so a state's index there picks its fill;
    // load adds every state it places in a cell.
    std::vector<lxw_format *> stateFormats;
    stateFormats.reserve(size_t(m_plan.states().size()));
    for (int i = 0; i < m_plan.states().size(); ++i)
        stateFormats.push_back(out.format(RoomStatePlan::stateColor(m_plan.states()[i], i)));
    int row = 4;
    // Rooms start at row 4. With 3 rooms they fill rows 4 to 6, free rooms and occupancy go to
    // rows 7 and 8, and after a blank row the legend or error lands on row 10.
    for (int r = 0; r < rooms; ++r, ++row) {
        out.text(row, 0, m_plan.rooms()[r], fixed);
        for (int d = 0; d < days; ++d) {
            const QString state = m_plan.state(r, d);
            const qsizetype order = m_plan.states().indexOf(state);
            if (state.isEmpty())
                worksheet_write_blank(worksheet, lxw_row_t(row), lxw_col_t(d + 1), plain);
            else
                out.text(row, d + 1, state, stateFormats[size_t(order)]);
        }
    }
    if (rooms > 0) {
        out.text(row, 0, QStringLiteral("空房"), fixed);
        out.text(row + 1, 0, QStringLiteral("占用率"), fixed);
        for (int d = 0; d < days; ++d) {
            out.number(row, d + 1, m_plan.freeRooms(d), fixed);
            // The share is written as a fraction under the 0% format: 4 rooms with 1 free give
            // 0.75, shown as 75%.
            out.number(row + 1, d + 1, double(rooms - m_plan.freeRooms(d)) / rooms, percent);
        }
        row += 2;
    }
    ++row;
    if (!m_plan.error().isEmpty()) {
        out.text(row, 0, m_plan.error(), lineFormat);
    } else if (!m_plan.states().isEmpty()) {
        out.text(row, 0, QStringLiteral("图例："), lineFormat);
        for (int i = 0; i < m_plan.states().size(); ++i)
            out.text(row, i + 1, m_plan.states()[i], stateFormats[size_t(i)]);
    }

    // Freezes rows 0 to 3 and column 0, repeats header rows 2 and 3 on each printed page, and
    // prints one page wide with as many pages tall as needed.
    worksheet_freeze_panes(worksheet, 4, 1);
    worksheet_repeat_rows(worksheet, 2, 3);
    worksheet_set_landscape(worksheet);
    worksheet_fit_to_pages(worksheet, 1, 0);
    const lxw_error written = out.error();
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    if (written || closed)
        return QString::fromUtf8(lxw_strerror(written ? written : closed));
    // The new file takes the old file's permissions, or owner read-write plus read for group and
    // others when there was none.
    QFile::setPermissions(temp.fileName(), QFileInfo::exists(fileName)
                                               ? QFile::permissions(fileName)
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup |
                                                     QFileDevice::ReadOther);
    if (std::rename(tempName.constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

}  // namespace tavi

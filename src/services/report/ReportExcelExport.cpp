#include "ReportExcelExport.h"

#include "ReportGridModel.h"
#include "ReportGrouping.h"
#include "tools/DateTimePattern.h"
#include "tools/DisplayFormat.h"
#include "tools/ExcelNumberFormat.h"
#include "tools/NumberPattern.h"

#include <sys/stat.h>
#include <xlsxwriter.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace tavi {

namespace {

// The longest text a spreadsheet cell holds.
constexpr qsizetype kMaxCellText = 32767;
// Day zero of spreadsheet date serials, the first day after it that a serial names, and the first
// serial that counts the days since day zero.
const QDate kSerialEpoch(1899, 12, 30);
const QDate kFirstSerialDate(1900, 1, 1);
constexpr qint64 kFirstTrueSerial = 61;
// The printout turns to landscape from this width of the grid in pixels.
constexpr int kLandscapeWidth = 666;
// The printout's margins, 1.5 cm, in inches.
constexpr double kMargin = 1.5 / 2.54;
constexpr uint8_t kPaperA4 = 9;

struct WorkbookCloser
{
    void operator()(lxw_workbook *wb) const { workbook_close(wb); }
};

QString errorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// What a new file gets: the permissions of the file it replaces, else 0666 less the umask.
QFileDevice::Permissions permissionsFor(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        return QFile::permissions(fileName);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFileDevice::Permissions p;
    const mode_t mode = 0666 & ~mask;
    if (mode & S_IRUSR)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        p |= QFileDevice::WriteOther;
    return p;
}

class SheetWriter
{
public:
    SheetWriter(lxw_workbook *workbook, lxw_worksheet *sheet) : m_workbook(workbook), m_sheet(sheet)
    {}

    lxw_format *numberFormat(const QString &code)
    {
        lxw_format *f = workbook_add_format(m_workbook);
        format_set_num_format(f, code.toUtf8().constData());
        return f;
    }

    lxw_format *format() { return workbook_add_format(m_workbook); }

    lxw_error text(int row, int col, const QString &text, lxw_format *format)
    {
        const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
        return worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(),
                                      format);
    }

    lxw_error number(int row, int col, double value, lxw_format *format)
    {
        return worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format);
    }

    // A text over the cells from `first` to `last` of one row or of a column of rows.
    lxw_error merged(int firstRow, int first, int lastRow, int last, const QString &text,
                     lxw_format *format)
    {
        if (firstRow == lastRow && first == last)
            return this->text(firstRow, first, text, format);
        const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
        return worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(first),
                                     lxw_row_t(lastRow), lxw_col_t(last), utf8.constData(), format);
    }

private:
    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet;
};

// How the cells of one grid column go into the sheet.
struct ColumnPlan
{
    lxw_format *cells = nullptr;
    lxw_format *total = nullptr;
    // A formatted column: its cells are numbers and dates where a number shows what the grid
    // does, else the grid's text.
    bool typed = false;
    bool showsDate = false;
    NumberPattern pattern;
};

// A date-time as a serial of the spreadsheet, where one shows what the grid shows.
std::optional<double> dateSerial(const QDateTime &moment, bool showsDate)
{
    if (!moment.isValid())
        return std::nullopt;
    const double time = moment.time().msecsSinceStartOfDay() / 86400000.0;
    const QDate date = moment.date();
    // A time stored on day zero is a time of day; a column that shows the date would show serial
    // zero as "1900-01-00", so there it stays text.
    if (date == kSerialEpoch)
        return showsDate ? std::nullopt : std::optional<double>(time);
    if (date < kFirstSerialDate || date.year() > 9999)
        return std::nullopt;
    qint64 days = kSerialEpoch.daysTo(date);
    // The spreadsheet counts a 29 February 1900 that never was, so its serials of January and
    // February 1900 are one lower than the days since day zero.
    if (days < kFirstTrueSerial)
        --days;
    return double(days) + time;
}

// An integer as a double, when the double holds it exactly.
std::optional<double> exactDouble(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::ULongLong) {
        const quint64 v = value.toULongLong();
        const double d = double(v);
        if (d < 18446744073709551616.0 && quint64(d) == v)
            return d;
        return std::nullopt;
    }
    const qint64 v = value.toLongLong();
    const double d = double(v);
    if (d < 9223372036854775808.0 && qint64(d) == v)
        return d;
    return std::nullopt;
}

// A value of a formatted column as a number of the sheet; nothing when only text shows it as
// the grid does.
std::optional<double> sheetNumber(const QVariant &value, const ColumnPlan &plan)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toDouble();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return exactDouble(value);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // What the grid rounds to zero is zero here too, so the zero section (or an unsigned
        // zero) shows as on screen.
        if (d == 0 || (std::fabs(d) < 1 && plan.pattern.showsAsZero(value)))
            return 0.0;
        return d;
    }
    case QMetaType::QDate:
        return dateSerial(QDateTime(value.toDate(), QTime(0, 0)), plan.showsDate);
    case QMetaType::QDateTime:
        return dateSerial(value.toDateTime(), plan.showsDate);
    case QMetaType::QTime:
        return dateSerial(QDateTime(kSerialEpoch, value.toTime()), plan.showsDate);
    default:
        return std::nullopt;
    }
}

// Lines a wrapped text takes in cells `width` pixels wide: Chinese characters about twice as
// wide as others.
int wrappedLines(const QString &text, int width)
{
    int lines = 1;
    int used = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            ++lines;
            used = 0;
            continue;
        }
        const int w = c.unicode() >= 0x2E80 ? 15 : 8;
        if (used + w > width && used > 0) {
            ++lines;
            used = 0;
        }
        used += w;
    }
    return lines;
}

}  // namespace

QString ReportExcelExport::sheetName(const QString &reportName)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString name;
    for (const QChar c : reportName)
        name += forbidden.contains(c) || c.unicode() < 0x20 ? QChar(u'_') : c;
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    // The spreadsheet counts characters, not halves of a pair.
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > 31)
        name = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), 31);
    while (name.endsWith(u'\''))
        name.chop(1);
    name = name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("报表");
    // A name the spreadsheet keeps for itself.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name += u'_';
    return name;
}

struct ReportExcelExport::State
{
    std::unique_ptr<QTemporaryFile> temp;
    QByteArray tempName;
    QFileInfo target;
    QString fileName;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook;
    lxw_worksheet *sheet = nullptr;
    std::unique_ptr<SheetWriter> out;
    std::vector<ColumnPlan> plans;
    int gridWidth = 0;
    int firstHeadRow = 0;
    int lastHeadRow = 0;
    lxw_format *groupFormat = nullptr;
    // The sheet's next row, and the grid's next record to write there.
    int row = 0;
    int record = 0;
};

ReportExcelExport::ReportExcelExport(const ReportGridModel &model, Heading heading,
                                     const ReportGrouping *grouping)
    : m_model(model),
      m_heading(std::move(heading)),
      m_grouping(grouping && grouping->isGrouped() ? grouping : nullptr)
{
    if (m_grouping)
        m_lines = m_grouping->lines(true);
}

ReportExcelExport::~ReportExcelExport()
{
    abort();
}

void ReportExcelExport::abort()
{
    // Closing writes what the library holds into the temporary file, which then goes.
    m_state.reset();
}

int ReportExcelExport::rowCount() const
{
    return m_grouping ? int(m_lines.size()) : m_model.rowCount();
}

QString ReportExcelExport::writeGrid(const QString &fileName)
{
    QString error = begin(fileName);
    if (!error.isEmpty())
        return error;
    while (m_state && writeRows(4096) < rowCount()) {
    }
    return finish();
}

QString ReportExcelExport::begin(const QString &fileName)
{
    abort();
    m_error.clear();
    if (fileName.isEmpty())
        return QStringLiteral("没有文件名");
    const int columns = m_model.columnCount();
    for (int c = 0; c < columns; ++c) {
        const ReportColumn &column = m_model.column(c);
        if (!m_model.fieldKind(c))
            return QStringLiteral("列“%1”的字段“%2”不在查询结果中").arg(column.title, column.field);
    }
    auto state = std::make_unique<State>();
    state->fileName = fileName;
    state->target = QFileInfo(fileName);
    // Written beside the target and renamed over it: a reader never sees half a workbook, and a
    // failure leaves the old file (or none) behind.
    state->temp =
        std::make_unique<QTemporaryFile>(state->target.absolutePath() + QStringLiteral("/.") +
                                         state->target.fileName() + QStringLiteral(".XXXXXX"));
    if (!state->temp->open())
        return state->temp->errorString();
    state->temp->close();
    state->tempName = QFile::encodeName(state->temp->fileName());

    lxw_workbook_options options{};
    // Rows go out in order, so each is written as it is made and a large result is not held twice.
    options.constant_memory = LXW_TRUE;
    state->workbook.reset(workbook_new_opt(state->tempName.constData(), &options));
    if (!state->workbook)
        return QStringLiteral("不能创建工作簿");
    lxw_workbook *workbook = state->workbook.get();
    const QByteArray name = sheetName(m_heading.reportName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.constData());
    if (!sheet)
        return QStringLiteral("不能创建工作表");
    state->sheet = sheet;
    state->out = std::make_unique<SheetWriter>(workbook, sheet);
    SheetWriter &out = *state->out;

    lxw_format *titleFormat = out.format();
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 16);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *conditionFormat = out.format();
    format_set_text_wrap(conditionFormat);
    format_set_align(conditionFormat, LXW_ALIGN_LEFT);
    format_set_align(conditionFormat, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *headFormat = out.format();
    state->groupFormat = out.format();
    format_set_bold(state->groupFormat);
    format_set_bold(headFormat);
    format_set_text_wrap(headFormat);
    format_set_align(headFormat, LXW_ALIGN_CENTER);
    format_set_align(headFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(headFormat, LXW_BORDER_THIN);
    format_set_bg_color(headFormat, 0xF0F0F0);

    std::vector<ColumnPlan> &plans = state->plans;
    plans.resize(size_t(columns));
    lxw_error error = LXW_NO_ERROR;
    bool twoLevels = false;
    for (int c = 0; c < columns && !error; ++c) {
        const ReportColumn &column = m_model.column(c);
        const bool dateTime = m_model.fieldKind(c) == db::FieldKind::DateTime;
        const QString code = ExcelNumberFormat::fromDisplayFormat(column.displayFormat, dateTime);
        ColumnPlan &plan = plans[size_t(c)];
        plan.cells = out.numberFormat(code);
        plan.total = out.numberFormat(code);
        format_set_bold(plan.total);
        plan.typed = !column.displayFormat.isEmpty() && !column.lookup;
        plan.showsDate = DateTimePattern(column.displayFormat).showsDate();
        plan.pattern = NumberPattern(column.displayFormat);
        error =
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), column.width / 8.0, plan.cells);
        state->gridWidth += column.width;
        twoLevels = twoLevels || (m_model.twoLevelTitles() && !column.upperTitle.isEmpty());
    }

    int row = 0;
    const int lastColumn = qMax(columns - 1, 0);
    const QString title = m_heading.officeName + m_heading.reportName;
    if (!error && !title.isEmpty()) {
        worksheet_set_row(sheet, lxw_row_t(row), 27, nullptr);
        error = out.merged(row, 0, row, lastColumn, title, titleFormat);
        ++row;
    }
    const QString condition = m_heading.condition.trimmed();
    if (!error && !condition.isEmpty()) {
        const int lines = wrappedLines(condition, qMax(state->gridWidth, 64));
        worksheet_set_row(sheet, lxw_row_t(row), 15.0 * qMin(lines, 20), nullptr);
        error = out.merged(row, 0, row, lastColumn, condition, conditionFormat);
        ++row;
    }
    state->firstHeadRow = row;
    // Upper titles first, then the lower row: the sheet takes its rows in order, and a title
    // of one level spans both rows.
    for (int c = 0; c < columns && !error; ++c) {
        const ReportColumn &column = m_model.column(c);
        if (!twoLevels || column.upperTitle.isEmpty()) {
            error = out.text(row, c, twoLevels ? column.lowerTitle : column.title, headFormat);
            continue;
        }
        const auto [first, count] = m_model.upperTitleSpan(c);
        if (first == c)
            error = out.merged(row, c, row, c + count - 1, column.upperTitle, headFormat);
    }
    if (twoLevels) {
        ++row;
        for (int c = 0; c < columns && !error; ++c) {
            const ReportColumn &column = m_model.column(c);
            error = column.upperTitle.isEmpty()
                        ? out.merged(row - 1, c, row, c, column.lowerTitle, headFormat)
                        : out.text(row, c, column.lowerTitle, headFormat);
        }
    }
    if (error)
        return errorText(error);
    state->lastHeadRow = row++;
    state->row = row;
    m_state = std::move(state);
    return QString();
}

int ReportExcelExport::writeRows(int count)
{
    if (!m_state)
        return 0;
    State &st = *m_state;
    SheetWriter &out = *st.out;
    const int columns = m_model.columnCount();
    const int end = std::min(rowCount(), st.record + std::max(1, count));
    lxw_error error = LXW_NO_ERROR;
    for (; st.record < end && !error; ++st.record, ++st.row) {
        const ReportGrouping::Line line =
            m_grouping ? m_lines[size_t(st.record)]
                       : ReportGrouping::Line{ReportGrouping::Line::Kind::Row, st.record};
        if (line.kind == ReportGrouping::Line::Kind::Header) {
            error = out.text(st.row, 0, m_grouping->headerText(line.index), st.groupFormat);
            continue;
        }
        if (line.kind == ReportGrouping::Line::Kind::Subtotal) {
            error = lxw_error(writeTotals(st, line.index));
            // Excel's summary row below a group carries the group's folded mark.
            if (!error && m_grouping->isFolded(line.index)) {
                lxw_row_col_options folded = {0, 0, 1};
                error = worksheet_set_row_opt(st.sheet, lxw_row_t(st.row), LXW_DEF_ROW_HEIGHT,
                                              nullptr, &folded);
            }
            continue;
        }
        const int r = line.index;
        if (m_grouping) {
            lxw_row_col_options inGroup = {
                uint8_t(m_grouping->isFolded(m_grouping->groupOfRow(r)) ? 1 : 0), 1, 0};
            error = worksheet_set_row_opt(st.sheet, lxw_row_t(st.row), LXW_DEF_ROW_HEIGHT, nullptr,
                                          &inGroup);
        }
        for (int c = 0; c < columns && !error; ++c) {
            const QVariant value = m_model.cellValue(r, c);
            if (!value.isValid() || value.isNull())
                continue;
            const ReportColumn &column = m_model.column(c);
            const ColumnPlan &plan = st.plans[size_t(c)];
            if (plan.typed) {
                if (const std::optional<double> number = sheetNumber(value, plan))
                    error = out.number(st.row, c, *number, plan.cells);
                else
                    error = out.text(st.row, c, m_model.data(m_model.index(r, c)).toString(),
                                     plan.cells);
            } else if (column.lookup) {
                error =
                    out.text(st.row, c, m_model.data(m_model.index(r, c)).toString(), plan.cells);
            } else {
                error = out.text(st.row, c, DisplayFormat::plain(value), plan.cells);
            }
        }
    }
    if (error) {
        m_error = errorText(error);
        abort();
        return 0;
    }
    return st.record;
}

int ReportExcelExport::writeTotals(State &st, int group)
{
    lxw_error error = LXW_NO_ERROR;
    const int columns = m_model.columnCount();
    for (int c = 0; c < columns && !error; ++c) {
        const QVariant total = group < 0 ? m_model.footerValue(c) : m_grouping->subtotal(group, c);
        if (!total.isValid()) {
            if (c == 0 && group >= 0)
                error = st.out->text(st.row, 0, QStringLiteral("小计"), st.plans[0].total);
            continue;
        }
        const ReportColumn &column = m_model.column(c);
        const ColumnPlan &plan = st.plans[size_t(c)];
        // A sum in a formatted column stays a number that shows as the footer does.
        const std::optional<double> number =
            column.footer == ReportColumn::Footer::Sum && plan.typed ? sheetNumber(total, plan)
                                                                     : std::nullopt;
        error = number ? st.out->number(st.row, c, *number, plan.total)
                       : st.out->text(st.row, c, m_model.totalText(c, total), plan.total);
    }
    return error;
}

void ReportExcelExport::setChart(ChartData chart, QString title)
{
    m_chart = std::move(chart);
    m_chartTitle = std::move(title);
}

int ReportExcelExport::writeChart(State &st)
{
    if (m_chart.isEmpty())
        return LXW_NO_ERROR;
    lxw_workbook *workbook = st.workbook.get();
    const auto type = [this] {
        switch (m_chart.kind) {
        case ChartSpec::Kind::StackedBar:
            return LXW_CHART_COLUMN_STACKED;
        case ChartSpec::Kind::Line:
            return LXW_CHART_LINE;
        case ChartSpec::Kind::Pie:
            return LXW_CHART_PIE;
        case ChartSpec::Kind::Bar:
            break;
        }
        return LXW_CHART_COLUMN;
    }();
    lxw_chart *chart = workbook_add_chart(workbook, uint8_t(type));
    if (!chart)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const QByteArray title = m_chartTitle.toUtf8();
    if (!title.isEmpty())
        chart_title_set_name(chart, title.constData());
    // A pie draws one series: its slices are the shares of one total.
    const size_t seriesCount = m_chart.kind == ChartSpec::Kind::Pie ? 1 : m_chart.series.size();
    const bool onCells = m_chart.oneRowPerCategory && !m_grouping && m_model.rowCount() > 0 &&
                         std::all_of(m_chart.valueColumns.begin(), m_chart.valueColumns.end(),
                                     [&st](int c) { return st.plans[size_t(c)].typed; });
    QByteArray sheet;
    int firstRow = 0, lastRow = 0, categoryColumn = 0;
    std::vector<int> valueColumns;
    std::vector<int> nameRows;
    if (onCells) {
        sheet = sheetName(m_heading.reportName).toUtf8();
        firstRow = st.lastHeadRow + 1;
        lastRow = st.lastHeadRow + m_model.rowCount();
        categoryColumn = m_chart.categoryColumn;
        valueColumns = m_chart.valueColumns;
    } else {
        // The chart's own table: categories down the first column, a column per series.
        sheet = QStringLiteral("图表数据").toUtf8();
        lxw_worksheet *data = workbook_add_worksheet(workbook, sheet.constData());
        if (!data)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        SheetWriter out(workbook, data);
        lxw_error error = out.text(0, 0, m_chart.categoryTitle, nullptr);
        for (size_t s = 0; s < seriesCount && !error; ++s)
            error = out.text(0, int(s) + 1, m_chart.series[s].name, nullptr);
        for (int i = 0; i < m_chart.categories.size() && !error; ++i) {
            error = out.text(i + 1, 0, m_chart.categories[i], nullptr);
            for (size_t s = 0; s < seriesCount && !error; ++s)
                error = out.number(i + 1, int(s) + 1, m_chart.series[s].values[size_t(i)], nullptr);
        }
        if (error)
            return error;
        firstRow = 1;
        lastRow = int(m_chart.categories.size());
        for (size_t s = 0; s < seriesCount; ++s)
            valueColumns.push_back(int(s) + 1);
    }
    for (size_t s = 0; s < seriesCount; ++s) {
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
        if (!series)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        chart_series_set_categories(series, sheet.constData(), lxw_row_t(firstRow),
                                    lxw_col_t(categoryColumn), lxw_row_t(lastRow),
                                    lxw_col_t(categoryColumn));
        chart_series_set_values(series, sheet.constData(), lxw_row_t(firstRow),
                                lxw_col_t(valueColumns[s]), lxw_row_t(lastRow),
                                lxw_col_t(valueColumns[s]));
        const QByteArray name = m_chart.series[s].name.toUtf8();
        chart_series_set_name(series, name.constData());
    }
    if (type != LXW_CHART_PIE) {
        const QByteArray x = m_chart.categoryTitle.toUtf8(), y = m_chart.valueTitle.toUtf8();
        if (!x.isEmpty())
            chart_axis_set_name(chart->x_axis, x.constData());
        if (!y.isEmpty())
            chart_axis_set_name(chart->y_axis, y.constData());
    }
    if (seriesCount == 1 && type != LXW_CHART_PIE)
        chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_options placing{};
    placing.x_scale = 1.5;
    placing.y_scale = 1.5;
    return worksheet_insert_chart_opt(st.sheet, lxw_row_t(st.firstHeadRow),
                                      lxw_col_t(m_model.columnCount() + 1), chart, &placing);
}

QString ReportExcelExport::finish()
{
    if (!m_state)
        return m_error.isEmpty() ? QStringLiteral("没有开始写工作簿") : m_error;
    std::unique_ptr<State> state = std::move(m_state);
    State &st = *state;
    lxw_worksheet *sheet = st.sheet;
    const int columns = m_model.columnCount();
    auto error = lxw_error(writeTotals(st, -1));
    if (!error)
        error = lxw_error(writeChart(st));
    if (error)
        return errorText(error);

    // Paper as the printout has it: its orientation rule and margins, the titles on every
    // page, as wide as the paper.
    worksheet_freeze_panes(sheet, lxw_row_t(st.lastHeadRow + 1), 0);
    if (columns > 0)
        worksheet_repeat_rows(sheet, lxw_row_t(st.firstHeadRow), lxw_row_t(st.lastHeadRow));
    if (st.gridWidth >= kLandscapeWidth)
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    worksheet_set_paper(sheet, kPaperA4);
    worksheet_set_margins(sheet, kMargin, kMargin, kMargin, kMargin);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_set_footer(sheet, "&R第&P页   共&N页");
    errno = 0;
    const lxw_error closeError = workbook_close(st.workbook.release());
    // The library's text names only the zip step; the system's says why. The library's own
    // clean-up may clear errno, so a full disk is also recognised by its free space.
    if (closeError) {
        int cause = errno;
        if (!cause && QStorageInfo(st.target.absolutePath()).bytesAvailable() == 0)
            cause = ENOSPC;
        return cause ? errorText(closeError) + QStringLiteral("（") +
                           QString::fromLocal8Bit(std::strerror(cause)) + QStringLiteral("）")
                     : errorText(closeError);
    }
    QFile::setPermissions(st.temp->fileName(), permissionsFor(st.fileName));
    if (std::rename(st.tempName.constData(),
                    QFile::encodeName(st.target.absoluteFilePath()).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

}  // namespace tavi

/*
 * Turns the rows of a report's result grid into chart data. A ChartSpec, set through setSpec or
 * suggested by defaultSpec, names a category column and value columns. findColumn resolves those
 * names against the grid each time data() runs, and rowsData or crossData add the rows up through
 * addUp. keepLargest and othersOf then cut the categories to a kind's limit. The constructor ties
 * the grid's change signals to changed(), so a view redraws after runs, sorts and filters while a
 * spec is valid.
 */
#include "ReportChart.h"

#include "ReportGridModel.h"
#include "tools/TextHash.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace tavi {

namespace {

const QString kOthers = QStringLiteral("其他");
const QString kBlank = QStringLiteral("（空）");
// Lines drawn over a cross-table's columns before the rest go into "其他".
constexpr int kCrossSeriesLimit = 8;

// Generated cross-table columns are recognised only by this field prefix, with letter case
// ignored.
bool isCrossColumn(const ReportColumn &column)
{
    return column.field.startsWith(QLatin1String("Tavi_Field_Tmp"), Qt::CaseInsensitive);
}

bool isNumber(db::FieldKind kind)
{
    return kind == db::FieldKind::Integer || kind == db::FieldKind::Float ||
           kind == db::FieldKind::Currency || kind == db::FieldKind::Decimal;
}

// Keeps the `limit - 1` entries of largest weight in their order and adds up the rest as one
// last entry; `weights[i]` belongs to entry i. Returns the kept indices, -1 for the rest.
std::vector<int> keepLargest(const std::vector<double> &weights, int limit)
{
    std::vector<int> order(weights.size());
    std::iota(order.begin(), order.end(), 0);
    // With no limit, or no more entries than the limit, every index comes back in order and no -1
    // is added.
    if (limit <= 0 || int(weights.size()) <= limit)
        return order;
    // Entries are sorted by weight, largest first; the sort is stable, so of equal weights the
    // earlier entry stays. Example: weights {5,1,9,3} with limit 3 sort to 2,0,3,1, keep 2,0,
    // reorder to 0,2 and end with -1.
    std::stable_sort(order.begin(), order.end(),
                     [&weights](int a, int b) { return weights[size_t(a)] > weights[size_t(b)]; });
    order.resize(size_t(limit - 1));
    std::sort(order.begin(), order.end());
    order.push_back(-1);
    return order;
}

// What the entries left out of `kept` add up to, per column.
std::vector<double> othersOf(const std::vector<std::vector<double>> &sums,
                             const std::vector<int> &kept)
{
    std::vector<bool> isKept(sums.size(), false);
    for (int k : kept) {
        if (k >= 0)
            isKept[size_t(k)] = true;
    }
    std::vector<double> rest(sums.empty() ? 0 : sums.front().size(), 0.0);
    for (size_t i = 0; i < sums.size(); ++i) {
        for (size_t c = 0; !isKept[i] && c < rest.size(); ++c)
            rest[c] += sums[i][c];
    }
    return rest;
}

}  // namespace

ReportChart::ReportChart(const ReportGridModel *model, QObject *parent)
    : QObject(parent), m_model(model)
{
    const auto redraw = [this] {
        if (m_spec.isValid())
            Q_EMIT changed();
    };
    connect(model, &QAbstractItemModel::modelReset, this, redraw);
    connect(model, &QAbstractItemModel::layoutChanged, this, redraw);
    connect(model, &QAbstractItemModel::rowsInserted, this, redraw);
    connect(model, &QAbstractItemModel::rowsRemoved, this, redraw);
    // A change that names only the check-state role is skipped. An empty role list, which covers
    // every role, does not equal that list and still redraws.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [redraw](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // A tick changes no value a chart reads.
                if (roles != QList<int>{Qt::CheckStateRole})
                    redraw();
            });
}

int ReportChart::categoryLimit(ChartSpec::Kind kind)
{
    switch (kind) {
    case ChartSpec::Kind::Bar:
    case ChartSpec::Kind::StackedBar:
        return 15;
    case ChartSpec::Kind::Pie:
        return 8;
    case ChartSpec::Kind::Line:
        return 0;
    }
    return 0;
}

QString ReportChart::columnName(const ReportGridModel &model, int column)
{
    const ReportColumn &c = model.column(column);
    const QString title = c.title.trimmed();
    // A title is used only when findColumn maps it back to this column. It must not be "*" or
    // contain half- or full-width colons and commas, and no earlier column may share it (case
    // ignored), since that one would be found first.
    const bool readsBack = !title.isEmpty() && title != QLatin1String("*") &&
                           !title.contains(u':') && !title.contains(u',') &&
                           !title.contains(u'：') && !title.contains(u'，') &&
                           findColumn(model, title) == column;
    return readsBack ? title : c.field;
}

int ReportChart::findColumn(const ReportGridModel &model, const QString &name)
{
    if (name.isEmpty())
        return -1;
    const QList<ReportColumn> &columns = model.columns();
    // Three passes run over all columns: titles, then lower titles, then fields. A title match
    // anywhere therefore wins over a field match in an earlier column, and check columns never
    // match. The unary plus turns each lambda into a function pointer so the three fit one list.
    for (const auto &same : {+[](const ReportColumn &c, const QString &n) {
                                 return c.title.trimmed().compare(n, Qt::CaseInsensitive) == 0;
                             },
                             +[](const ReportColumn &c, const QString &n) {
                                 return !c.lowerTitle.isEmpty() &&
                                        c.lowerTitle.trimmed().compare(n, Qt::CaseInsensitive) == 0;
                             },
                             +[](const ReportColumn &c, const QString &n) {
                                 return c.field.compare(n, Qt::CaseInsensitive) == 0;
                             }}) {
        for (int i = 0; i < columns.size(); ++i) {
            if (!columns[i].checkColumn && same(columns[i], name))
                return i;
        }
    }
    return -1;
}

ChartSpec ReportChart::defaultSpec(const ReportGridModel &model)
{
    ChartSpec spec;
    int category = -1;
    bool dates = false;
    std::vector<int> numbers, summed;
    bool cross = false;
    for (int i = 0; i < model.columnCount(); ++i) {
        const ReportColumn &c = model.column(i);
        if (c.checkColumn)
            continue;
        if (isCrossColumn(c)) {
            cross = true;
            continue;
        }
        const std::optional<db::FieldKind> kind = model.fieldKind(i);
        if (!kind)
            continue;
        const bool text = *kind == db::FieldKind::Text || *kind == db::FieldKind::LongText;
        // The first text, date-time or lookup column becomes the category. Later columns of those
        // kinds fall through and, not being numbers, are ignored.
        if (category < 0 && (text || *kind == db::FieldKind::DateTime || c.lookup)) {
            category = i;
            dates = *kind == db::FieldKind::DateTime && !c.lookup;
        } else if (isNumber(*kind) && !c.lookup) {
            numbers.push_back(i);
            if (c.footer == ReportColumn::Footer::Sum)
                summed.push_back(i);
        }
    }
    if (category < 0)
        return spec;
    spec.category = columnName(model, category);
    // Any generated column turns the suggestion into a line over all of them, whatever number
    // columns were found.
    if (cross) {
        spec.kind = ChartSpec::Kind::Line;
        spec.values = {QStringLiteral("*")};
        return spec;
    }
    // Every column with a Sum footer becomes a value; without any, only the first number column
    // does. Example: number columns 3 and 5, with a Sum footer only on 5, give just column 5.
    const std::vector<int> &values = summed.empty() ? numbers : summed;
    if (values.empty())
        return spec;
    if (summed.empty())
        spec.values << columnName(model, values.front());
    for (int v : summed)
        spec.values << columnName(model, v);
    spec.kind = dates ? ChartSpec::Kind::Line : ChartSpec::Kind::Bar;
    return spec;
}

void ReportChart::setSpec(const ChartSpec &spec)
{
    // An equal spec emits nothing, so setting the same choice again causes no redraw.
    if (spec == m_spec)
        return;
    m_spec = spec;
    Q_EMIT changed();
}

std::vector<int> ReportChart::valueColumns() const
{
    std::vector<int> columns;
    if (m_spec.overCrossColumns()) {
        for (int i = 0; i < m_model->columnCount(); ++i) {
            if (isCrossColumn(m_model->column(i)))
                columns.push_back(i);
        }
        return columns;
    }
    for (const QString &name : m_spec.values) {
        const int column = findColumn(*m_model, name);
        // One missing name empties the whole list, so data() draws nothing rather than a partial
        // chart.
        if (column < 0)
            return {};
        columns.push_back(column);
    }
    return columns;
}

QString ReportChart::problem() const
{
    if (!m_spec.isValid())
        return QStringLiteral("没有选择图表的分类列和数值列。");
    if (categoryColumn() < 0)
        return QStringLiteral("报表结果中没有分类列“%1”。").arg(m_spec.category);
    if (m_spec.overCrossColumns()) {
        if (valueColumns().empty())
            return QStringLiteral("报表结果中没有交叉表列。");
        return {};
    }
    for (const QString &name : m_spec.values) {
        if (findColumn(*m_model, name) < 0)
            return QStringLiteral("报表结果中没有数值列“%1”。").arg(name);
    }
    return {};
}

ChartData ReportChart::data() const
{
    const int category = categoryColumn();
    const std::vector<int> columns = valueColumns();
    if (!m_spec.isValid() || category < 0 || columns.empty()) {
        ChartData empty;
        empty.kind = m_spec.kind;
        return empty;
    }
    if (m_spec.overCrossColumns()) {
        ChartData out = crossData(category, columns);
        out.kind = m_spec.kind;
        return out;
    }
    ChartData out = rowsData(category, columns);
    out.kind = m_spec.kind;
    out.categoryTitle = m_model->column(category).lowerTitle;
    return out;
}

ReportChart::Totals ReportChart::addUp(int categoryColumn, const std::vector<int> &columns) const
{
    Totals t;
    std::unordered_map<QString, int, TextHash> indexOf;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Category texts are trimmed and blank ones gathered under kBlank, so " A" and "A" add up
        // together.
        QString name = m_model->data(m_model->index(row, categoryColumn)).toString().trimmed();
        if (name.isEmpty())
            name = kBlank;
        // try_emplace gives a new category the next index on its first row; later rows with the
        // same text reach that index.
        const auto [found, added] = indexOf.try_emplace(name, int(t.names.size()));
        const int at = found->second;
        if (added) {
            t.names << name;
            t.sums.emplace_back(columns.size(), 0.0);
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            const double v = m_model->cellValue(row, columns[c]).toDouble();
            if (std::isfinite(v))
                t.sums[size_t(at)][c] += v;
        }
    }
    // This is true only when no two rows share a category: 5 rows with 5 names give true, and 5
    // rows with 4 names give false.
    t.oneRowEach = int(t.names.size()) == rows;
    for (const std::vector<double> &category : t.sums) {
        double w = 0;
        // Magnitudes are added, so a category of large negative values still ranks as large when
        // categories are cut.
        for (double v : category)
            w += std::abs(v);
        t.weights.push_back(w);
    }
    return t;
}

ChartData ReportChart::rowsData(int categoryColumn, const std::vector<int> &columns) const
{
    const Totals t = addUp(categoryColumn, columns);
    const std::vector<int> kept = keepLargest(t.weights, categoryLimit(m_spec.kind));
    const bool cut = !kept.empty() && kept.back() < 0;
    ChartData out;
    // A cut chart no longer matches the grid's rows one to one, so it cannot point at the exported
    // cells.
    out.oneRowPerCategory = t.oneRowEach && !cut;
    for (int k : kept)
        out.categories << (k < 0 ? kOthers : t.names[k]);
    QStringList valueTitles;
    for (size_t c = 0; c < columns.size(); ++c) {
        ChartData::Series series;
        series.name = m_model->column(columns[c]).lowerTitle;
        valueTitles << series.name;
        // Each series follows the order of kept, with the rest's total appended last to match the
        // kOthers category.
        for (int k : kept) {
            if (k >= 0)
                series.values.push_back(t.sums[size_t(k)][c]);
        }
        if (cut)
            series.values.push_back(othersOf(t.sums, kept)[c]);
        out.series.push_back(std::move(series));
    }
    out.valueTitle = valueTitles.join(QStringLiteral("、"));
    out.categoryColumn = categoryColumn;
    out.valueColumns = columns;
    return out;
}

ChartData ReportChart::crossData(int categoryColumn, const std::vector<int> &columns) const
{
    // One series per category over the generated columns.
    ChartData out;
    for (int c : columns)
        out.categories << m_model->column(c).lowerTitle;
    // The generated titles share the template's words ("营业额12-01", "营业额12-02"): the axis
    // names them once and the points by what differs.
    QString common = out.categories.value(0);
    // This shrinks common to the prefix shared by every generated title.
    for (const QString &title : std::as_const(out.categories)) {
        qsizetype n = 0;
        while (n < common.size() && n < title.size() && common[n] == title[n])
            ++n;
        common.truncate(n);
    }
    // Never into a date or number: "营业额12-0" names "营业额".
    while (!common.isEmpty() &&
           (common.back().isDigit() || QStringLiteral("-/.:").contains(common.back())))
        common.chop(1);
    // Example: "营业额12-01" and "营业额12-02" share "营业额12-0", which the chop trims to "营业额", and the
    // points become "12-01" and "12-02". With one column or nothing shared, titles stay whole, as
    // does a title no longer than the shared part.
    if (out.categories.size() > 1 && !common.isEmpty()) {
        for (QString &title : out.categories) {
            if (title.size() > common.size())
                title.remove(0, common.size());
        }
        out.categoryTitle = common;
    }
    const Totals t = addUp(categoryColumn, columns);
    // The series here are the categories. With more than kCrossSeriesLimit of them, the seven of
    // largest weight keep their own series in grid order, and the rest share one kOthers series
    // summed per generated column.
    const std::vector<int> kept = keepLargest(t.weights, kCrossSeriesLimit);
    for (int k : kept)
        out.series.push_back(k < 0 ? ChartData::Series{kOthers, othersOf(t.sums, kept)}
                                   : ChartData::Series{t.names[k], t.sums[size_t(k)]});
    return out;
}

}  // namespace tavi

#include "ChartPicture.h"

#include "SvgPaintDevice.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace tavi {

namespace {

// Widths of the screen a printed or saved chart is laid out on before it is scaled: the
// target's own width within them, so its texts stay readable on a page and in an image.
constexpr double kNarrowestLayout = 600;
constexpr double kWidestLayout = 1000;
// Category labels a line shows below it at most.
constexpr int kLineLabels = 8;
// Points of a line drawn at most.
constexpr size_t kLinePointsKept = 4000;

QAbstractAxis *categoryAxis(const QStringList &categories, bool line)
{
    if (!line || categories.size() <= kLineLabels) {
        auto *axis = new QBarCategoryAxis;
        axis->append(categories);
        return axis;
    }
    // A long line names some points only: side by side, every label would be cut short.
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int n = int(categories.size());
    const int step = (n + kLineLabels - 1) / kLineLabels;
    for (int i = 0; i < n; i += step)
        axis->append(categories[i], i);
    axis->setRange(0, n - 1);
    return axis;
}

// The points of a line. A line of more points than a page has pixels across keeps, of each run
// of points, the lowest and the highest in their order: it looks the same, peaks included, and
// draws in a fraction of the time.
QList<QPointF> linePoints(const std::vector<double> &values)
{
    QList<QPointF> points;
    const size_t n = values.size();
    if (n <= kLinePointsKept) {
        points.reserve(qsizetype(n));
        for (size_t i = 0; i < n; ++i)
            points.append(QPointF(double(i), values[i]));
        return points;
    }
    const size_t runs = kLinePointsKept / 2;
    points.reserve(qsizetype(kLinePointsKept));
    for (size_t r = 0; r < runs; ++r) {
        const size_t first = r * n / runs, end = (r + 1) * n / runs;
        size_t low = first, high = first;
        for (size_t i = first; i < end; ++i) {
            if (values[i] < values[low])
                low = i;
            if (values[i] > values[high])
                high = i;
        }
        for (size_t i : {std::min(low, high), std::max(low, high)})
            points.append(QPointF(double(i), values[i]));
    }
    return points;
}

}  // namespace

ChartPicture::ChartPicture(ChartData data, QString title)
    : m_data(std::move(data)), m_title(std::move(title))
{}

QChart *ChartPicture::newChart() const
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(m_title);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignBottom);
    if (m_data.isEmpty())
        return chart;
    if (m_data.kind == ChartSpec::Kind::Pie) {
        // A pie shows the first series: its slices are the categories' shares of one total.
        auto *pie = new QPieSeries;
        const ChartData::Series &series = m_data.series.front();
        for (int i = 0; i < m_data.categories.size(); ++i) {
            const double v = series.values[size_t(i)];
            if (v > 0)
                pie->append(m_data.categories[i], v);
        }
        for (QPieSlice *slice : pie->slices())
            slice->setLabel(QStringLiteral("%1 %2%")
                                .arg(slice->label())
                                .arg(slice->percentage() * 100, 0, 'f', 1));
        // Thin slices keep their names in the legend: beside the pie they would overlap.
        for (QPieSlice *slice : pie->slices())
            slice->setLabelVisible(slice->percentage() >= 0.04);
        pie->setName(series.name);
        chart->addSeries(pie);
        chart->legend()->setAlignment(Qt::AlignRight);
        return chart;
    }
    double low = 0, high = 0;
    for (const ChartData::Series &s : m_data.series) {
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    const bool line = m_data.kind == ChartSpec::Kind::Line;
    QAbstractAxis *xAxis = categoryAxis(m_data.categories, line);
    xAxis->setTitleText(m_data.categoryTitle);
    auto *yAxis = new QValueAxis;
    yAxis->setTitleText(m_data.valueTitle);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    if (line) {
        for (const ChartData::Series &s : m_data.series) {
            auto *series = new QLineSeries;
            series->setName(s.name);
            series->replace(linePoints(s.values));
            chart->addSeries(series);
            series->attachAxis(xAxis);
            series->attachAxis(yAxis);
        }
    } else {
        QAbstractBarSeries *bars = m_data.kind == ChartSpec::Kind::StackedBar
                                       ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                                       : new QBarSeries;
        if (m_data.kind == ChartSpec::Kind::StackedBar) {
            // Stacked, the top of a category is the sum of its positive parts.
            std::vector<double> up(size_t(m_data.categories.size()), 0.0), down = up;
            for (const ChartData::Series &s : m_data.series) {
                for (size_t i = 0; i < s.values.size(); ++i)
                    (s.values[i] > 0 ? up : down)[i] += s.values[i];
            }
            high = *std::max_element(up.begin(), up.end());
            low = *std::min_element(down.begin(), down.end());
        }
        for (const ChartData::Series &s : m_data.series) {
            auto *set = new QBarSet(s.name);
            for (double v : s.values)
                set->append(v);
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(xAxis);
        bars->attachAxis(yAxis);
    }
    yAxis->setRange(low, high > low ? high : low + 1);
    yAxis->applyNiceNumbers();
    // As many decimals as the ticks need to read apart.
    const double step = (yAxis->max() - yAxis->min()) / std::max(1, yAxis->tickCount() - 1);
    yAxis->setLabelFormat(step >= 1     ? QStringLiteral("%.0f")
                          : step >= 0.1 ? QStringLiteral("%.1f")
                                        : QStringLiteral("%.2f"));
    if (m_data.series.size() == 1 && !line)
        chart->legend()->hide();
    return chart;
}

void ChartPicture::paint(QPainter &painter, const QRectF &target) const
{
    if (target.width() <= 0 || target.height() <= 0)
        return;
    const double width = std::clamp(target.width(), kNarrowestLayout, kWidestLayout);
    const QSizeF layout(width, width * target.height() / target.width());
    QGraphicsScene scene;
    QChart *chart = newChart();
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), layout));
    scene.setSceneRect(QRectF(QPointF(0, 0), layout));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
    painter.restore();
}

QImage ChartPicture::image(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

QString ChartPicture::write(const QString &fileName, const QSize &size) const
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (suffix == QLatin1String("png")) {
        if (!image(size).save(&file, "PNG"))
            return QStringLiteral("PNG图片没有写成");
    } else if (suffix == QLatin1String("svg")) {
        SvgPaintDevice svg(size);
        QPainter painter(&svg);
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        paint(painter, QRectF(QPointF(0, 0), size));
        painter.end();
        if (file.write(svg.document()) < 0)
            return file.errorString();
    } else if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(&file);
        pdf.setTitle(m_title);
        pdf.setPageOrientation(size.width() >= size.height() ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&pdf))
            return QStringLiteral("PDF文件没有写成");
        paint(painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())));
        painter.end();
    } else {
        return QStringLiteral("图表只能保存为 png、svg 或 pdf 文件");
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

}  // namespace tavi

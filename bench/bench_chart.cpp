// Drawing a line chart of 10,000 points (or the count given as the first argument) from a grid,
// and drawing it again after a filter keeps the first half of the rows, against the bare chart
// library drawing the same series twice on the same canvas.
#include "services/db/Recordset.h"
#include "services/report/ReportChart.h"
#include "services/report/ReportGridModel.h"
#include "ui/ChartPicture.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <cstdio>
#include <random>

using namespace tavi;

namespace {

const QSize kCanvas(1200, 800);

// The bare library: a line over the points with a value axis, rendered off screen.
void drawBare(const std::vector<double> &values, size_t count)
{
    QGraphicsScene scene;
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *series = new QLineSeries;
    QList<QPointF> points;
    for (size_t i = 0; i < count; ++i)
        points.append(QPointF(double(i), values[i]));
    series->replace(points);
    chart->addSeries(series);
    chart->createDefaultAxes();
    scene.addItem(chart);
    chart->setGeometry(
        QRectF(QPointF(0, 0), QSizeF(1000, 1000.0 * kCanvas.height() / kCanvas.width())));
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), kCanvas), chart->geometry());
}

}  // namespace

int main(int argc, char **argv)
{
    const int rows = bench::takeRowCount(argc, argv, 10000);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto table = std::make_unique<db::ResultTable>();
    db::ColumnInfo info;
    info.name = QStringLiteral("rq");
    table->addColumn(info);
    info.name = QStringLiteral("n");
    info.kind = db::FieldKind::Integer;
    table->addColumn(info);
    info.name = QStringLiteral("je");
    info.kind = db::FieldKind::Float;
    table->addColumn(info);
    std::mt19937 rng(42);
    std::vector<double> values;
    for (int i = 0; i < rows; ++i) {
        const std::string day = "点" + std::to_string(100000 + i);
        table->column(0).appendUtf8(day.data(), int(day.size()));
        table->column(1).appendInt(i);
        values.push_back(double(rng() % 100000) / 100);
        table->column(2).appendDouble(values.back());
        table->finishRow();
    }
    db::Recordset rs;
    rs.open(std::move(table));
    ReportGridModel model(&rs);
    ReportColumn day;
    day.field = day.title = day.lowerTitle = QStringLiteral("rq");
    ReportColumn amount;
    amount.field = amount.title = amount.lowerTitle = QStringLiteral("je");
    amount.displayFormat = QStringLiteral("#,##0.00");
    amount.footer = ReportColumn::Footer::Sum;
    model.setColumns({day, amount}, false);
    ReportChart chart(&model);
    chart.setSpec(ChartSpec::parse(QStringLiteral("line:rq:je")));

    const bench::Paired ratio = bench::paired(
        5,
        [&] {
            ChartPicture(chart.data()).image(kCanvas);
            rs.setFilter(QStringLiteral("n < %1").arg(rows / 2));
            ChartPicture(chart.data()).image(kCanvas);
            rs.setFilter(QString());
        },
        [&] {
            drawBare(values, values.size());
            drawBare(values, values.size() / 2);
        });
    std::printf(
        "%s points, drawn and drawn again after a filter: chart of the grid %.1f ms, "
        "bare chart library %.1f ms\n",
        bench::rowsLabel(rows).c_str(), ratio.a * 1e3, ratio.b * 1e3);
    std::printf("grid chart / bare chart = %.2f  (target about 1)\n", ratio.ratio);
    // What a redraw costs before any drawing: the series read from the grid's rows.
    const double reading = bench::medianOf(5, [&] { chart.data(); });
    std::printf("reading the series of %s rows: %.1f ms\n", bench::rowsLabel(rows).c_str(),
                reading * 1e3);
    return 0;
}

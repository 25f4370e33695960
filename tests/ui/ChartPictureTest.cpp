/*
 * Tests SvgPaintDevice, which records QPainter calls as an SVG document, and ChartPicture, which
 * builds a QChart from ChartData and writes it to a file. The elements helper flattens an SVG into
 * one line per start element, so the tests can match attributes as text and compare positions in
 * document order. The device test draws a fill, clipped and transformed text, and a hairline, then
 * finds each in the output. The chart tests check that a long line is thinned while keeping its
 * extremes and order, and that write picks PNG, SVG or PDF by suffix and refuses anything else
 * without leaving a file.
 */
#include "ui/ChartPicture.h"
#include "ui/SvgPaintDevice.h"

#include <gtest/gtest.h>
#include <QChart>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>

using namespace tavi;

namespace {

// The elements of an SVG document as "name attributes…: text", in order.
QStringList elements(const QByteArray &svg)
{
    QStringList out;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        QString line = xml.name().toString();
        for (const QXmlStreamAttribute &a : xml.attributes())
            line += u' ' + a.name().toString() + u'=' + a.value().toString();
        // Only text elements get their content; readElementText also moves the reader past the
        // element's end, so nested runs are not listed again.
        if (xml.name() == QLatin1String("text"))
            line += QStringLiteral(": ") + xml.readElementText();
        out << line;
    }
    // A malformed document fails the calling test, but the elements read so far are still
    // returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

TEST(SvgPaintDevice, WritesShapesTextsTransformsAndClipsAReaderTakes)
{
    // A 200 by 100 device must come out as viewBox "0 0 200 100".
    SvgPaintDevice device(QSize(200, 100));
    QPainter painter(&device);
    painter.fillRect(QRectF(0, 0, 200, 100), QColor(255, 0, 0));
    painter.translate(10, 20);
    painter.scale(2, 2);
    // The clip is set after translate(10, 20) and scale(2, 2), so the page sees it as x 10 to 70
    // and y 20 to 40: 0·2+10, 30·2+10, 0·2+20 and 10·2+20, as checked below.
    painter.setClipRect(QRectF(0, 0, 30, 10));
    painter.setPen(QColor(0, 0, 255));
    // The < and & must be escaped in the XML and come back unchanged when the reader unescapes the
    // text.
    painter.drawText(QPointF(1, 8), QStringLiteral("<甲&乙>"));
    painter.setClipping(false);
    // A pen width of 0 is a cosmetic hairline in Qt.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(QPointF(0, 0), QPointF(5, 5));
    painter.end();

    const QStringList svg = elements(device.document());
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_TRUE(svg.first().startsWith(QStringLiteral("svg ")));
    EXPECT_TRUE(svg.first().contains(QStringLiteral("viewBox=0 0 200 100")));
    // value(0) gives an empty string when no element matches, so a missing fill fails the contains
    // check instead of indexing past the list.
    EXPECT_TRUE(svg.filter(QStringLiteral("path d=M0,0L200,0L200,100L0,100"))
                    .value(0)
                    .contains(QStringLiteral("fill=#ff0000")));
    // The text as text (in runs of one font each), in its colour, under the painter's transform
    // and inside the clip, which is given in the page's coordinates.
    const QStringList texts = svg.filter(QRegularExpression(QStringLiteral("^text ")));
    ASSERT_FALSE(texts.isEmpty());
    QString said;
    for (const QString &t : texts) {
        // The text may be split into runs, so their contents are joined before comparing with what
        // was drawn.
        said += t.section(QStringLiteral(": "), 1);
        EXPECT_TRUE(t.contains(QStringLiteral("fill=#0000ff"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("transform=matrix(2 0 0 2 10 20)")));
    }
    EXPECT_EQ(said, QStringLiteral("<甲&乙>"));
    const int clip = int(svg.indexOf(QRegularExpression(QStringLiteral("clipPath id=.*"))));
    ASSERT_GE(clip, 0);
    // The clip path is the element right after the clipPath element and carries the rectangle
    // already mapped to page coordinates.
    EXPECT_TRUE(svg[clip + 1].contains(QStringLiteral("d=M10,20L70,20L70,40L10,40")))
        << svg[clip + 1].toStdString();
    for (const QString &t : texts)
        EXPECT_TRUE(svg[svg.indexOf(t) - 1].startsWith(QStringLiteral("g clip-path=url(#clip")));
    // A hairline stays one pixel wide at any scale, and unclipped.
    const QString line = svg.last();
    EXPECT_TRUE(line.contains(QStringLiteral("d=M0,0L5,5")));
    EXPECT_TRUE(line.contains(QStringLiteral("vector-effect=non-scaling-stroke")));
    // The element before the line is not a clip group, since clipping was turned off before the
    // line was drawn.
    EXPECT_FALSE(svg[svg.size() - 2].startsWith(QStringLiteral("g clip-path")));
}

TEST(ChartPicture, ALongLineKeepsItsPeaksInOrderWithFewerPoints)
{
    ChartData data;
    data.kind = ChartSpec::Kind::Line;
    data.series = {{QStringLiteral("金额"), {}}};
    // Ten thousand points of a sawtooth i % 100, with one peak of 1e6 at 7777 and one trough of
    // -500 at 1234.
    for (int i = 0; i < 10000; ++i) {
        data.categories << QString::number(i);
        data.series[0].values.push_back(i == 7777 ? 1e6 : (i == 1234 ? -500 : i % 100));
    }
    std::unique_ptr<QChart> chart(ChartPicture(data).newChart());
    auto *line = qobject_cast<QLineSeries *>(chart->series().value(0));
    ASSERT_TRUE(line);
    const QList<QPointF> points = line->points();
    // Thinned to at most 4000 points, yet both extremes and the first x must survive, and the x
    // values must keep rising.
    EXPECT_LE(points.size(), 4000);
    EXPECT_TRUE(points.contains(QPointF(7777, 1e6)));
    EXPECT_TRUE(points.contains(QPointF(1234, -500)));
    for (qsizetype i = 1; i < points.size(); ++i)
        ASSERT_LT(points[i - 1].x(), points[i].x()) << "in the line's order";
    EXPECT_EQ(points.first().x(), 0);

    // A short line keeps every point.
    data.categories = data.categories.mid(0, 50);
    // Fifty points are few enough to be kept one for one.
    data.series[0].values.resize(50);
    chart.reset(ChartPicture(data).newChart());
    EXPECT_EQ(qobject_cast<QLineSeries *>(chart->series().value(0))->count(), 50);
}

struct FileCase
{
    const char *suffix;
    // Empty when written; else a part of the refusal.
    const char *refusal;
};

class ChartFile : public ::testing::TestWithParam<FileCase>
{};

TEST_P(ChartFile, IsWrittenByItsSuffixOrRefusedLeavingNothing)
{
    ChartData data;
    data.kind = ChartSpec::Kind::Bar;
    data.categories = {QStringLiteral("房费"), QStringLiteral("餐费")};
    data.series = {{QStringLiteral("金额"), {800, 200}}};
    QTemporaryDir dir;
    // The file name and the title are Chinese, so writing must cope with non-ASCII paths and text.
    const QString file = dir.filePath(QStringLiteral("图表.") + QLatin1String(GetParam().suffix));
    const QString error = ChartPicture(data, QStringLiteral("营业日报")).write(file);
    const QString refusal = QString::fromUtf8(GetParam().refusal);
    if (!refusal.isEmpty()) {
        EXPECT_TRUE(error.contains(refusal)) << error.toStdString();
        // A refused suffix must not leave an empty or partial file behind.
        EXPECT_FALSE(QFile::exists(file));
        return;
    }
    ASSERT_EQ(error, QString());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const QString suffix = QLatin1String(GetParam().suffix);
    if (suffix == QLatin1String("png")) {
        // A PNG is written at 1200 by 800 pixels.
        EXPECT_EQ(QImage::fromData(bytes).size(), QSize(1200, 800));
    } else if (suffix == QLatin1String("svg")) {
        // Both categories and the title must appear as text elements of their own, exactly three
        // of them.
        EXPECT_EQ(elements(bytes)
                      .filter(QRegularExpression(QStringLiteral(": (房费|餐费|营业日报)$")))
                      .size(),
                  3);
    } else {
        // Relies on the pdftotext program on the path to pull the text out of the PDF.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        text.waitForFinished();
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(page.contains(QStringLiteral("营业日报")) &&
                    page.contains(QStringLiteral("餐费")))
            << page.toStdString();
    }
}

// bmp is refused; its message must list the suffixes that are written.
const FileCase kFileCases[] = {{"png", ""}, {"svg", ""}, {"pdf", ""}, {"bmp", "png、svg 或 pdf"}};
INSTANTIATE_TEST_SUITE_P(Chart, ChartFile, ::testing::ValuesIn(kFileCases),
                         [](const auto &p) { return std::string(p.param.suffix); });

}  // namespace

#pragma once

#include "services/report/ReportChart.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QChart;
class QPainter;

namespace tavi {

/// A chart of a report drawn with Qt Charts: the chart object a view shows, and the same chart
/// painted anywhere off screen (a page, an image, a PDF or SVG file).
class ChartPicture
{
public:
    explicit ChartPicture(ChartData data, QString title = QString());

    /// A new chart of the data, without animations; the caller owns it.
    QChart *newChart() const;
    /// Paints the chart into `target`, laid out as on a screen about 1000 pixels wide and
    /// scaled to fit, so its texts keep their proportion on any device.
    void paint(QPainter &painter, const QRectF &target) const;
    QImage image(const QSize &size) const;

    /// Writes the chart as PNG, SVG or PDF (by the suffix of `fileName`, in place only once
    /// written); returns the reason of a failure, empty on success.
    QString write(const QString &fileName, const QSize &size = QSize(1200, 800)) const;

private:
    ChartData m_data;
    QString m_title;
};

}  // namespace tavi

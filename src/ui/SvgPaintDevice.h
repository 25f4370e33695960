#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <memory>

namespace tavi {

/// A paint device that records what is painted on it as an SVG document: paths and shapes as
/// paths, text as text (so a reader finds it), images embedded as PNG. Enough for charts; the
/// Qt SVG module is not part of the build.
class SvgPaintDevice : public QPaintDevice
{
public:
    explicit SvgPaintDevice(const QSize &size);
    ~SvgPaintDevice() override;

    QPaintEngine *paintEngine() const override;
    /// The document painted so far (complete once the painter has ended).
    QByteArray document() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace tavi

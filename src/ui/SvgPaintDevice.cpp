/*
 * Records painting as SVG text. The device reports a fixed size at 96 dpi and hands out one
 * engine, and the engine turns each draw call into an element appended to a body string. Pen,
 * brush, transform, font and opacity arrive through updateState and are read when the next element
 * is written, so each element carries the state current at its draw call. A clip change writes a
 * clipPath definition into the body, and the elements that follow are wrapped in a group that
 * refers to it; document() wraps the body in an svg root sized to the device.
 */
#include "SvgPaintDevice.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

namespace tavi {

namespace {

QString number(double v)
{
    // Seven significant digits in 'g' form, so 0.5 is written as "0.5" and 1234567.8 as "1234568";
    // numbers get no fixed width or trailing zeros.
    return QString::number(v, 'g', 7);
}

QString colour(const QColor &c)
{
    // Written as #rrggbb without alpha; transparency goes into a separate opacity attribute.
    return c.name(QColor::HexRgb);
}

QString escaped(const QString &text)
{
    // Escapes <, >, & and double quotes, so the result fits both inside a quoted attribute and as
    // element content.
    return text.toHtmlEscaped();
}

// The family the text was laid out in first, then what a reader without it may use.
QString families(const QFont &font)
{
    // QFontInfo gives the family actually matched, which differs from the requested one when that
    // family is not installed.
    const QString real = QFontInfo(font).family();
    QStringList names{u'\'' + real + u'\''};
    // The requested family is added only when it differs, so no name is listed twice.
    if (font.family() != real)
        names << u'\'' + font.family() + u'\'';
    // A generic family last, so a reader without either named font still shows the text.
    names << QStringLiteral("sans-serif");
    return names.join(QStringLiteral(", "));
}

QString pathData(const QPainterPath &path)
{
    QString d;
    // Writes absolute commands only; a curve spans three elements: its first control point and two
    // data elements.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += u'M' + number(e.x) + u',' + number(e.y);
            break;
        case QPainterPath::LineToElement:
            d += u'L' + number(e.x) + u',' + number(e.y);
            break;
        case QPainterPath::CurveToElement: {
            // A CurveToElement is followed by two CurveToDataElements: the second control point
            // and then the end point.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += u'C' + number(e.x) + u',' + number(e.y) + u' ' + number(c2.x) + u',' +
                 number(c2.y) + u' ' + number(end.x) + u',' + number(end.y);
            // Steps past the two data elements just written, so the data case below does nothing
            // on its own.
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return d;
}

}  // namespace

class SvgPaintDevice::Engine : public QPaintEngine
{
public:
    // Claiming every feature makes QPainter pass transforms, brushes and the like here as they are
    // instead of emulating them before the call.
    explicit Engine(const QSize &size) : QPaintEngine(AllFeatures), m_size(size) {}

    bool begin(QPaintDevice *) override
    {
        // Clears only the body: the clip counter keeps counting, so clip ids stay unique across
        // painter sessions on one engine.
        m_body.clear();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &now) override
    {
        // Only the state groups flagged dirty are copied; the others keep their last values.
        const DirtyFlags flags = now.state();
        if (flags & DirtyPen)
            m_pen = now.pen();
        if (flags & DirtyBrush)
            m_brush = now.brush();
        if (flags & DirtyTransform)
            m_transform = now.transform();
        if (flags & DirtyFont)
            m_font = now.font();
        if (flags & DirtyOpacity)
            m_opacity = now.opacity();
        if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) {
            // A chart clips its plot to a rectangle; other clips paint unclipped.
            m_clip.clear();
            QPainterPath clip;
            // A clip that is disabled or set with NoClip leaves the path empty, so no clipPath is
            // written and later elements paint unclipped.
            if (now.isClipEnabled() && now.clipOperation() != Qt::NoClip) {
                // When both the clip path and the clip region are dirty, the path is used.
                if (flags & DirtyClipPath)
                    clip = now.clipPath();
                else if (flags & DirtyClipRegion)
                    clip.addRegion(now.clipRegion());
            }
            if (!clip.isEmpty()) {
                // Each clip gets a fresh id (clip1, clip2, ...), and its definition, mapped
                // through the current transform into page coordinates, goes into the body at the
                // point of change.
                m_clip = QStringLiteral("clip%1").arg(++m_clips);
                m_body += QStringLiteral("<clipPath id=\"%1\"><path d=\"%2\"/></clipPath>\n")
                              .arg(m_clip, pathData(m_transform.map(clip)));
            }
        }
    }

    void drawPath(const QPainterPath &path) override
    {
        // An empty path, or one holding only a move, writes nothing.
        if (path.isEmpty())
            return;
        // Geometry stays in the path's own coordinates and the transform attribute maps it; a
        // winding fill becomes "nonzero", and any other rule becomes "evenodd".
        add(QStringLiteral("<path d=\"%1\"%2%3%4/>")
                .arg(pathData(path),
                     fillAttributes(path.fillRule() == Qt::WindingFill ? "nonzero" : "evenodd"),
                     strokeAttributes(), transformAttribute()));
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        // With one point the path holds only a move, which drawPath skips as empty.
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        // Only a polyline stays open; odd-even and winding polygons are closed.
        if (mode != PolylineMode)
            path.closeSubpath();
        if (mode == WindingMode)
            path.setFillRule(Qt::WindingFill);
        // A polyline is stroked only: the brush is set aside for this one call and restored
        // afterwards, so later shapes still fill.
        if (mode == PolylineMode) {
            const QBrush brush = m_brush;
            m_brush = Qt::NoBrush;
            drawPath(path);
            m_brush = brush;
            return;
        }
        drawPath(path);
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr) override
    {
        // Pixmaps take the image path, so both end up embedded as PNG.
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags) override
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Only the source rectangle is cut out and encoded, rounded to whole pixels by toRect; the
        // element then stretches it over r.
        image.copy(sr.toRect()).save(&buffer, "PNG");
        add(QStringLiteral("<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5 "
                           "href=\"data:image/png;base64,%6\"/>")
                .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()),
                     transformAttribute(), QString::fromLatin1(png.toBase64())));
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFont font = item.font();
        // A pixel-sized font is used as it is; a point size is converted at 96 dpi, so 9 pt gives
        // 9 × 96 / 72 = 12 px.
        const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        // p is the baseline origin, which matches SVG's x and y for text; the fill uses the pen
        // colour, since QPainter draws text with the pen.
        add(QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\"%5 "
                           "fill=\"%6\"%7%8>%9</text>")
                .arg(number(p.x()), number(p.y()), escaped(families(font)), number(size),
                     font.bold() ? QStringLiteral(" font-weight=\"bold\"") : QString(),
                     colour(m_pen.color()), opacityAttribute("fill-opacity", m_pen.color()),
                     transformAttribute(), escaped(item.text())));
    }

    QByteArray document() const
    {
        // The size is used both for width and height and for the viewBox, so one user unit equals
        // one device pixel.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "
                               "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                               "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
                    .arg(m_size.width())
                    .arg(m_size.height()) +
                m_body + QStringLiteral("</svg>\n"))
            .toUtf8();
    }

private:
    QString opacityAttribute(const char *name, const QColor &c) const
    {
        // Multiplies the colour's alpha by the painter's opacity: alpha 128 of 255 at opacity 0.5
        // gives about 0.251. At full strength no attribute is written and SVG's default of 1
        // applies.
        const double alpha = c.alphaF() * m_opacity;
        return alpha < 1 ? QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), number(alpha))
                         : QString();
    }
    QString fillAttributes(const char *rule) const
    {
        // NoBrush writes an explicit fill="none", since SVG would otherwise fill with black.
        if (m_brush.style() == Qt::NoBrush)
            return QStringLiteral(" fill=\"none\"");
        // A gradient fills with its first colour.
        QColor c = m_brush.color();
        // A gradient with no stops falls back to the brush's own colour.
        if (const QGradient *g = m_brush.gradient(); g && !g->stops().isEmpty())
            c = g->stops().first().second;
        return QStringLiteral(" fill=\"%1\" fill-rule=\"%2\"").arg(colour(c), QLatin1String(rule)) +
               opacityAttribute("fill-opacity", c);
    }
    QString strokeAttributes() const
    {
        if (m_pen.style() == Qt::NoPen)
            return QStringLiteral(" stroke=\"none\"");
        // A zero-width pen is written as width 1.
        QString out =
            QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                .arg(colour(m_pen.color()), number(m_pen.widthF() > 0 ? m_pen.widthF() : 1)) +
            opacityAttribute("stroke-opacity", m_pen.color());
        // Keeps a cosmetic pen's width in device pixels however far the transform attribute scales
        // the element.
        if (m_pen.isCosmetic())
            out += QStringLiteral(" vector-effect=\"non-scaling-stroke\"");
        // Every non-solid style (dot, dash-dot and the rest) is written as the same 4,3 dash
        // pattern.
        if (m_pen.style() != Qt::SolidLine)
            out += QStringLiteral(" stroke-dasharray=\"4,3\"");
        return out;
    }
    QString transformAttribute() const
    {
        // An identity transform writes no attribute.
        if (m_transform.isIdentity())
            return {};
        const QTransform &t = m_transform;
        // SVG's matrix(a b c d e f) takes m11 m12 m21 m22 dx dy in this order, the same affine map
        // QTransform applies to points.
        return QStringLiteral(" transform=\"matrix(%1 %2 %3 %4 %5 %6)\"")
            .arg(number(t.m11()), number(t.m12()), number(t.m21()), number(t.m22()), number(t.dx()),
                 number(t.dy()));
    }
    // One painted element, inside a group holding the clip: the clip is in the page's
    // coordinates, not the element's.
    void add(const QString &element)
    {
        // Without a clip, the element is written bare on its own line.
        if (m_clip.isEmpty())
            m_body += element + u'\n';
        else
            m_body += QStringLiteral("<g clip-path=\"url(#%1)\">%2</g>\n").arg(m_clip, element);
    }

    QSize m_size;
    QString m_body;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    QFont m_font;
    double m_opacity = 1;
    QString m_clip;
    int m_clips = 0;
};

// The engine gets the same size, which it writes into the document root.
SvgPaintDevice::SvgPaintDevice(const QSize &size)
    : m_size(size), m_engine(std::make_unique<Engine>(size))
{}

SvgPaintDevice::~SvgPaintDevice() = default;

QPaintEngine *SvgPaintDevice::paintEngine() const
{
    return m_engine.get();
}

QByteArray SvgPaintDevice::document() const
{
    return m_engine->document();
}

int SvgPaintDevice::metric(PaintDeviceMetric metric) const
{
    // A fixed 96 dpi: the millimetre sizes derive from the pixel sizes, so 800 px becomes 800 ×
    // 25.4 / 96 = 211.67, rounded to 212 mm.
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return qRound(m_size.width() * 25.4 / 96);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / 96);
    case PdmNumColors:
        // Reports the largest int as the colour count, matching a 32-bit depth.
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // One times the scale factor, consistent with the pixel ratio of 1 above.
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    // Any metric not listed reports 0.
    return 0;
}

}  // namespace tavi

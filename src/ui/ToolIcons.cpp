/*
 * Draws each output icon by hand on a transparent pixmap. drawn() sets up a 32-pixel canvas scaled
 * by two, so the figures are drawn in 16 units, and page() paints the white ruled sheet that
 * several icons share. Each public function builds its icon once into a function-local static, so
 * every later call returns the same QIcon.
 */
#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace tavi {

namespace {

// Drawn at 32 px on a 16-unit grid, so the icon stays sharp on high-density screens.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Because of the scale, a line on an x.5 coordinate with a 1-unit pen lands on whole device
    // pixels: at 4.5 units it is centred on pixel 9 and covers pixels 8 to 10, so the edges stay
    // crisp.
    p.scale(2, 2);
    draw(p);
    // The painter is ended before the pixmap is wrapped, so the icon holds the finished drawing.
    p.end();
    return QIcon(pixmap);
}

void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 150), 0.8));
    // Rules start 3 units below the top and step by 2.5 while more than 1 unit above the bottom: a
    // sheet from 1.5 to 14.5 gets rules at 4.5, 7, 9.5 and 12, and the 6-tall sheet from 1.5 gets
    // one rule, at 4.5.
    for (double y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

}  // namespace

QIcon ToolIcons::print()
{
    // The lambda runs only on the first call; static initialisation happens once even when several
    // threads call at once.
    static const QIcon icon = drawn([](QPainter &p) {
        page(p, QRectF(4.5, 1.5, 7, 6));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(120, 130, 145));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 200, 80));
        // A small green light on the printer body, drawn without an outline.
        p.drawEllipse(QRectF(11.5, 8, 1.8, 1.8));
    });
    return icon;
}

QIcon ToolIcons::preview()
{
    static const QIcon icon = drawn([](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(40, 80, 160), 1.6));
        p.setBrush(QColor(200, 225, 255, 200));
        p.drawEllipse(QRectF(6, 6, 6, 6));
        // The handle runs outward from the lens edge toward the lower right corner.
        p.drawLine(QPointF(11.2, 11.2), QPointF(14.5, 14.5));
    });
    return icon;
}

QIcon ToolIcons::excel()
{
    static const QIcon icon = drawn([](QPainter &p) {
        p.setPen(QPen(QColor(20, 100, 50), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(120, 170, 130), 0.8));
        // Horizontal rules at 4.5, 7.5, 10.5 and 13.5 across the sheet, plus one vertical rule at
        // 9.5, form the grid.
        for (double y = 4.5; y < 14; y += 3)
            p.drawLine(QPointF(4.5, y), QPointF(14.5, y));
        p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 14.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(33, 115, 70));
        // The green badge overlaps the sheet's left edge, and two crossing white strokes are drawn
        // on it.
        p.drawRoundedRect(QRectF(0.5, 4, 8, 8), 1, 1);
        p.setPen(QPen(Qt::white, 1.4));
        p.drawLine(QPointF(2.5, 6), QPointF(6.5, 10));
        p.drawLine(QPointF(6.5, 6), QPointF(2.5, 10));
    });
    return icon;
}

QIcon ToolIcons::pdf()
{
    static const QIcon icon = drawn([](QPainter &p) {
        page(p, QRectF(4.5, 1.5, 10, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        // The red badge overlaps the page's left edge; the white strokes below are drawn inside
        // it.
        p.drawRoundedRect(QRectF(0.5, 7, 11, 6), 1, 1);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(2.5, 8.5), QPointF(2.5, 11.5));
        p.drawLine(QPointF(2.5, 8.5), QPointF(4, 8.5));
        p.drawLine(QPointF(4, 8.5), QPointF(4, 10));
        p.drawLine(QPointF(2.5, 10), QPointF(4, 10));
        p.drawLine(QPointF(6, 8.5), QPointF(6, 11.5));
        p.drawLine(QPointF(8, 8.5), QPointF(8, 11.5));
        p.drawLine(QPointF(8, 8.5), QPointF(9.5, 8.5));
        p.drawLine(QPointF(8, 10), QPointF(9, 10));
    });
    return icon;
}

QIcon ToolIcons::design()
{
    static const QIcon icon = drawn([](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 10, 13));
        // A closed pencil outline with its point at the lower left, leaning over the page toward
        // the upper right.
        QPainterPath pencil;
        pencil.moveTo(6, 14);
        pencil.lineTo(6.5, 11.5);
        pencil.lineTo(13, 5);
        pencil.lineTo(15, 7);
        pencil.lineTo(8.5, 13.5);
        pencil.closeSubpath();
        p.setPen(QPen(QColor(120, 70, 10), 0.8));
        p.setBrush(QColor(250, 190, 60));
        p.drawPath(pencil);
    });
    return icon;
}

}  // namespace tavi

/*
 * Turns a window's size into text such as "1024x768,max" and back again, fitting a restored size
 * to the current screen and the window's minimum.
 */
#include "WindowSize.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace tavi {

QString WindowSize::text(const QWidget *window)
{
    const bool maximised = window->isMaximized();
    // A maximised window reports its normal geometry, so restoring gives back the size it had
    // before it was maximised.
    const QSize size = maximised ? window->normalGeometry().size() : window->size();
    return QStringLiteral("%1x%2%3")
        .arg(size.width())
        .arg(size.height())
        .arg(maximised ? QStringLiteral(",max") : QString());
}

bool WindowSize::apply(QWidget *window, const QString &text)
{
    // Each side takes two to five digits, so "5x5" or text with inner spaces is rejected with the
    // window unchanged.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{2,5})x(\d{2,5})(,max)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    QSize size(m.captured(1).toInt(), m.captured(2).toInt());
    // A size kept on a larger screen still fits this one.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    // The minimum size hint and the minimum size are applied after the screen bound, so they win
    // over it.
    window->resize(size.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize()));
    if (!m.captured(3).isEmpty())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

}  // namespace tavi

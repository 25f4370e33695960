#pragma once

#include <QString>

class QWidget;

namespace tavi {

/// A resizable window's size as the operator left it, as text to keep: "width x height" of the
/// normal (not maximised) window, followed by ",max" when it was maximised.
class WindowSize
{
public:
    static QString text(const QWidget *window);
    /// Gives a window a kept size, within the screen's free area and not below the window's
    /// minimum; maximises it when it was. False, and nothing changed, for unreadable text.
    static bool apply(QWidget *window, const QString &text);
};

}  // namespace tavi

#pragma once

#include <QIcon>

namespace tavi {

/// The output buttons' icons (the runner, the preview), drawn so they read the same on every
/// desktop: a printer, a magnifier over a page, a green sheet and a pencil over a page. Each is
/// drawn once per process: the same icon in every window keeps one set of its pixmaps in Qt's
/// cache.
class ToolIcons
{
public:
    static QIcon print();
    static QIcon preview();
    static QIcon excel();
    static QIcon pdf();
    static QIcon design();
};

}  // namespace tavi

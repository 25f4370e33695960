#include "HostPaths.h"

#include <dlfcn.h>
#include <QDir>
#include <QFileInfo>

namespace tavi {

namespace {

QString &chosenDirectory()
{
    static QString dir;
    return dir;
}

// The command loads the library as a host would, so it names its folder through a function of
// its own executable rather than the library's state.
QString commandDirectory()
{
    using AppDir = const char *(*)();
    const auto appDir = reinterpret_cast<AppDir>(dlsym(RTLD_DEFAULT, "tavireport_app_dir"));
    const char *dir = appDir ? appDir() : nullptr;
    return dir ? QString::fromUtf8(dir) : QString();
}

}  // namespace

QString hostDirectory()
{
    QString dir = chosenDirectory();
    if (dir.isEmpty())
        dir = commandDirectory();
    if (dir.isEmpty())
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir.endsWith(u'/') ? dir : dir + QLatin1Char('/');
}

void setHostDirectory(const QString &dir)
{
    chosenDirectory() = dir;
}

}  // namespace tavi

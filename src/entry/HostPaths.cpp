/*
 * Returns the directory named through setHostDirectory, otherwise the one holding /proc/self/exe,
 * made absolute, cleaned and ending in a slash.
 */
#include "HostPaths.h"

#include <QDir>
#include <QFileInfo>

namespace tavi {

namespace {

QString &chosenDirectory()
{
    static QString dir;
    return dir;
}

}  // namespace

QString hostDirectory()
{
    QString dir = chosenDirectory();
    if (dir.isEmpty())
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    // After cleanPath only the root already ends in "/".
    return dir.endsWith(u'/') ? dir : dir + QLatin1Char('/');
}

void setHostDirectory(const QString &dir)
{
    chosenDirectory() = dir;
}

}  // namespace tavi

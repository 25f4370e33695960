/*
 * Turns the given host directory into an absolute path and passes it to setHostDirectory.
 */
#include "Commands.h"
#include "entry/HostPaths.h"

#include <QDir>

namespace tavi::app {

void useAppDir(const QString &dir)
{
    setHostDirectory(QDir(dir).absolutePath());
}

}  // namespace tavi::app

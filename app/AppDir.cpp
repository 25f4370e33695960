#include "Commands.h"
#include "entry/HostPaths.h"

#include <QDir>
#include <string>

namespace {

std::string &appDirText()
{
    static std::string text;
    return text;
}

}  // namespace

// Read by the library this command loads, which has its own copy of the entry layer.
extern "C" __attribute__((visibility("default"))) const char *tavireport_app_dir()
{
    return appDirText().empty() ? nullptr : appDirText().c_str();
}

namespace tavi::app {

void useAppDir(const QString &dir)
{
    const QString absolute = QDir(dir).absolutePath();
    appDirText() = absolute.toStdString();
    setHostDirectory(absolute);
}

}  // namespace tavi::app

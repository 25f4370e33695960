#pragma once

#include <QString>

namespace tavi {

/// Directory of the host executable, ending in "/". Only a program that means to may name
/// another, through `setHostDirectory`; the environment a host inherited cannot.
QString hostDirectory();

/// Names the directory the calls of this program use instead of the executable's.
void setHostDirectory(const QString &dir);

}  // namespace tavi

#pragma once

#include <QString>

namespace tavi {

/// How the option argument of a call splits into the runner's mode and pre-filter.
struct OptionParts
{
    QString modeArg;
    QString preFilter;
};
OptionParts splitOption(const QString &option);

}  // namespace tavi

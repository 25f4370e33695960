/*
 * "NONULTI:abc" splits into mode "NONULTI" and pre-filter "abc"; any other option is all mode.
 */
#include "OptionParts.h"

namespace tavi {

OptionParts splitOption(const QString &option)
{
    if (option.startsWith(QLatin1String("NONULTI:")))
        return {QStringLiteral("NONULTI"), option.mid(8)};
    return {option, QString()};
}

}  // namespace tavi

/*
 * Builds the printouts' font at a pixel size, listing fallback families for systems without 宋体.
 */
#include "PrintFont.h"

#include <QStringList>

namespace tavi {

QFont printFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace tavi

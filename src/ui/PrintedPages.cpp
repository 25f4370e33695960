/*
 * Paints a laid-out printout onto a printer page by page, scaling the painter so the printout's
 * units map to printer dots.
 */
#include "PrintedPages.h"

#include "services/PagedPrintout.h"

#include <QPainter>
#include <QPrinter>

namespace tavi {

int printPages(const PagedPrintout &printout, QPrinter &printer, int pages)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // A printout paints in 1/96 inch.
    const double unit = printer.resolution() / 96.0;
    // At 1200 dpi each unit becomes 12.5 printer dots.
    painter.scale(unit, unit);
    for (int index = 0; index < pages; ++index) {
        if (index > 0 && !printer.newPage())
            return index;
        printout.paintPage(painter, index);
    }
    painter.end();
    return pages;
}

}  // namespace tavi

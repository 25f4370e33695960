#pragma once

class QPrinter;

namespace tavi {

class PagedPrintout;

/// Paints the first `pages` pages of a laid-out printout on a printer, one sheet each; returns
/// how many were printed (fewer when the printer stops taking pages).
int printPages(const PagedPrintout &printout, QPrinter &printer, int pages);

}  // namespace tavi

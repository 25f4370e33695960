#pragma once

#include <QFont>

namespace tavi {

/// The printouts' typeface (宋体, or what stands in for it here) at a size in pixels of 1/96 inch.
QFont printFont(int pixels, bool bold = false);

}  // namespace tavi

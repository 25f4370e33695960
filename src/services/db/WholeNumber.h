#pragma once

#include <cmath>

namespace tavi::db {

/// Whether a double is a whole number that a 64-bit integer holds; converting any other double
/// to one is undefined.
inline bool isWholeInt64(double d)
{
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d);
}

}  // namespace tavi::db

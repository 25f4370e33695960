/*
 * On destruction, asks glibc to give freed heap memory back to the system.
 */
#include "FreedMemoryReturn.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavi {

FreedMemoryReturn::~FreedMemoryReturn()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tavi

#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace planning {

// Gives the pages of memory freed after a large, short-lived read back to the system, rather
// than leaving them with the process.
inline void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace planning

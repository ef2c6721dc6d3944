/*
 * Adjusts glibc's allocator; with another C library both functions are empty and calling them
 * changes nothing.
 */
#include "base/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>

namespace velto {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void limitAllocatorArenas()
{
#if defined(__GLIBC__)
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace velto

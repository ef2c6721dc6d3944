#include "base/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velto {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace velto

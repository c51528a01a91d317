#include "platform/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Memory {

void ReturnFreedToSystem()
{
#if defined(__GLIBC__)
    // Also the free pages inside each arena, not only the free end of the main one.
    malloc_trim(0);
#endif
}

} // namespace Memory

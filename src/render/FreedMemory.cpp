#include "render/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace render {

namespace {
std::size_t freedSinceReturn = 0;  // main thread only, as the caches are
}  // namespace

void NoteFreed(std::size_t bytes) {
    freedSinceReturn += bytes;
    if (freedSinceReturn < kReturnFreedAfterBytes) return;
    freedSinceReturn = 0;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace render

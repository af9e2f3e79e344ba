#pragma once
// Pixels the caches let go of (textures on the card, painted texts) are freed
// inside the process, where the allocator keeps the pages for later use. The
// caches count what they free; once a good deal has been freed the allocator
// is asked to hand its unused pages back to the system, so that a game that
// went from the lobby to a match and back does not keep the peak of both.

#include <cstddef>

namespace render {

constexpr std::size_t kReturnFreedAfterBytes = std::size_t{1} << 20;

// Counts `bytes` freed; past kReturnFreedAfterBytes since the last time, the
// free pages go back to the system (with glibc; elsewhere nothing happens).
void NoteFreed(std::size_t bytes);

}  // namespace render

// Handing freed memory back to the system. The C library keeps what a large read freed (per
// worker thread, in pieces between live blocks) as its own, so the process stays as large as at
// its peak; after reading a large reply this returns the free pages.
#pragma once

namespace velto {

void releaseFreedMemory();

// Holds the C library to two allocation arenas (unless MALLOC_ARENA_MAX names another number).
// By default each thread that meets a busy arena opens one of its own, up to eight a core; the
// decoders, the renderer's and the media engine's threads each then keep their own freed pieces,
// and a session's resident size grows with the number of them. Call before any thread starts.
void limitAllocatorArenas();

}  // namespace velto

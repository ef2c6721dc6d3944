// Handing freed memory back to the system. The C library keeps what a large read freed (per
// worker thread, in pieces between live blocks) as its own, so the process stays as large as at
// its peak; after reading a large reply this returns the free pages.
#pragma once

namespace velto {

void releaseFreedMemory();

}  // namespace velto

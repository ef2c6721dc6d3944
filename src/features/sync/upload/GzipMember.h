// The one gzip member of the upload around its compressed blocks laid end to end: zlib's own
// header for the stated settings, the blocks, the CRC combined from the blocks' own
// (`crc32_combine`) and the length.
#pragma once

#include "features/sync/upload/BlockCompressor.h"

#include <cstdint>

namespace velto::upload {

class GzipMember {
public:
    GzipMember();

    // Gives the next block its place in the member and counts it in the trailer.
    void place(CompressedBlock& block);

    // The member's bytes, the trailer included.
    size_t size() const { return m_end + 8; }

    // The header and the trailer, into the member's bytes (the blocks go into their places).
    void writeFrame(char* target) const;

private:
    size_t m_end = 0;  // where the next block goes
    uLong m_crc = 0;
    uint64_t m_length = 0;
};

}  // namespace velto::upload

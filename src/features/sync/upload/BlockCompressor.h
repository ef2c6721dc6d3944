// The compression of the upload's blocks side by side: each block of a part is raw deflate
// (level 6, 15-bit window, memory level 8, default strategy) primed with the 32 KiB of the part
// before it and ended by a sync flush, so the blocks laid end to end are one deflate stream.
#pragma once

#include "features/sync/upload/DocumentPart.h"

#include <cstdint>
#include <memory>
#include <string>

#include <zlib.h>

namespace velto::upload {

constexpr int kDeflateLevel = 6;
constexpr int kDeflateWindowBits = 15;
constexpr int kDeflateMemLevel = 8;

struct CompressedBlock {
    size_t size = 0;     // compressed bytes, in the block's slot (or in `spill` when they outgrew it)
    std::string spill;
    uLong crc = 0;
    size_t length = 0;   // document bytes
    size_t offset = 0;   // in the upload
};

// A thread's deflate state and input buffer, made once and reset for each block.
class BlockCompressor {
public:
    // The bytes of the part before a block that prime it: deflate's whole window.
    static constexpr size_t kDictionary = size_t(1) << kDeflateWindowBits;

    // The room a slot needs for a compressed block of blockSize bytes.
    static size_t slotSize(size_t blockSize);

    BlockCompressor() = default;
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;
    ~BlockCompressor();

    // The part's bytes [start, end), whose input (the dictionary first) begins at `at`, into the
    // block's slot; ended by a sync flush, or for the document's last block (`last`) by its end.
    void compress(const DocumentPart& part, Cursor at, uint64_t start, uint64_t end, bool last, char* slot, size_t slotSize,
                  CompressedBlock& out);

private:
    std::unique_ptr<char[]> m_input;
    z_stream m_zs{};
    bool m_deflating = false;
};

}  // namespace velto::upload

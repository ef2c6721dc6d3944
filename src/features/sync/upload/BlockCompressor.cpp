/*
 * Turns one block of a document part into raw deflate, with a zlib stream kept between calls. The
 * priming bytes are gathered first and set as dictionary; then the block's own bytes pass through
 * the same buffer, are added to the CRC and deflated. Output goes to the caller's slot and moves
 * to the block's spill string once the slot is full.
 */
#include "features/sync/upload/BlockCompressor.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace velto::upload {

namespace {

// Input is handed to deflate in runs of this size, gathered into a small buffer that stays warm.
constexpr size_t kGather = 64 * 1024;

}  // namespace

size_t BlockCompressor::slotSize(size_t blockSize)
{
    return deflateBound(nullptr, uLong(blockSize)) + 64;
}

BlockCompressor::~BlockCompressor()
{
    if (m_deflating)
        deflateEnd(&m_zs);
}

void BlockCompressor::compress(const DocumentPart& part, Cursor at, uint64_t start, uint64_t end, bool last, char* slot,
                               size_t slotSize, CompressedBlock& out)
{
    // A block starting at 1048576 reads from 1015808; a block at 0 has nothing before it and gets
    // no dictionary.
    const uint64_t from = start > kDictionary ? start - kDictionary : 0;
    if (!m_input)
        m_input.reset(new char[std::max(kGather, kDictionary)]);
    char* input = m_input.get();

    z_stream& zs = m_zs;
    if (!m_deflating) {
        if (deflateInit2(&zs, kDeflateLevel, Z_DEFLATED, -kDeflateWindowBits, kDeflateMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        m_deflating = true;
    } else {
        // The reset keeps the allocated state but drops the history, so the dictionary has to be
        // set again.
        deflateReset(&zs);
    }
    if (start > from) {
        // Gathering also moves the cursor on to `start`, where the loop below picks up.
        part.gather(at, size_t(start - from), input);
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(input), uInt(start - from));
    }

    // Into the block's slot; should the bound not hold, on into a buffer of its own.
    char* target = slot;
    size_t capacity = slotSize;
    zs.next_out = reinterpret_cast<Bytef*>(target);
    zs.avail_out = uInt(capacity);
    // Runs when the output is full. The first time it copies the slot's bytes into the spill;
    // resizing may move the string, so zlib's output pointer is set anew.
    auto grow = [&] {
        const size_t used = capacity - zs.avail_out;
        if (out.spill.empty())
            out.spill.assign(target, used);
        out.spill.resize(used + slotSize);
        target = out.spill.data();
        capacity = out.spill.size();
        zs.next_out = reinterpret_cast<Bytef*>(target + used);
        zs.avail_out = uInt(capacity - used);
    };

    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t position = start; position < end;) {
        const size_t n = size_t(std::min<uint64_t>(kGather, end - position));
        part.gather(at, n, input);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(input), uInt(n));
        position += n;
        // The flush waits for the block's final run: 100 KiB go in as 64 KiB without a flush, then
        // 36 KiB with it.
        const int flush = position < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(input);
        zs.avail_in = uInt(n);
        for (;;) {
            const int rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error("deflate failed");
            // A full output may leave bytes pending inside zlib, so deflate is called again with
            // the same flush until room is left over.
            if (zs.avail_in == 0 && zs.avail_out != 0 && (flush != Z_FINISH || rc == Z_STREAM_END))
                break;
            if (zs.avail_out == 0)
                grow();
        }
    }
    out.size = capacity - zs.avail_out;
    if (!out.spill.empty())
        out.spill.resize(out.size);
    out.crc = crc;
    out.length = size_t(end - start);
}

}  // namespace velto::upload

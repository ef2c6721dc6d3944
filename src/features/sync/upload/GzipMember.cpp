/*
 * Frames the compressed blocks as one gzip member. Blocks are placed one after another behind the
 * header, which fixes their offsets and adds them to the running CRC and length; the frame is
 * written once the last one is placed.
 */
#include "features/sync/upload/GzipMember.h"

#include <cstring>
#include <string>

namespace velto::upload {

namespace {

// The 10-byte header zlib itself writes for these settings (its OS byte included).
const std::string& gzipHeader()
{
    // Compresses nothing, just to have zlib write its header; adding 16 to the window bits asks
    // for the gzip wrapping.
    static const std::string header = [] {
        z_stream zs{};
        deflateInit2(&zs, kDeflateLevel, Z_DEFLATED, kDeflateWindowBits + 16, kDeflateMemLevel, Z_DEFAULT_STRATEGY);
        unsigned char out[64];
        zs.next_out = out;
        zs.avail_out = sizeof out;
        deflate(&zs, Z_FINISH);
        deflateEnd(&zs);
        return std::string(reinterpret_cast<const char*>(out), 10);
    }();
    return header;
}

}  // namespace

GzipMember::GzipMember()
    : m_end(gzipHeader().size()), m_crc(crc32(0, nullptr, 0))
{
}

void GzipMember::place(CompressedBlock& block)
{
    block.offset = m_end;
    m_end += block.size;
    // Combining depends on order, so blocks must be placed in the document's order.
    m_crc = crc32_combine(m_crc, block.crc, z_off_t(block.length));
    m_length += block.length;
}

void GzipMember::writeFrame(char* target) const
{
    const std::string& header = gzipHeader();
    std::memcpy(target, header.data(), header.size());
    // Gzip stores the length modulo 2^32, low byte first: 4294967301 bytes are written as 5.
    const uint32_t isize = uint32_t(m_length & 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        target[m_end + size_t(i)] = char((m_crc >> (8 * i)) & 0xFF);
        target[m_end + 4 + size_t(i)] = char((isize >> (8 * i)) & 0xFF);
    }
}

}  // namespace velto::upload

/*
 * Fills an RGB pixel grid and serialises it as a PNG held in a string. png() flattens the rows
 * into raw bytes, deflates them with zlib and wraps header, data and end marker through
 * appendChunk(), which relies on appendU32() for big-endian lengths and checksums.
 */
#include "Png.h"

#include <cstdint>
#include <zlib.h>

namespace images {

namespace {

void appendU32(std::string& out, std::uint32_t v)
{
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void appendChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers the type letters too, hence the
    // joined copy.
    appendU32(out, std::uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendU32(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

}  // namespace

Rgb mix(Rgb a, Rgb b, double t)
{
    // Adding 0.5 before the cut to int rounds to the nearest value: halfway from 0 to 255 gives
    // 128.
    const auto channel = [t](int from, int to) { return int(from + (to - from) * t + 0.5); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

Canvas::Canvas(int width, int height, Rgb fill) : m_width(width), m_height(height), m_pixels(std::size_t(width) * height, fill) {}

void Canvas::set(int x, int y, Rgb colour)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        m_pixels[std::size_t(y) * m_width + x] = colour;
}

std::string Canvas::png() const
{
    std::string raw;
    raw.reserve(std::size_t(m_height) * (std::size_t(m_width) * 3 + 1));
    for (int y = 0; y < m_height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < m_width; ++x) {
            const Rgb p = at(x, y);
            raw.push_back(char(p.r));
            raw.push_back(char(p.g));
            raw.push_back(char(p.b));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6);
    // compress2 has replaced the bound with the real length; uncut, the unused tail would end up
    // in IDAT.
    packed.resize(packedSize);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendU32(header, std::uint32_t(m_width));
    appendU32(header, std::uint32_t(m_height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", std::string());
    return out;
}

}  // namespace images

#include "features/sync/upload/Utf8Repair.h"

#include <algorithm>

#include <simdjson.h>

namespace velto {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the ill-formed part at p when the sequence there is ill-formed (its maximal
// subpart, at least 1), else 0; `size` is the length of a well-formed sequence there.
size_t illFormedAt(const unsigned char* p, size_t available, size_t& size)
{
    const unsigned char c = p[0];
    size_t need;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c < 0x80) {
        size = 1;
        return 0;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c == 0xE0) {
        need = 2;
        lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        need = 2;
    } else if (c == 0xED) {
        need = 2;
        hi = 0x9F;
    } else if (c == 0xF0) {
        need = 3;
        lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        need = 3;
    } else if (c == 0xF4) {
        need = 3;
        hi = 0x8F;
    } else {
        return 1;
    }
    size_t j = 1;
    for (; j <= need; ++j) {
        if (j >= available)
            return j;
        const unsigned char d = p[j];
        if (d < (j == 1 ? lo : 0x80) || d > (j == 1 ? hi : 0xBF))
            return j;
    }
    size = need + 1;
    return 0;
}

}  // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    return simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()));
}

QByteArray repairUtf8(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    constexpr size_t kBlock = 64 * 1024;
    size_t i = 0;
    while (i < n) {
        // Well-formed blocks (most of them) are checked on SIMD and copied whole; a block ends
        // before a character's continuation bytes (at most three), so no character is cut. A
        // longer run of them holds stray bytes, which the byte walk below reads across the end.
        size_t end = std::min(n, i + kBlock);
        for (int back = 0; back < 3 && end < n && end > i + 1 && (p[end] & 0xC0) == 0x80; ++back)
            --end;
        if (simdjson::validate_utf8(reinterpret_cast<const char*>(p + i), end - i)) {
            out.append(reinterpret_cast<const char*>(p + i), qsizetype(end - i));
            i = end;
            continue;
        }
        size_t run = i;  // start of the well-formed run being copied
        while (i < end) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            size_t size = 0;
            const size_t bad = illFormedAt(p + i, n - i, size);
            if (bad == 0) {
                i += size;
                continue;
            }
            out.append(reinterpret_cast<const char*>(p + run), qsizetype(i - run));
            out.append(kReplacement, 3);
            i += bad;
            run = i;
        }
        out.append(reinterpret_cast<const char*>(p + run), qsizetype(i - run));
    }
    return out;
}

}  // namespace velto

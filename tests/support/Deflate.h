// Bytes compressed by zlib in one go, as a test's server sends them or a reader is fed them.
// Header only: the fuzz targets, built apart from the test support library, use it too.
#pragma once

#include <QByteArray>
#include <string>
#include <string_view>
#include <zlib.h>

namespace velto::test {

enum class Wrapping {
    Gzip = 15 + 16,
    Zlib = 15,
    Raw = -15,  // raw deflate
};

inline std::string deflated(std::string_view plain, Wrapping wrapping = Wrapping::Gzip, int level = 6)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, int(wrapping), 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, uLong(plain.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
}

inline QByteArray deflated(const QByteArray& plain, Wrapping wrapping = Wrapping::Gzip, int level = 6)
{
    return QByteArray::fromStdString(deflated(std::string_view(plain.constData(), size_t(plain.size())), wrapping, level));
}

}  // namespace velto::test

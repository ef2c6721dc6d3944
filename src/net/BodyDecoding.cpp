#include "net/BodyDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <limits>
#include <zlib.h>

namespace velto::http {

namespace {

constexpr qint64 kFirstBuffer = 64 * 1024;

bool startsGzipMember(const Bytef* data, uInt size)
{
    return size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

// A zlib stream begins with a header whose 16-bit value is a multiple of 31 and names deflate;
// a "deflate" body without one is raw deflate, as some servers send it.
bool startsZlibStream(const QByteArray& body)
{
    if (body.size() < 2)
        return false;
    const auto cmf = uchar(body.at(0));
    const auto flg = uchar(body.at(1));
    return (cmf & 0x0f) == Z_DEFLATED && (cmf * 256 + flg) % 31 == 0;
}

// The plain bytes, or the reason there are none.
QString inflateBody(const QByteArray& packed, bool gzip, qint64 limit, QByteArray& plain)
{
    if (packed.size() > std::numeric_limits<uInt>::max())
        return QStringLiteral("the reply's compressed body is too large to inflate");
    z_stream z{};
    // 15 + 32: a gzip or a zlib header, whichever it has; -15: raw deflate.
    const int windowBits = gzip || startsZlibStream(packed) ? 15 + 32 : -15;
    if (inflateInit2(&z, windowBits) != Z_OK)
        return QStringLiteral("the reply's body could not be inflated (out of memory)");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    // One byte past the limit tells a body of exactly the limit from a longer one.
    const qint64 cap = limit < std::numeric_limits<qint64>::max() ? limit + 1 : limit;
    plain.resize(qsizetype(std::min(cap, std::max(kFirstBuffer, qint64(packed.size()) * 4))));
    qint64 produced = 0;
    QString error;
    for (;;) {
        if (produced == plain.size()) {
            if (plain.size() >= cap) {
                error = overLimitText(limit);
                break;
            }
            plain.resize(qsizetype(std::min(cap, qint64(plain.size()) * 2)));
        }
        const qint64 room = std::min<qint64>(plain.size() - produced, std::numeric_limits<uInt>::max());
        z.next_out = reinterpret_cast<Bytef*>(plain.data() + produced);
        z.avail_out = uInt(room);
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += room - z.avail_out;
        if (rc == Z_STREAM_END) {
            // Several gzip members make one body; bytes after the last are not part of it.
            if (gzip && startsGzipMember(z.next_in, z.avail_in)) {
                inflateReset(&z);
                continue;
            }
            break;
        }
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR) {
            error = QStringLiteral("the reply's compressed body is damaged (%1)")
                        .arg(z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("error %1").arg(rc));
            break;
        }
        if (z.avail_in == 0 && z.avail_out > 0) {
            error = QStringLiteral("the reply's compressed body ends early");
            break;
        }
    }
    inflateEnd(&z);
    if (error.isEmpty() && produced > limit)
        error = overLimitText(limit);
    if (error.isEmpty()) {
        plain.resize(qsizetype(produced));
        plain.squeeze();
    } else {
        plain.clear();
    }
    return error;
}

}  // namespace

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeIecFormat);
}

QString overLimitText(qint64 limit)
{
    return QStringLiteral("the reply is longer than its limit of %1").arg(sizeText(limit));
}

QString readJson(const QByteArray& body, JsonReading reading, QJsonValue& json)
{
    if (reading == JsonReading::None || body.isEmpty())
        return {};
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError)
        return reading == JsonReading::Strict ? QStringLiteral("the reply is not valid JSON (%1)").arg(parse.errorString()) : QString();
    json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    return {};
}

DecodedBody decodeBody(QByteArray body, const QByteArray& contentEncoding, qint64 limit, JsonReading json)
{
    DecodedBody out;
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        if (body.size() > limit) {
            out.error = overLimitText(limit);
            return out;
        }
        out.body = std::move(body);
    } else if (body.isEmpty()) {
        // Nothing to inflate (a reply without a body may still name its encoding).
    } else if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
        out.error = inflateBody(body, encoding != "deflate", limit, out.body);
        if (!out.error.isEmpty())
            return out;
    } else {
        out.error = QStringLiteral("the reply is encoded as \"%1\", which was not asked for").arg(QString::fromLatin1(encoding));
        return out;
    }
    out.error = readJson(out.body, json, out.json);
    return out;
}

}  // namespace velto::http

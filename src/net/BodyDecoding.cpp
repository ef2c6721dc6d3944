#include "net/BodyDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <limits>
#include <utility>
#include <zlib.h>

namespace velto::http {

namespace {

// What inflate() writes in one go: small enough that no one piece keeps the thread long.
constexpr uInt kPieceBytes = 64 * 1024;

bool startsGzipMember(const Bytef* data, uInt size)
{
    return size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

// A zlib stream begins with a header whose 16-bit value is a multiple of 31 and names deflate;
// a "deflate" body without one is raw deflate, as some servers send it.
bool startsZlibStream(QByteArrayView body)
{
    if (body.size() < 2)
        return false;
    const auto cmf = uchar(body.at(0));
    const auto flg = uchar(body.at(1));
    return (cmf & 0x0f) == Z_DEFLATED && (cmf * 256 + flg) % 31 == 0;
}

}  // namespace

struct Inflater::Stream {
    z_stream z{};
    bool ended = false;
    // Bytes after the last member came: the rest is not part of the body either.
    bool trailing = false;
    // The first byte of what may be the next member, which the next piece tells.
    QByteArray pending;
    ~Stream() { inflateEnd(&z); }
};

bool Inflater::reads(const QByteArray& encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    return e == "gzip" || e == "x-gzip" || e == "deflate";
}

Inflater::Inflater(const QByteArray& encoding) : m_gzip(encoding.trimmed().toLower() != "deflate") {}

Inflater::~Inflater() = default;

QString Inflater::feed(QByteArrayView packed, const std::function<bool(QByteArrayView)>& sink)
{
    qsizetype consumed = 0;
    return feedSome(packed, sink, std::numeric_limits<qint64>::max(), consumed);
}

QString Inflater::feedSome(QByteArrayView packed, const std::function<bool(QByteArrayView)>& sink, qint64 budget, qsizetype& consumed)
{
    consumed = packed.size();
    if (!m_error.isEmpty() || m_stopped || packed.isEmpty())
        return m_error;
    if (!m_stream) {
        // A "deflate" body's first two bytes tell which kind it is.
        if (!m_gzip && m_head.size() + packed.size() < 2) {
            m_head.append(packed);
            return {};
        }
        m_stream = std::make_unique<Stream>();
        QByteArray head = m_head;
        head.append(packed.first(std::min<qsizetype>(packed.size(), 2)));
        // 15 + 32: a gzip or a zlib header, whichever it has; -15: raw deflate.
        if (inflateInit2(&m_stream->z, m_gzip || startsZlibStream(head) ? 15 + 32 : -15) != Z_OK) {
            m_error = QStringLiteral("the reply's body could not be inflated (out of memory)");
            return m_error;
        }
        if (!m_head.isEmpty()) {
            // The byte held back goes first, whole: it is no more than one.
            QByteArray joined = std::exchange(m_head, {});
            const qsizetype held = joined.size();
            joined.append(packed);
            qsizetype used = 0;
            const QString error = inflate(joined, sink, budget, used);
            consumed = std::max<qsizetype>(used - held, 0);
            return error;
        }
    }
    return inflate(packed, sink, budget, consumed);
}

QString Inflater::inflate(QByteArrayView packed, const std::function<bool(QByteArrayView)>& sink, qint64 budget, qsizetype& consumed)
{
    consumed = packed.size();
    if (!m_stream->pending.isEmpty()) {
        QByteArray joined = std::exchange(m_stream->pending, {});
        joined.append(packed);
        qsizetype used = 0;
        const QString error = inflate(joined, sink, budget, used);
        consumed = std::max<qsizetype>(used - 1, 0);
        return error;
    }
    z_stream& z = m_stream->z;
    char out[kPieceBytes];
    qint64 made = 0;
    qsizetype done = 0;
    while (done < packed.size() && !m_stream->trailing) {
        const QByteArrayView slice = packed.sliced(done);
        const auto size = uInt(std::min<qsizetype>(slice.size(), std::numeric_limits<uInt>::max()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(slice.data()));
        z.avail_in = size;
        while (z.avail_in > 0) {
            if (made >= budget) {
                consumed = done + qsizetype(size - z.avail_in);
                return {};
            }
            if (m_stream->ended) {
                if (m_gzip && z.avail_in == 1 && z.next_in[0] == 0x1f) {
                    m_stream->pending = QByteArray(1, char(0x1f));
                    return {};
                }
                // Several gzip members make one body; bytes after the last are not part of it.
                if (!m_gzip || !startsGzipMember(z.next_in, z.avail_in)) {
                    m_stream->trailing = true;
                    return {};
                }
                inflateReset(&z);
                m_stream->ended = false;
            }
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = kPieceBytes;
            const int rc = ::inflate(&z, Z_NO_FLUSH);
            const qsizetype produced = qsizetype(kPieceBytes - z.avail_out);
            made += produced;
            if (produced > 0 && !sink(QByteArrayView(out, produced))) {
                m_stopped = true;
                return {};
            }
            if (rc == Z_STREAM_END) {
                m_stream->ended = true;
            } else if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR) {
                m_error = QStringLiteral("the reply's compressed body is damaged (%1)")
                              .arg(z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("error %1").arg(rc));
                return m_error;
            } else if (rc == Z_BUF_ERROR && produced == 0) {
                break;
            }
        }
        done += qsizetype(size);
    }
    return {};
}

QString Inflater::finish(const std::function<bool(QByteArrayView)>& sink)
{
    if (!m_error.isEmpty() || m_stopped)
        return m_error;
    if (!m_stream && !m_head.isEmpty()) {
        // A "deflate" body of one byte.
        const QByteArray head = std::exchange(m_head, {});
        m_stream = std::make_unique<Stream>();
        if (inflateInit2(&m_stream->z, -15) != Z_OK)
            return QStringLiteral("the reply's body could not be inflated (out of memory)");
        qsizetype consumed = 0;
        if (const QString error = inflate(head, sink, std::numeric_limits<qint64>::max(), consumed); !error.isEmpty())
            return error;
    }
    // Nothing to inflate: a reply without a body may still name its encoding.
    if (!m_stream)
        return {};
    if (!m_stream->ended)
        return QStringLiteral("the reply's compressed body ends early");
    return {};
}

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
    } else if (Inflater::reads(encoding)) {
        bool over = false;
        const auto keep = [&](QByteArrayView piece) {
            if (out.body.size() + piece.size() > limit) {
                over = true;
                return false;
            }
            out.body.append(piece);
            return true;
        };
        Inflater inflater(encoding);
        out.error = inflater.feed(body, keep);
        body = QByteArray();
        if (out.error.isEmpty())
            out.error = inflater.finish(keep);
        if (over)
            out.error = overLimitText(limit);
        if (!out.error.isEmpty()) {
            // A body that could not be made plain is none at all.
            out.body = QByteArray();
            return out;
        }
        out.body.squeeze();
    } else {
        out.error = QStringLiteral("the reply is encoded as \"%1\", which was not asked for").arg(QString::fromLatin1(encoding));
        return out;
    }
    out.error = readJson(out.body, json, out.json);
    return out;
}

}  // namespace velto::http

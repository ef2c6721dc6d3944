// A reply's body made plain: inflated as its Content-Encoding says, within the body's limit, and
// read as JSON when the request wants JSON. The transfer inflates a body as its pieces arrive
// (`Inflater`); a request that is to be decoded on a worker (HttpRequest::decodeOffThread) has
// its whole body inflated and read there (`decodeBody`).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>

namespace velto::http {

enum class JsonReading {
    None,     // the body stays bytes
    Lenient,  // an error reply: JSON when it is JSON
    Strict,   // a reply that must be JSON: anything else is a failure
};

struct DecodedBody {
    QByteArray body;
    QJsonValue json;
    QString error;  // why the body could not be made plain; empty when it was
};

// A limit as the error texts give it ("4 MiB"; limits are round sizes), and the failure of a body
// past it.
QString sizeText(qint64 bytes);
QString overLimitText(qint64 limit);

// A JSON body longer than this is read on a worker, whatever its request asks: the thread a reply
// arrives on (the UI thread) never reads more than this in one piece.
inline constexpr qint64 kLargeJsonBytes = qint64(1) << 20;

// The body read as JSON into `json`; the reason it is not JSON, empty when it is (or when an empty
// body or a lenient reading asks for nothing).
QString readJson(const QByteArray& body, JsonReading reading, QJsonValue& json);

// A compressed body made plain as its pieces arrive: "gzip" (one member or several; bytes after
// the last are not part of it) or "deflate" (zlib-wrapped or raw, as some servers send it).
class Inflater {
public:
    // Whether the encoding is one it reads (identity and none are not encodings to read).
    static bool reads(const QByteArray& encoding);
    explicit Inflater(const QByteArray& encoding);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The plain bytes of the next piece go to `sink` a few KiB at a time; a sink that answers
    // false stops it (nothing more is inflated). The reason the bytes cannot be inflated, empty
    // when they could.
    QString feed(QByteArrayView packed, const std::function<bool(QByteArrayView)>& sink);
    // As feed, but stops once `budget` plain bytes came out, leaving the rest of the piece: how
    // much of it was read goes to `consumed`.
    QString feedSome(QByteArrayView packed, const std::function<bool(QByteArrayView)>& sink, qint64 budget, qsizetype& consumed);
    // The body ended: the reason it is not whole (damaged, or cut before its end), empty when it is.
    QString finish(const std::function<bool(QByteArrayView)>& sink);

private:
    struct Stream;
    QString inflate(QByteArrayView packed, const std::function<bool(QByteArrayView)>& sink, qint64 budget, qsizetype& consumed);
    bool m_gzip;
    std::unique_ptr<Stream> m_stream;
    // The first bytes of a "deflate" body, which tell a zlib stream from a raw one.
    QByteArray m_head;
    QString m_error;
    // The sink asked for no more.
    bool m_stopped = false;
};

// "gzip" (one member or several), "deflate" (zlib-wrapped or raw), "identity" or none; any other
// encoding was not asked for and is a failure. A plain body longer than `limit` bytes is one too,
// found without inflating past it (a small body can inflate to gigabytes).
DecodedBody decodeBody(QByteArray body, const QByteArray& contentEncoding, qint64 limit, JsonReading json);

}  // namespace velto::http

// A reply's body made plain off the UI thread: inflated as its Content-Encoding says, within the
// body's limit, and read as JSON when the request wants JSON. Qt inflates the bodies it asked to
// have compressed on the thread of the reply; a request that is to be decoded on a worker asks
// for the compression itself (HttpRequest::decodeOffThread) and comes here.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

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

// The body read as JSON into `json`; the reason it is not JSON, empty when it is (or when an empty
// body or a lenient reading asks for nothing).
QString readJson(const QByteArray& body, JsonReading reading, QJsonValue& json);

// "gzip" (one member or several), "deflate" (zlib-wrapped or raw), "identity" or none; any other
// encoding was not asked for and is a failure. A plain body longer than `limit` bytes is one too,
// found without inflating past it (a small body can inflate to gigabytes).
DecodedBody decodeBody(QByteArray body, const QByteArray& contentEncoding, qint64 limit, JsonReading json);

}  // namespace velto::http

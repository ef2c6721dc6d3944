// What goes to the HTTP client and what comes back: a request with its per-request options, and a
// reply (status, headers, and its body as bytes, JSON or a stream).
#pragma once

#include "net/CancelToken.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

enum class ResponseType { Json, Bytes, Text, Stream };

struct HttpRequest {
    QByteArray method = "GET";
    // Relative to the client's base URL ("/auth/login"), or a whole "http(s)://" address.
    QString path;
    // Query items, percent-encoded by the client as URI components.
    std::vector<std::pair<QString, QString>> query;
    QHash<QByteArray, QByteArray> headers;
    // A JSON body (sent with "Content-Type: application/json") or raw bytes.
    std::optional<QJsonValue> json;
    std::optional<QByteArray> body;
    ResponseType responseType = ResponseType::Json;
    // Every status counts as a reply (no BadResponse failure).
    bool acceptAllStatuses = false;
    // Asks for the bytes as stored ("Accept-Encoding: identity"): lengths and ranges mean file bytes.
    bool identityEncoding = false;
    // A large reply (a catalogue of megabytes): its JSON is parsed on a worker thread whatever its
    // size. Not for streams or probes, whose bodies are read as they come. Without it a JSON body
    // is parsed on a worker all the same once it is longer than http::kLargeJsonBytes.
    bool decodeOffThread = false;
    // What the user waits for on screen (a search as they type): ahead of the requests still queued
    // for the same server, such as a page's loads behind it.
    bool urgent = false;
    std::optional<Milliseconds> connectTimeout;
    std::optional<Milliseconds> sendTimeout;
    std::optional<Milliseconds> receiveTimeout;
    // Reads at most this many bytes of the body, then aborts the transfer (probes).
    std::optional<qint64> maxBodyBytes;
    // A body longer than this fails the request the moment it passes it, or at once when its
    // declared length does; none: the client's limit. A streamed body, once handed to its reader,
    // is never held whole and has none.
    std::optional<qint64> bodyLimit;
    std::shared_ptr<CancelToken> cancelToken;
    bool decodesOffThread() const { return decodeOffThread && responseType != ResponseType::Stream && !maxBodyBytes; }
    // Options for interceptors (cache settings, "this is a repetition"...).
    QHash<QString, QVariant> extra;
};

class HttpStream;

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QJsonValue json;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QUrl url;
    // The body of a Stream reply, read chunk by chunk.
    std::shared_ptr<HttpStream> stream;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

}  // namespace velto

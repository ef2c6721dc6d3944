// The failure of an HTTP request. A reply with an unaccepted status is a `BadResponse` failure
// that carries the reply; a failure without a reply carries none. Messages name the address only
// in its shown form (no query, no credentials).
#pragma once

#include "base/Errors.h"
#include "net/HttpMessages.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace velto {

class HttpException : public AppException {
public:
    // The kinds of transport failure.
    enum class Type { ConnectionTimeout, SendTimeout, ReceiveTimeout, BadCertificate, BadResponse, Cancel, ConnectionError, Unknown };
    // What lies under a connection error.
    enum class Cause { None, ConnectionRefused, HostNotFound, Socket };

    HttpException(Type type, QUrl url, QString message, Cause cause = Cause::None, std::optional<HttpResponse> response = std::nullopt);

    Type type() const { return m_type; }
    Cause cause() const { return m_cause; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    bool hasResponse() const { return m_response.has_value(); }
    int status() const { return m_response ? m_response->status : 0; }
    // The address of the request, without its query and credentials.
    const QUrl& url() const { return m_url; }
    // The transport's own message (no address in it).
    const QString& transportMessage() const { return m_transportMessage; }
    // The reply body's "error" member when the reply is a JSON object that carries a text there.
    std::optional<QString> backendError() const;

    static HttpException cancelled(const QUrl& url);

private:
    Type m_type;
    Cause m_cause;
    QUrl m_url;
    QString m_transportMessage;
    std::optional<HttpResponse> m_response;
};

}  // namespace velto

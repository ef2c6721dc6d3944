/*
 * Builds the texts and fields of a failed request from its kind, address, transport message and
 * reply. Each failure gets two texts, one with the address in redacted form and one for display
 * without it. The constructor takes the address out of the transport message before either text
 * uses it, and keeps only the redacted address.
 */
#include "net/HttpException.h"

#include "net/Addresses.h"

#include <QJsonObject>

namespace velto {

namespace {

// A receive time-out's own text says more than the kind when it is not the idle limit's: a body
// that came too slowly, or a reply that never ended.
QString receiveDetail(const QString& transport)
{
    // The idle limit's text is matched word for word, so it must stay the same as where it is set;
    // any other text is appended after a colon.
    return transport.isEmpty() || transport == QLatin1String("receive timed out") ? QString() : QStringLiteral(": ") + transport;
}

QString describe(HttpException::Type type, const QUrl& url, const QString& transport, int status)
{
    const QString where = redactedUrlText(url);
    switch (type) {
    case HttpException::Type::ConnectionTimeout:
        return QStringLiteral("Connection to %1 timed out").arg(where);
    case HttpException::Type::SendTimeout:
        return QStringLiteral("Sending to %1 timed out").arg(where);
    case HttpException::Type::ReceiveTimeout:
        // Both values go into one arg() call: in a chain, an escape such as %1F in the address
        // would be taken for a place marker by the next call.
        return QStringLiteral("Receiving from %1 timed out%2").arg(where, receiveDetail(transport));
    case HttpException::Type::BadCertificate:
        return QStringLiteral("TLS failure with %1: %2").arg(where, transport);
    case HttpException::Type::BadResponse:
        // The number goes in first and the address last, so no later arg() reads the address's own
        // percent signs.
        return QStringLiteral("HTTP %1 from %2").arg(status).arg(where);
    case HttpException::Type::Cancel:
        return QStringLiteral("Request to %1 was cancelled").arg(where);
    case HttpException::Type::ConnectionError:
    case HttpException::Type::Unknown:
        break;
    }
    return QStringLiteral("Request to %1 failed: %2").arg(where, transport);
}

// The same for a page: no address, not even the shown form or the host.
QString describeShown(HttpException::Type type, HttpException::Cause cause, const QString& transport, int status)
{
    switch (type) {
    case HttpException::Type::ConnectionTimeout:
        return QStringLiteral("The connection timed out");
    case HttpException::Type::SendTimeout:
        return QStringLiteral("Sending the request timed out");
    case HttpException::Type::ReceiveTimeout:
        return QStringLiteral("The reply timed out") + receiveDetail(transport);
    case HttpException::Type::BadCertificate:
        return QStringLiteral("TLS failure: %1").arg(transport);
    case HttpException::Type::BadResponse:
        return QStringLiteral("HTTP %1").arg(status);
    case HttpException::Type::Cancel:
        return QStringLiteral("The request was cancelled");
    case HttpException::Type::ConnectionError:
    case HttpException::Type::Unknown:
        break;
    }
    // Reached only for ConnectionError and Unknown; for the other kinds the cause does not change
    // the text.
    if (cause == HttpException::Cause::HostNotFound)
        return QStringLiteral("The server was not found");
    return QStringLiteral("The request failed: %1").arg(transport);
}

}  // namespace

// The base class is built first, while message and response are still whole; they are moved only
// into the members after it. Without a reply the status is given as 0.
HttpException::HttpException(Type type, QUrl url, QString message, Cause cause, std::optional<HttpResponse> response)
    : AppException(describe(type, url, withoutAddress(message, url), response ? response->status : 0),
                   describeShown(type, cause, withoutAnyAddress(message, url), response ? response->status : 0)),
      m_type(type), m_cause(cause),
      m_url(redactedUrl(url)), m_transportMessage(withoutAddress(std::move(message), url)), m_response(std::move(response))
{
}

HttpException HttpException::cancelled(const QUrl& url)
{
    return HttpException(Type::Cancel, url, QStringLiteral("cancelled"));
}

// Gives a value only for a JSON object whose "error" is a string: {"error":"busy"} gives busy,
// while {"error":{"code":1}} gives none.
std::optional<QString> HttpException::backendError() const
{
    if (!m_response || !m_response->json.isObject())
        return std::nullopt;
    const QJsonValue error = m_response->json.toObject().value(QStringLiteral("error"));
    if (!error.isString())
        return std::nullopt;
    return error.toString();
}

}  // namespace velto

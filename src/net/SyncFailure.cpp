/*
 * Turns transport exceptions into SyncFailure objects and picks the path by which an exception
 * becomes the user's text. mapDioException does the classification, choosing a kind and an English
 * sentence and adding the status and details it can find; the public mappers wrap its result
 * again. formatSyncErrorMessage goes by the exception's dynamic type and leaves the framing and
 * the French to SyncFailureText.cpp.
 */
#include "net/SyncFailure.h"

#include "net/HttpClient.h"

#include <QJsonObject>

namespace velto {

namespace {

// The English sentences of transport failures (SyncFailureText.cpp words them for the user, in
// both languages).
namespace text {
// A reworded sentence must still contain its fragment in SyncFailureText.cpp's table, or French
// readers get the English.
const QString providerStatus = QStringLiteral("Provider returned an unexpected HTTP status.");
const QString timedOut = QStringLiteral("The request timed out.");
const QString badCertificate = QStringLiteral("TLS/SSL certificate validation failed.");
const QString badResponse = QStringLiteral("The server returned an unexpected HTTP status.");
const QString cancelled = QStringLiteral("The request was cancelled.");
const QString refused = QStringLiteral("The remote service refused the connection.");
const QString hostNotFound = QStringLiteral("The host name could not be resolved.");
const QString noConnection = QStringLiteral("A network connection could not be established.");
const QString connectionError = QStringLiteral("A connection error occurred.");
}  // namespace text

bool isFrenchLocale(const QString& localeName)
{
    return localeName.toLower().startsWith(QLatin1String("fr"));
}

std::optional<QString> nonEmptyText(const QJsonValue& value)
{
    // An "error" that is an object or an empty string yields nothing, so the caller goes on to the
    // next source.
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    return std::nullopt;
}

// The first usable text wins: the body's "error", then its "message", then the transport's own. A
// body {"error": "", "message": "Expired"} gives "Expired".
std::optional<QString> extractDioDetails(const HttpException& error)
{
    if (error.response() && error.response()->json.isObject()) {
        const QJsonObject body = error.response()->json.toObject();
        if (auto e = nonEmptyText(body.value(QLatin1String("error"))))
            return e;
        if (auto m = nonEmptyText(body.value(QLatin1String("message"))))
            return m;
    }
    if (!error.transportMessage().isEmpty())
        return error.transportMessage();
    return std::nullopt;
}

SyncFailure mapDioException(const HttpException& error)
{
    using T = HttpException::Type;
    using C = HttpException::Cause;
    const std::optional<int> status = error.hasResponse() ? std::optional<int>(error.status()) : std::nullopt;
    const auto details = extractDioDetails(error);
    // Without a reply the fault lies on the way; with one, at the server that sent it.
    const QString networkOrServer = status ? SyncFailure::kServer : SyncFailure::kNetwork;
    // The type decides first; only ConnectionError and Unknown leave this switch and are told
    // apart by cause. A receive time-out after a 200 arrived is a server failure, the same
    // time-out with no reply a network one.
    switch (error.type()) {
    case T::ConnectionTimeout:
    case T::SendTimeout:
    case T::ReceiveTimeout:
        return SyncFailure(networkOrServer, text::timedOut, status, details);
    case T::BadCertificate:
        return SyncFailure(networkOrServer, text::badCertificate, status, details);
    case T::BadResponse:
        return SyncFailure(SyncFailure::kServer, text::badResponse, status, details);
    case T::Cancel:
        return SyncFailure(SyncFailure::kNetwork, text::cancelled, status, details);
    case T::ConnectionError:
    case T::Unknown:
        break;
    }
    switch (error.cause()) {
    case C::ConnectionRefused:
        return SyncFailure(SyncFailure::kNetwork, text::refused, status, details);
    case C::HostNotFound:
        return SyncFailure(SyncFailure::kNetwork, text::hostNotFound, status, details);
    case C::Socket:
        return SyncFailure(SyncFailure::kNetwork, text::noConnection, status, details);
    case C::None:
        break;
    }
    return SyncFailure(networkOrServer, text::connectionError, status, details);
}

}  // namespace

SyncFailure providerHttpFailure(int statusCode, std::optional<QString> details)
{
    // The status is set even when it is 0, so the formatter prints it and leaves the sentence out.
    return SyncFailure(SyncFailure::kProvider, text::providerStatus, statusCode, std::move(details));
}

SyncFailure mapProviderDioException(const HttpException& error)
{
    const SyncFailure mapped = mapDioException(error);
    const std::optional<int> status = error.hasResponse() ? std::optional<int>(error.status()) : std::nullopt;
    // The sentence survives the change of kind: a refused connection has no status, so its
    // "refused" sentence is shown after the provider's advice.
    return SyncFailure(SyncFailure::kProvider, mapped.failureMessage(), status, mapped.details());
}

SyncFailure mapBackendDioException(const HttpException& error)
{
    const SyncFailure mapped = mapDioException(error);
    const std::optional<int> status = error.hasResponse() ? std::optional<int>(error.status()) : mapped.statusCode();
    return SyncFailure(SyncFailure::kServer, mapped.failureMessage(), status, mapped.details());
}


QString formatSyncErrorMessage(const std::exception& error, const QString& localeName)
{
    const bool french = isFrenchLocale(localeName);
    // SyncFailure derives from AppException, so it is tested before it; the other way round its
    // frame, status and details would be lost.
    if (const auto* failure = dynamic_cast<const SyncFailure*>(&error))
        return sync_detail::formatSyncFailure(*failure, french);
    // Mapped with no provider in view, so the frame is the server's or the network's.
    if (const auto* transport = dynamic_cast<const HttpException*>(&error))
        return sync_detail::formatSyncFailure(mapDioException(*transport), french);
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return sync_detail::stripExceptionPrefix(app->shownMessage());
    return sync_detail::stripExceptionPrefix(QString::fromUtf8(error.what()));
}

QString formatSyncErrorMessage(const std::exception_ptr& error, const QString& localeName)
{
    // Rethrowing a null pointer is undefined behaviour, so null gives an empty text.
    if (!error)
        return QString();
    try {
        // Rethrown to recover the dynamic type; catching by reference keeps it for the casts of
        // the other overload.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return formatSyncErrorMessage(e, localeName);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace velto

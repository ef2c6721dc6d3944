#include "net/SyncFailure.h"

#include "net/HttpClient.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace velto {

namespace {

// Every text of a synchronisation failure, in both languages, lives here.
namespace text {
const QString providerStatus = QStringLiteral("Provider returned an unexpected HTTP status.");
const QString timedOut = QStringLiteral("The request timed out.");
const QString badCertificate = QStringLiteral("TLS/SSL certificate validation failed.");
const QString badResponse = QStringLiteral("The server returned an unexpected HTTP status.");
const QString cancelled = QStringLiteral("The request was cancelled.");
const QString refused = QStringLiteral("The remote service refused the connection.");
const QString hostNotFound = QStringLiteral("The host name could not be resolved.");
const QString noConnection = QStringLiteral("A network connection could not be established.");
const QString connectionError = QStringLiteral("A connection error occurred.");

struct Frame {
    QString lead;
    QString advice;
};
const Frame providerEn{QStringLiteral("The remote source rejected or interrupted the sync"),
                       QStringLiteral(". Check the URL, credentials, and provider availability, then try again.")};
const Frame providerFr{QStringLiteral("La source distante a rejeté ou interrompu la synchronisation"),
                       QStringLiteral(". Vérifie l’URL, les identifiants et l’accessibilité du fournisseur, puis réessaie.")};
const Frame serverEn{QStringLiteral("The Velto server failed while processing the sync"),
                     QStringLiteral(". Please try again in a moment. If it keeps happening, inspect the server logs.")};
const Frame serverFr{QStringLiteral("Le serveur Velto a rencontré une erreur pendant la synchronisation"),
                     QStringLiteral(". Réessaie dans quelques instants. Si le problème persiste, consulte les logs du serveur.")};
const Frame networkEn{QStringLiteral("The network connection to the source failed"),
                      QStringLiteral(". Check that the source is online, the host/port are correct, and no firewall is blocking access.")};
const Frame networkFr{QStringLiteral("La connexion réseau vers la source a échoué"),
                      QStringLiteral(". Vérifie que la source est en ligne, que l’hôte/port sont corrects et qu’aucun pare-feu ne bloque l’accès.")};
const QString detailsEn = QStringLiteral(" Details: ");
const QString detailsFr = QStringLiteral(" Détail: ");
const QString technicalEn = QStringLiteral("Technical details");
const QString technicalFr = QStringLiteral("Détail technique");

struct Translation {
    const char* fragment;
    QString french;
};
const Translation translations[] = {
    {"request timed out", QStringLiteral("La requête a expiré.")},
    {"tls/ssl certificate validation failed", QStringLiteral("Le certificat TLS/SSL est invalide.")},
    {"the remote service refused the connection", QStringLiteral("Le service distant a refusé la connexion.")},
    {"the host name could not be resolved", QStringLiteral("Le nom d’hôte n’a pas pu être résolu.")},
    {"a network connection could not be established", QStringLiteral("Impossible d’établir une connexion réseau.")},
    {"a connection error occurred", QStringLiteral("Une erreur de connexion est survenue.")},
    {"the server returned an unexpected http status", QStringLiteral("Le serveur a renvoyé un code HTTP inattendu.")},
    {"provider returned an unexpected http status", QStringLiteral("La source a renvoyé un code HTTP inattendu.")},
};
}  // namespace text

bool isFrenchLocale(const QString& localeName)
{
    return localeName.toLower().startsWith(QLatin1String("fr"));
}

std::optional<QString> nonEmptyText(const QJsonValue& value)
{
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    return std::nullopt;
}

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

QString formatTechnicalDetails(const std::optional<QString>& details, const QString& label)
{
    if (!details || details->isEmpty())
        return QString();
    const QString remainder = sync_detail::stripExceptionPrefix(*details).trimmed();
    if (remainder.isEmpty())
        return QString();
    return QLatin1Char(' ') + label + QStringLiteral(": ") + remainder;
}

QString translateMessageFr(const QString& message)
{
    const QString lower = message.toLower();
    for (const auto& t : text::translations)
        if (lower.contains(QLatin1String(t.fragment)))
            return t.french;
    return message;
}

}  // namespace

SyncFailure providerHttpFailure(int statusCode, std::optional<QString> details)
{
    return SyncFailure(SyncFailure::kProvider, text::providerStatus, statusCode, std::move(details));
}

SyncFailure mapProviderDioException(const HttpException& error)
{
    const SyncFailure mapped = mapDioException(error);
    const std::optional<int> status = error.hasResponse() ? std::optional<int>(error.status()) : std::nullopt;
    return SyncFailure(SyncFailure::kProvider, mapped.failureMessage(), status, mapped.details());
}

SyncFailure mapBackendDioException(const HttpException& error)
{
    const SyncFailure mapped = mapDioException(error);
    const std::optional<int> status = error.hasResponse() ? std::optional<int>(error.status()) : mapped.statusCode();
    return SyncFailure(SyncFailure::kServer, mapped.failureMessage(), status, mapped.details());
}

namespace sync_detail {

QString stripExceptionPrefix(const QString& input)
{
    static const QRegularExpression plain(QStringLiteral("^Exception:\\s*"));
    // How transport errors of HTTP clients name themselves: "XxxException [kind]: ".
    static const QRegularExpression transport(QStringLiteral("^\\w*Exception\\s*\\[[^\\]]+\\]:\\s*"));
    QString text = input;
    text.remove(plain);
    text.remove(transport);
    return text.trimmed();
}

QString formatSyncFailure(const SyncFailure& failure, bool french)
{
    const QString status = failure.statusCode() ? QStringLiteral(" (HTTP %1)").arg(*failure.statusCode()) : QString();
    const QString technical = formatTechnicalDetails(failure.details(), french ? text::technicalFr : text::technicalEn);
    const QString message = french ? translateMessageFr(failure.failureMessage()) : failure.failureMessage();
    const QString& kind = failure.kind();
    if (kind == SyncFailure::kProvider) {
        const auto& frame = french ? text::providerFr : text::providerEn;
        const QString own = failure.statusCode() ? QString() : QLatin1Char(' ') + message;
        return frame.lead + status + frame.advice + own + technical;
    }
    if (kind == SyncFailure::kServer || kind == SyncFailure::kNetwork) {
        const auto& frame = kind == SyncFailure::kServer ? (french ? text::serverFr : text::serverEn)
                                                         : (french ? text::networkFr : text::networkEn);
        const QString own = message.isEmpty() ? QString() : (french ? text::detailsFr : text::detailsEn) + message;
        return frame.lead + status + frame.advice + own + technical;
    }
    return message + status + technical;
}

}  // namespace sync_detail

QString formatSyncErrorMessage(const std::exception& error, const QString& localeName)
{
    const bool french = isFrenchLocale(localeName);
    if (const auto* failure = dynamic_cast<const SyncFailure*>(&error))
        return sync_detail::formatSyncFailure(*failure, french);
    if (const auto* transport = dynamic_cast<const HttpException*>(&error))
        return sync_detail::formatSyncFailure(mapDioException(*transport), french);
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return sync_detail::stripExceptionPrefix(app->message());
    return sync_detail::stripExceptionPrefix(QString::fromUtf8(error.what()));
}

QString formatSyncErrorMessage(const std::exception_ptr& error, const QString& localeName)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return formatSyncErrorMessage(e, localeName);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace velto

/*
 * Builds the text the user reads out of a SyncFailure, in English or French. formatSyncFailure
 * joins a frame chosen by kind, the HTTP status, the failure's sentence and its technical details;
 * French sentences come from a lookup by fragment, and details lose their exception prefix first.
 * Optional pieces carry their own leading space, so an absent one can be an empty string without
 * leaving a gap.
 */
#include "net/SyncFailure.h"

#include <QRegularExpression>

namespace velto {

namespace {

// The frames of a failure's text in both languages, and the French of the transport failures'
// English sentences (SyncFailure.cpp), found by a fragment of each.
namespace text {
// The status goes between the two halves, which is why lead has no full stop and advice begins
// with one.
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
    // Must be lower case, because it is sought in the lowered message.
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

QString formatTechnicalDetails(const std::optional<QString>& details, const QString& label)
{
    if (!details || details->isEmpty())
        return QString();
    // Stripped before the second emptiness test: details of only "Exception: " leave nothing, and
    // the label must not stand alone.
    const QString remainder = sync_detail::stripExceptionPrefix(*details).trimmed();
    if (remainder.isEmpty())
        return QString();
    return QLatin1Char(' ') + label + QStringLiteral(": ") + remainder;
}

QString translateMessageFr(const QString& message)
{
    const QString lower = message.toLower();
    // A match replaces the whole message, not just the fragment, and the first entry that fits
    // wins. A sentence without a match is returned as it came.
    for (const auto& t : text::translations)
        if (lower.contains(QLatin1String(t.fragment)))
            return t.french;
    return message;
}

}  // namespace

namespace sync_detail {

QString stripExceptionPrefix(const QString& input)
{
    static const QRegularExpression plain(QStringLiteral("^Exception:\\s*"));
    // How transport errors of HTTP clients name themselves: "XxxException [kind]: ".
    static const QRegularExpression transport(QStringLiteral("^\\w*Exception\\s*\\[[^\\]]+\\]:\\s*"));
    QString text = input;
    // Both patterns are anchored at the start, so the order counts: "Exception: FooException [x]:
    // boom" becomes "boom", while the same prefixes the other way round would leave "Exception:
    // boom".
    text.remove(plain);
    text.remove(transport);
    return text.trimmed();
}

QString formatSyncFailure(const SyncFailure& failure, bool french)
{
    // A status of 0 is printed too, as only an absent one gives an empty text.
    const QString status = failure.statusCode() ? QStringLiteral(" (HTTP %1)").arg(*failure.statusCode()) : QString();
    const QString technical = formatTechnicalDetails(failure.details(), french ? text::technicalFr : text::technicalEn);
    const QString message = french ? translateMessageFr(failure.failureMessage()) : failure.failureMessage();
    const QString& kind = failure.kind();
    if (kind == SyncFailure::kProvider) {
        const auto& frame = french ? text::providerFr : text::providerEn;
        // With a status the sentence is left out: a 404 with details "Gone" reads lead, " (HTTP
        // 404)", advice, " Technical details: Gone". Without one the sentence is what names the
        // cause.
        const QString own = failure.statusCode() ? QString() : QLatin1Char(' ') + message;
        return frame.lead + status + frame.advice + own + technical;
    }
    if (kind == SyncFailure::kServer || kind == SyncFailure::kNetwork) {
        const auto& frame = kind == SyncFailure::kServer ? (french ? text::serverFr : text::serverEn)
                                                         : (french ? text::networkFr : text::networkEn);
        // Unlike in the provider's frame, the sentence is kept beside the status; an empty one
        // drops its label too.
        const QString own = message.isEmpty() ? QString() : (french ? text::detailsFr : text::detailsEn) + message;
        return frame.lead + status + frame.advice + own + technical;
    }
    // The kind is a free string, so one outside the three gets no frame, just message, status and
    // details.
    return message + status + technical;
}

}  // namespace sync_detail

}  // namespace velto

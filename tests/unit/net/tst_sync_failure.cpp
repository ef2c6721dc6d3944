// Synchronisation failures: how transport failures and replies are classified, and the English
// and French texts the user reads, word for word.
#include "base/JsonReader.h"
#include "net/HttpClient.h"
#include "net/SyncFailure.h"
#include "support/HttpMetaTypes.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>
#include <stdexcept>

using namespace velto;

namespace {

using T = HttpException::Type;
using C = HttpException::Cause;

// Each failure built by transport() carries this address, credentials in the query included. The
// expected messages and details hold no part of it, so a mapper that copied the address into
// either would fail the comparison.
const QUrl kUrl(QStringLiteral("http://provider.example:8080/player_api.php?username=u&password=p"));

// Builds a transport failure as the HTTP layer would raise it. A status of 0 stands for "no
// reply": the response stays empty and body is ignored, so rows without a reply can pass any body.
HttpException transport(T type, C cause, int status, const QJsonValue& body, const QString& message)
{
    std::optional<HttpResponse> response;
    if (status > 0) {
        // The optional has to hold a response before its fields are set through the arrow; writing
        // through an empty optional is undefined behaviour.
        response = HttpResponse{};
        response->status = status;
        response->json = body;
    }
    return HttpException(type, kUrl, message, cause, response);
}

// An absent value becomes an invalid QVariant, the same form the rows write as QVariant(), so one
// QCOMPARE covers both "has this value" and "has none".
QVariant optionalInt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant optionalText(const std::optional<QString>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Start of every French text of kind "network"; the rows append " Détail: " and what follows. The
// comparison is exact, so the typographic apostrophes (’) must stay as they are: a plain ' would
// break the French network rows.
const QString kNetworkFr = QStringLiteral(
    "La connexion réseau vers la source a échoué. Vérifie que la source est en ligne, que l’hôte/port sont corrects et "
    "qu’aucun pare-feu ne bloque l’accès.");
// English counterpart, also expected for locales that are neither French nor English and for an
// empty locale.
const QString kNetworkEn = QStringLiteral(
    "The network connection to the source failed. Check that the source is online, the host/port are correct, and no "
    "firewall is blocking access.");

}  // namespace

// Follows a failure from HttpException through the two mappers to SyncFailure, and from there to
// the text of formatSyncErrorMessage. The slots share no state. Qt Test pairs a slot with the one
// of the same name ending in _data and runs it once per row.
class TestSyncFailure : public QObject {
    Q_OBJECT

private slots:
    // The column "kind" is the one expected when the exception is formatted directly; the mappers
    // set their own. "details" is what should remain as technical detail, taken from the reply
    // body or else from the transport message.
    void transportFailuresAreClassified_data()
    {
        // Values are streamed into a row in the order of these columns, and QFETCH needs the same
        // type and name as declared here. The enum types must be known to Qt's meta-type system to
        // serve as columns.
        QTest::addColumn<T>("type");
        QTest::addColumn<C>("cause");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("transportMessage");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("details");
        // A default QJsonValue is null. With a status above 0 it means a reply whose body gave no
        // JSON.
        const QJsonValue none;
        // An empty transport message yields no details at all, not empty details.
        QTest::newRow("receive time-out, no reply") << T::ReceiveTimeout << C::None << 0 << none << "" << "network"
                                                    << "The request timed out." << QVariant();
        // The same time-out as above, but a reply with status 504 exists, and that alone moves the
        // kind from "network" to "server". The message does not change.
        QTest::newRow("receive time-out, 504") << T::ReceiveTimeout << C::None << 504 << none << "receive timed out" << "server"
                                               << "The request timed out." << QVariant("receive timed out");
        QTest::newRow("connect time-out") << T::ConnectionTimeout << C::None << 0 << none << "connection timed out" << "network"
                                          << "The request timed out." << QVariant("connection timed out");
        QTest::newRow("send time-out") << T::SendTimeout << C::None << 0 << none << "" << "network" << "The request timed out." << QVariant();
        QTest::newRow("bad certificate") << T::BadCertificate << C::None << 0 << none << "SSL handshake failed" << "network"
                                         << "TLS/SSL certificate validation failed." << QVariant("SSL handshake failed");
        // The body's "error" text wins over the transport message: "Maintenance" becomes the
        // details and "Service Unavailable" is dropped.
        QTest::newRow("bad response with an error text")
            << T::BadResponse << C::None << 503 << QJsonValue(QJsonObject{{"error", "Maintenance"}}) << "Service Unavailable"
            << "server" << "The server returned an unexpected HTTP status." << QVariant("Maintenance");
        // An empty "error" does not count, so the lookup goes on to "message" and finds "Oops"
        // before the transport message "Internal" is considered.
        QTest::newRow("bad response with a message")
            << T::BadResponse << C::None << 500 << QJsonValue(QJsonObject{{"error", ""}, {"message", "Oops"}}) << "Internal"
            << "server" << "The server returned an unexpected HTTP status." << QVariant("Oops");
        // With no JSON to read, the transport message is the last resort for the details.
        QTest::newRow("bad response without JSON") << T::BadResponse << C::None << 502 << none << "Bad Gateway" << "server"
                                                   << "The server returned an unexpected HTTP status." << QVariant("Bad Gateway");
        QTest::newRow("cancelled") << T::Cancel << C::None << 0 << none << "" << "network" << "The request was cancelled." << QVariant();
        // For ConnectionError the cause picks the message; this row and the next two differ in
        // type of cause and get three different sentences.
        QTest::newRow("refused") << T::ConnectionError << C::ConnectionRefused << 0 << none << "Connection refused" << "network"
                                 << "The remote service refused the connection." << QVariant("Connection refused");
        QTest::newRow("host not found") << T::ConnectionError << C::HostNotFound << 0 << none << "Host h not found" << "network"
                                        << "The host name could not be resolved." << QVariant("Host h not found");
        QTest::newRow("socket") << T::ConnectionError << C::Socket << 0 << none << "Connection closed" << "network"
                                << "A network connection could not be established." << QVariant("Connection closed");
        // The kind comes from the HTTP layer, never from the wording of its message.
        QTest::newRow("refusal wording without the refusal") << T::Unknown << C::None << 0 << none << "connection refused" << "network"
                                                             << "A connection error occurred." << QVariant("connection refused");
        // Even an unclassified failure is of kind "server" once it has a reply.
        QTest::newRow("unknown with a reply") << T::Unknown << C::None << 500 << none << "" << "server" << "A connection error occurred."
                                              << QVariant();
    }
    // Runs one failure through three paths: mapped as a backend failure, mapped as a provider
    // failure, and formatted without mapping. Message, details and status must agree between both
    // mappers; only the kind tells them apart.
    void transportFailuresAreClassified()
    {
        QFETCH(T, type);
        QFETCH(C, cause);
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, transportMessage);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QVariant, details);
        const HttpException error = transport(type, cause, status, body, transportMessage);
        const QVariant expectedStatus = status > 0 ? QVariant(status) : QVariant();

        const SyncFailure backend = mapBackendDioException(error);
        // Fixed for every row, also for those whose own kind is "network": whoever calls this
        // mapper has already said which side failed.
        QCOMPARE(backend.kind(), QStringLiteral("server"));
        QCOMPARE(backend.failureMessage(), message);
        QCOMPARE(optionalText(backend.details()), details);
        QCOMPARE(optionalInt(backend.statusCode()), expectedStatus);

        const SyncFailure provider = mapProviderDioException(error);
        QCOMPARE(provider.kind(), QStringLiteral("provider"));
        QCOMPARE(provider.failureMessage(), message);
        QCOMPARE(optionalText(provider.details()), details);
        QCOMPARE(optionalInt(provider.statusCode()), expectedStatus);

        // Formatted directly, the transport failure keeps its own kind.
        const QString text = formatSyncErrorMessage(error);
        // The lead stops just before the place where a status goes in, so it fits both "processing
        // the sync (HTTP 504)." and "processing the sync." The complete wording is compared in
        // texts().
        const QString lead = kind == QLatin1String("server") ? QStringLiteral("The Velto server failed while processing the sync")
                                                             : QStringLiteral("The network connection to the source failed");
        QVERIFY2(text.startsWith(lead), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" Details: ") + message), qPrintable(text));
    }

    // Rows give a finished failure and its exact text. A status of 0 and an invalid QVariant mean
    // that the part is absent. Usual order of the text: lead with the status in brackets, advice,
    // message, technical details.
    void texts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("details");
        QTest::addColumn<QString>("text");
        // The message of this failure is not repeated in the text; the status in the lead and the
        // details already say it.
        QTest::newRow("provider status, English")
            << "en" << "provider" << "Provider returned an unexpected HTTP status." << 404 << QVariant("Provider returned HTTP 404")
            << "The remote source rejected or interrupted the sync (HTTP 404). Check the URL, credentials, and provider availability, "
               "then try again. Technical details: Provider returned HTTP 404";
        QTest::newRow("provider status, French")
            << "fr" << "provider" << "Provider returned an unexpected HTTP status." << 404 << QVariant("Provider returned HTTP 404")
            << "La source distante a rejeté ou interrompu la synchronisation (HTTP 404). Vérifie l’URL, les identifiants et "
               "l’accessibilité du fournisseur, puis réessaie. Détail technique: Provider returned HTTP 404";
        QTest::newRow("provider without status shows its message")
            << "en" << "provider" << "Authentication failed. Check your username and password." << 0 << QVariant()
            << "The remote source rejected or interrupted the sync. Check the URL, credentials, and provider availability, then try "
               "again. Authentication failed. Check your username and password.";
        // The region in "fr_CA" does not matter, the language does. This message has no French
        // wording, so it follows the French lead unchanged.
        QTest::newRow("provider messages stay English in French")
            << "fr_CA" << "provider" << "Account is expired on the provider." << 0 << QVariant()
            << "La source distante a rejeté ou interrompu la synchronisation. Vérifie l’URL, les identifiants et l’accessibilité du "
               "fournisseur, puis réessaie. Account is expired on the provider.";
        // The locale is matched regardless of case, and a transport message is translated while
        // its details stay as they came.
        QTest::newRow("provider refusal, French, with details")
            << "FR" << "provider" << "The remote service refused the connection." << 0 << QVariant("Connection refused")
            << "La source distante a rejeté ou interrompu la synchronisation. Vérifie l’URL, les identifiants et l’accessibilité du "
               "fournisseur, puis réessaie. Le service distant a refusé la connexion. Détail technique: Connection refused";
        QTest::newRow("backend error event")
            << "en" << "server" << "Import failed" << 0 << QVariant()
            << "The Velto server failed while processing the sync. Please try again in a moment. If it keeps happening, inspect the "
               "server logs. Details: Import failed";
        // Details are cleaned before they are shown: "Exception: Maintenance " loses its prefix
        // and the trailing blank and reads "Maintenance".
        QTest::newRow("server, French, status and details")
            << "fr_FR" << "server" << "The server returned an unexpected HTTP status." << 503 << QVariant("Exception: Maintenance ")
            << "Le serveur Velto a rencontré une erreur pendant la synchronisation (HTTP 503). Réessaie dans quelques instants. Si le "
               "problème persiste, consulte les logs du serveur. Détail: Le serveur a renvoyé un code HTTP inattendu. Détail "
               "technique: Maintenance";
        // An empty message and details of blanks only leave no trace, so neither "Details:" nor
        // "Technical details:" may be left dangling at the end.
        QTest::newRow("server with an empty message and blank details")
            << "en" << "server" << "" << 500 << QVariant("   ")
            << "The Velto server failed while processing the sync (HTTP 500). Please try again in a moment. If it keeps happening, "
               "inspect the server logs.";
        QTest::newRow("network time-out, French") << "fr" << "network" << "The request timed out." << 0 << QVariant()
                                                  << kNetworkFr + " Détail: La requête a expiré.";
        // Cancelling has no French wording, unlike the time-out in the row above, so the English
        // sentence follows the French label.
        QTest::newRow("network cancel, French") << "fr" << "network" << "The request was cancelled." << 0 << QVariant()
                                                << kNetworkFr + " Détail: The request was cancelled.";
        QTest::newRow("network host, English") << "en_US" << "network" << "The host name could not be resolved." << 0
                                               << QVariant("Host h not found")
                                               << kNetworkEn + " Details: The host name could not be resolved. Technical details: Host h not found";
        QTest::newRow("network host, French") << "fr" << "network" << "The host name could not be resolved." << 0 << QVariant("Host h not found")
                                              << kNetworkFr + " Détail: Le nom d’hôte n’a pas pu être résolu. Détail technique: Host h not found";
        QTest::newRow("German reads English") << "de" << "network" << "A connection error occurred." << 0 << QVariant()
                                              << kNetworkEn + " Details: A connection error occurred.";
        QTest::newRow("no locale reads English") << "" << "network" << "A network connection could not be established." << 0 << QVariant()
                                                 << kNetworkEn + " Details: A network connection could not be established.";
        // A kind without a lead of its own starts with the message, then the status. The label is
        // still French, and the prefix "HttpException [io]: " is cut from the details.
        QTest::newRow("another kind") << "fr" << "disk" << "Disk full" << 507 << QVariant("HttpException [io]: no space")
                                      << "Disk full (HTTP 507) Détail technique: no space";
    }
    void texts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(QVariant, details);
        QFETCH(QString, text);
        // Validity, not content, decides whether details are passed: the row with "   " hands over
        // present but blank details, which the formatter itself has to drop.
        const SyncFailure failure(kind, message, status > 0 ? std::optional<int>(status) : std::nullopt,
                                  details.isValid() ? std::optional<QString>(details.toString()) : std::nullopt);
        QCOMPARE(formatSyncErrorMessage(failure, locale), text);
    }

    // Leaving out the locale must give the same text as "en". The failure comes from
    // providerHttpFailure, which adds the kind and the message to the given status and details.
    void theDefaultLanguageIsEnglish()
    {
        const SyncFailure failure = providerHttpFailure(404, QStringLiteral("Provider returned HTTP 404"));
        QCOMPARE(formatSyncErrorMessage(failure),
                 QStringLiteral("The remote source rejected or interrupted the sync (HTTP 404). Check the URL, credentials, and provider "
                                "availability, then try again. Technical details: Provider returned HTTP 404"));
        QCOMPARE(failure.kind(), QStringLiteral("provider"));
        QCOMPARE(failure.failureMessage(), QStringLiteral("Provider returned an unexpected HTTP status."));
    }

    // Goes from the exception straight to French text without a mapper. The empty transport
    // message means that no "Détail technique" may follow.
    void aReceiveTimeOutWithoutReplyInFrench()
    {
        const HttpException error = transport(T::ReceiveTimeout, C::None, 0, {}, QString());
        QCOMPARE(formatSyncErrorMessage(error, QStringLiteral("fr")), kNetworkFr + QStringLiteral(" Détail: La requête a expiré."));
    }

    // A prefix is removed at most once and only at the start. "Exception: DioException [connection
    // error]: Exception: x" first loses "Exception: ", then "DioException [connection error]: ";
    // the second "Exception: " stays.
    void otherErrorsShowTheirOwnText_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("prefixed") << "Exception: Boom" << "Boom";
        // The blank after the colon is optional.
        QTest::newRow("without blank") << "Exception:Boom" << "Boom";
        QTest::newRow("transport prefix") << "HttpException [bad response]: Not found" << "Not found";
        QTest::newRow("both, once each") << "Exception: DioException [connection error]: Exception: x" << "Exception: x";
        QTest::newRow("only at the start") << "Boom Exception: x" << "Boom Exception: x";
        QTest::newRow("trimmed") << "  Boom \n" << "Boom";
    }
    // Errors that are neither transport nor sync failures show their own text, cleaned but not
    // translated, so "en" and "fr" must agree.
    void otherErrorsShowTheirOwnText()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        const std::runtime_error error(what.toStdString());
        QCOMPARE(formatSyncErrorMessage(error, QStringLiteral("en")), text);
        QCOMPARE(formatSyncErrorMessage(error, QStringLiteral("fr")), text);
        // An exception_ptr hides the type of the error from the caller. The text must still match
        // the direct call, for a standard exception as well as for FormatError.
        QCOMPARE(formatSyncErrorMessage(std::make_exception_ptr(error)), text);
        QCOMPARE(formatSyncErrorMessage(std::make_exception_ptr(FormatError(what)), QStringLiteral("fr")), text);
    }
};

VELTO_CORE_TEST_MAIN(TestSyncFailure)
#include "tst_sync_failure.moc"

/*
 * Runs the export and the import of the current profile as two coroutines started from QML. Each
 * sets its busy flag before it first suspends, so a second call of the same kind does nothing, and
 * clears it after the try block, on success and failure alike. The container is reached through
 * alive(), which turns one that vanished during an await into an exception. That case, network
 * errors and format errors thus share one path: a log line, and a snack bar if the controller
 * still exists.
 */
#include "features/settings/ProfileDataController.h"

#include "base/JsonReader.h"
#include "features/library/LibraryReload.h"
#include "features/profiles/ProfileProviders.h"
#include "features/settings/ProfileDataTexts.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace velto {

namespace {

// Has to be called again after each await; an earlier result says nothing about the container once
// the coroutine has been suspended.
QPointer<Container> alive(const QPointer<Container>& container)
{
    if (!container)
        throw ContainerDisposed();
    return container;
}

}  // namespace

void ProfileDataController::exportProfile()
{
    if (!m_exporting)
        runExport();
}

void ProfileDataController::importText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_importing)
        return;
    runImport(trimmed);
}

QCoro::Task<> ProfileDataController::runExport()
{
    QPointer<ProfileDataController> self(this);
    QPointer<Container> app(m_container);
    m_exporting = true;
    emit exportingChanged();
    try {
        const Profile profile = co_await alive(app)->future(currentProfileProvider);
        HttpRequest request;
        request.path = api::profilePath(profile.id(), "/export");
        // Never a stored reply in place of a failed one: an export is the profile's data now.
        CacheOptions{std::chrono::seconds(-1)}.applyTo(request);
        const HttpResponse reply = co_await alive(app)->read(dioProvider)->fetch(std::move(request));
        // A reply that is no object gives an undefined value here, as does a missing member, so
        // the one isObject() check below covers both as well as an "export" of the wrong type.
        const QJsonValue document = reply.json.toObject().value(QLatin1String("export"));
        if (!document.isObject())
            throw FormatError(pageLocalizations().prefsExportNoDocument());
        if (self)
            emit exportReady(profile_data::indentedText(document.toObject()), profile_data::exportSummary(document.toObject(), pageLocalizations()));
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        qDebug().noquote() << "[SETTINGS] the export failed:" << message;
        if (self)
            ScaffoldMessenger::key().showSnackBar(pageLocalizations().prefsExportFailed(message));
    }
    if (self) {
        m_exporting = false;
        emit exportingChanged();
    }
}

// The text is taken by value because the coroutine outlives importText(), whose trimmed string is
// gone after the first suspension.
QCoro::Task<> ProfileDataController::runImport(QString text)
{
    QPointer<ProfileDataController> self(this);
    QPointer<Container> app(m_container);
    m_importing = true;
    emit importingChanged();
    try {
        const QJsonValue document = profile_data::readImportDocument(text);
        const Profile profile = co_await alive(app)->future(currentProfileProvider);
        QJsonObject body;
        body.insert(QLatin1String("export"), document);
        // Once this returns the backend has taken the document, so the library is reloaded even if
        // the controller is gone; only the message needs self.
        const HttpResponse reply = co_await alive(app)->read(dioProvider)->post(api::profilePath(profile.id(), "/import"), body);
        // What the library shows is read again before the counts are told.
        reloadLibrary(*alive(app));
        if (self)
            ScaffoldMessenger::key().showSnackBar(profile_data::importedMessage(profile_data::readImportCounts(reply.json), pageLocalizations()));
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        qDebug().noquote() << "[SETTINGS] the import failed:" << message;
        if (self)
            ScaffoldMessenger::key().showSnackBar(pageLocalizations().prefsImportFailed(message));
    }
    if (self) {
        m_importing = false;
        emit importingChanged();
    }
}

}  // namespace velto

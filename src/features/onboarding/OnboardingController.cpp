#include "features/onboarding/OnboardingController.h"

#include "base/JsonReader.h"
#include "base/OrderedJson.h"
#include "features/onboarding/OnboardingSync.h"
#include "features/profiles/AccountSources.h"
#include "nav/Routes.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/PlaylistCheck.h"
#include "net/SyncFailure.h"
#include "net/xtream/XtreamClient.h"
#include "net/xtream/XtreamUrls.h"

#include <QDebug>

namespace velto {

namespace {

constexpr int kDefaultAutoSyncDays = 7;
constexpr int kMaxAutoSyncDays = 365;

}  // namespace

// --- the page ---

OnboardingController::OnboardingController(QObject* parent) : QObject(parent)
{
    m_name = pageLocalizations().onboardingDefaultSourceName();
}

void OnboardingController::componentComplete()
{
    m_container = Container::of(this);
}

void OnboardingController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
}

void OnboardingController::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    emit formChanged();
}

void OnboardingController::setError(const QString& message)
{
    m_errorMessage = message;
    emit stateChanged();
}

void OnboardingController::chooseXtream(bool xtream)
{
    m_isXtream = xtream;
    m_errorMessage.reset();
    emit formChanged();
    emit stateChanged();
}

void OnboardingController::setAutoSyncEnabled(bool enabled)
{
    m_autoSyncEnabled = enabled;
    if (enabled && m_autoSyncDays.trimmed().isEmpty())
        m_autoSyncDays = QString::number(kDefaultAutoSyncDays);
    emit formChanged();
}

void OnboardingController::toggleObscurePassword()
{
    m_obscurePassword = !m_obscurePassword;
    emit formChanged();
}

OnboardingController::Days OnboardingController::parseAutoSyncEveryDays(bool enabled, const QString& field, const AppLocalizations& t)
{
    if (!enabled)
        return {};
    const QString text = field.trimmed();
    if (text.isEmpty())
        return {kDefaultAutoSyncDays, {}};
    bool ok = false;
    const int days = text.toInt(&ok, 10);
    if (!ok)
        return {std::nullopt, t.onboardingDaysNotWhole()};
    if (days < 1 || days > kMaxAutoSyncDays)
        return {std::nullopt, t.onboardingDaysOutOfRange()};
    return {days, {}};
}

OrderedJsonObject OnboardingController::sourceBody(const QString& name, const QString& url, std::optional<int> autoSyncEveryDays,
                                                   const std::optional<QString>& host, const std::optional<QString>& username,
                                                   const std::optional<QString>& password)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("url"), url);
    if (autoSyncEveryDays)
        body.insert(QStringLiteral("auto_sync_every_days"), *autoSyncEveryDays);
    if (host && username && password) {
        body.insert(QStringLiteral("xtream_host"), *host);
        body.insert(QStringLiteral("xtream_username"), *username);
        body.insert(QStringLiteral("xtream_password"), *password);
    }
    return body;
}

void OnboardingController::submit()
{
    handleSubmit();
}

QCoro::Task<> OnboardingController::handleSubmit()
{
    const AppLocalizations t = pageLocalizations();
    const QString localeName = t.localeName();
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        setError(t.onboardingNameRequired());
        co_return;
    }
    const bool xtream = m_isXtream;
    QString url;
    std::optional<QString> host;
    std::optional<QString> username;
    std::optional<QString> password;
    if (xtream) {
        host = m_serverUrl.trimmed();
        username = m_username.trimmed();
        password = m_password.trimmed();
        if (host->isEmpty() || username->isEmpty() || password->isEmpty()) {
            setError(t.onboardingAllFieldsRequired());
            co_return;
        }
        url = XtreamUrls(*host, *username, *password).playlist();
    } else {
        url = m_m3uUrl.trimmed();
        if (url.isEmpty()) {
            setError(t.onboardingUrlRequired());
            co_return;
        }
    }
    const Days days = parseAutoSyncEveryDays(m_autoSyncEnabled, m_autoSyncDays, t);
    if (!days.error.isEmpty()) {
        setError(days.error);
        co_return;
    }

    m_isSubmitting = true;
    m_errorMessage.reset();
    m_statusMessage = t.onboardingVerifying();
    emit stateChanged();

    QPointer<OnboardingController> self(this);
    // The synchronisation outlives the page: it keeps the application's container, not the page.
    QPointer<Container> container = m_container;
    std::exception_ptr failure;
    try {
        if (xtream)
            co_await XtreamClient(*host, *username, *password).authenticate();
        else
            co_await checkPlaylistReachable(url);
        if (self) {
            m_statusMessage = t.onboardingCreating();
            emit stateChanged();
        }
        if (!container)
            co_return;
        const auto client = container->read(dioProvider);
        HttpRequest request;
        request.method = "POST";
        request.path = QString::fromLatin1(api::kUserSources);
        request.headers.insert("Content-Type", "application/json");
        request.body = sourceBody(name, url, days.value, host, username, password).toJson();
        const HttpResponse reply = co_await client->fetch(std::move(request));
        const QJsonValue created = reply.json.toObject().value(QStringLiteral("source"));
        if (!created.isObject())
            throw FormatError(QStringLiteral("The source is missing from the reply"));
        const Source source = Source::fromJson(created.toObject());
        qDebug().noquote() << "[ONBOARDING] source created:" << source.id();
        if (container) {
            container->invalidate(userSourcesProvider);
            container->invalidate(hasSourcesProvider);
        }
        syncSourceInBackground(client, source, container, host, password, username);
        if (self && container) {
            auto router = container->read(routerProvider);
            if (!m_route || router->current() == m_route)
                router->go(QString::fromLatin1(routes::kOnboardingProfile) + QStringLiteral("?source=") + encodeUriComponent(source.id()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        m_isSubmitting = false;
        m_errorMessage = formatSyncErrorMessage(failure, localeName);
        m_statusMessage.reset();
        emit stateChanged();
    }
}

}  // namespace velto

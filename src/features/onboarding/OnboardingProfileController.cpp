#include "features/onboarding/OnboardingProfileController.h"

#include "features/onboarding/OnboardingSync.h"

#include "features/profiles/ProfileProviders.h"
#include "features/sources/SourceActions.h"
#include "features/sources/SourceProviders.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QJsonObject>
#include <algorithm>

namespace velto {

namespace {

constexpr int kNotFound = 404;

// The creation or the update of a profile, with the form's body.
HttpRequest profileRequest(QByteArray method, QString path, const ProfileForm& form)
{
    return {.method = std::move(method), .path = std::move(path), .headers = {{"Content-Type", "application/json"}}, .body = form.body().toJson()};
}

}  // namespace

void OnboardingProfileController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    if (const std::optional<FirstProfile> earlier = m_container->read(firstProfileProvider))
        setForm(earlier->form);
}

void OnboardingProfileController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    m_source.reset();
    if (route) {
        const QVariant source = route->args().value(QStringLiteral("source"));
        if (source.metaType() == QMetaType::fromType<QString>())
            m_source = source.toString();
    }
    emit routeChanged();
}

void OnboardingProfileController::submit()
{
    if (!isSubmitting())
        submitAsync();
}

QCoro::Task<> OnboardingProfileController::submitAsync()
{
    const ProfileForm form = this->form();
    if (form.name.trimmed().isEmpty())
        co_return;
    const AppLocalizations t = pageLocalizations();
    if (form.pinEnabled && !isValidProfilePin(form.pin.trimmed())) {
        ScaffoldMessenger::key().showSnackBar(t.onboardingPinInvalid());
        co_return;
    }
    if (!m_container)
        co_return;
    setSubmitting(true);

    QPointer<OnboardingProfileController> self(this);
    QPointer<Container> container = m_container;
    const std::optional<QString> source = m_source;
    bool failed = false;
    bool sourceGone = false;
    try {
        const auto client = container->read(dioProvider);
        const std::optional<QString> profileId = co_await saveProfile(client, container, form);
        if (!profileId || !self || !container)
            co_return;
        if (source) {
            try {
                co_await SourceActions(client, *profileId).link(*source);
            } catch (const HttpException& e) {
                // The backend knows no such source: its first synchronisation failed and deleted it.
                if (e.status() != kNotFound)
                    throw;
                sourceGone = true;
            }
        }
        if (!container)
            co_return;
        if (!sourceGone) {
            if (source)
                bringFirstGuide(client, *profileId, *source, container);
            container->notifier(selectedProfileIdProvider).select(*profileId);
            co_await container->read(tokenStorageProvider)->saveDefaultProfile(*profileId);
            if (!container)
                co_return;
            container->invalidate(sourcesProvider);
        }
        if (self) {
            auto router = container->read(routerProvider);
            if (!m_route || router->current() == m_route) {
                if (sourceGone) {
                    qDebug().noquote() << "[PROFILE] the source" << *source << "is gone; back to the first source";
                    setSubmitting(false);
                    ScaffoldMessenger::key().showSnackBar(t.onboardingSourceGone());
                    router->go(QString::fromLatin1(routes::kOnboarding));
                } else {
                    router->go(QString::fromLatin1(routes::kHome));
                }
            }
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PROFILE] creating the first profile failed:" << e.what();
        failed = true;
    }
    if (failed && self) {
        setSubmitting(false);
        ScaffoldMessenger::key().showSnackBar(t.onboardingProfileFailed());
    }
}

QCoro::Task<std::optional<QString>> OnboardingProfileController::saveProfile(std::shared_ptr<HttpClient> client,
                                                                             QPointer<Container> container, ProfileForm form)
{
    // The profile onboarding created before, while the account still has it.
    std::optional<FirstProfile> earlier = container->read(firstProfileProvider);
    if (earlier) {
        container->invalidate(profilesProvider);
        const ProfileList profiles = co_await container->future(profilesProvider);
        if (!container)
            co_return std::nullopt;
        const bool kept = std::any_of(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id() == earlier->id; });
        if (!kept)
            earlier.reset();
    }
    if (earlier) {
        if (earlier->form.body().toJson() != form.body().toJson()) {
            co_await client->fetch(profileRequest("PUT", api::profilePath(earlier->id), form));
            if (!container)
                co_return std::nullopt;
            container->notifier(firstProfileProvider).remember({earlier->id, form});
            container->invalidate(profilesProvider);
        }
        co_return earlier->id;
    }

    const HttpResponse reply = co_await client->fetch(profileRequest("POST", QString::fromLatin1(api::kProfiles), form));
    const std::optional<QString> created = createdProfileId(reply.json);
    if (!container)
        co_return std::nullopt;
    // Known at once, so that a retry after any later failure takes it up again.
    if (created)
        container->notifier(firstProfileProvider).remember({*created, form});
    container->invalidate(profilesProvider);
    const ProfileList profiles = co_await container->future(profilesProvider);
    if (!container)
        co_return std::nullopt;
    // The reply names the new profile; a reply that does not leaves the last of the list.
    std::optional<QString> profileId = created;
    if (!profileId && !profiles.isEmpty()) {
        profileId = profiles.last().id();
        container->notifier(firstProfileProvider).remember({*profileId, form});
    }
    if (!profileId)
        throw StateError(QStringLiteral("The new profile is not in the list"));
    qDebug().noquote() << "[PROFILE] created:" << *profileId;
    co_return profileId;
}

}  // namespace velto

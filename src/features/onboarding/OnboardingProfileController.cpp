#include "features/onboarding/OnboardingProfileController.h"

#include "base/OrderedJson.h"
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

namespace velto {

namespace {

constexpr int kPinLength = 4;

}  // namespace

void OnboardingProfileController::componentComplete()
{
    m_container = Container::of(this);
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

void OnboardingProfileController::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit formChanged();
}

void OnboardingProfileController::setPin(const QString& pin)
{
    if (m_pin == pin)
        return;
    m_pin = pin;
    emit formChanged();
}

void OnboardingProfileController::setIsKids(bool kids)
{
    if (m_isKids == kids)
        return;
    m_isKids = kids;
    emit formChanged();
}

void OnboardingProfileController::setAvatarUrl(const QString& value)
{
    if (m_avatarUrl == value)
        return;
    m_avatarUrl = value;
    emit formChanged();
}

void OnboardingProfileController::setPinEnabled(bool enabled)
{
    m_pinEnabled = enabled;
    if (!enabled)
        m_pin.clear();
    emit formChanged();
}

void OnboardingProfileController::lowerAge()
{
    if (!canLowerAge())
        return;
    --m_kidsAge;
    emit formChanged();
}

void OnboardingProfileController::raiseAge()
{
    if (!canRaiseAge())
        return;
    ++m_kidsAge;
    emit formChanged();
}

void OnboardingProfileController::setSubmitting(bool submitting)
{
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    emit submittingChanged();
}

bool OnboardingProfileController::isValidProfilePin(const QString& pin)
{
    bool ok = false;
    pin.toInt(&ok, 10);
    return pin.size() == kPinLength && ok;
}

OrderedJsonObject OnboardingProfileController::profileBody(const QString& name, const QString& avatarUrl, bool isKids, int kidsAge,
                                                           bool pinEnabled, const QString& pin)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("avatar_url"), avatarUrl);
    body.insert(QStringLiteral("is_kids"), isKids);
    body.insert(QStringLiteral("kids_age"), isKids ? QJsonValue(kidsAge) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("pin"), pinEnabled ? pin : QString());
    return body;
}

std::optional<QString> OnboardingProfileController::createdProfileId(const QJsonValue& reply)
{
    const QJsonValue id = reply.toObject().value(QStringLiteral("profile")).toObject().value(QStringLiteral("id"));
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

void OnboardingProfileController::submit()
{
    if (!m_isSubmitting)
        submitAsync();
}

QCoro::Task<> OnboardingProfileController::submitAsync()
{
    const QString name = m_name.trimmed();
    if (name.isEmpty())
        co_return;
    const AppLocalizations t(pageLanguage(systemLanguages()));
    const QString pin = m_pin.trimmed();
    if (m_pinEnabled && !isValidProfilePin(pin)) {
        ScaffoldMessenger::key().showSnackBar(t.onboardingPinInvalid());
        co_return;
    }
    if (!m_container)
        co_return;
    setSubmitting(true);

    QPointer<OnboardingProfileController> self(this);
    QPointer<Container> container = m_container;
    const std::optional<QString> source = m_source;
    HttpRequest request;
    request.method = "POST";
    request.path = QString::fromLatin1(api::kProfiles);
    request.headers.insert("Content-Type", "application/json");
    request.body = profileBody(name, m_avatarUrl, m_isKids, m_kidsAge, m_pinEnabled, pin).toJson();
    bool failed = false;
    try {
        const auto client = container->read(dioProvider);
        const HttpResponse reply = co_await client->fetch(std::move(request));
        const std::optional<QString> created = createdProfileId(reply.json);
        if (!container)
            co_return;
        container->invalidate(profilesProvider);
        const ProfileList profiles = co_await container->future(profilesProvider);
        if (!self || !container)
            co_return;
        // The reply names the new profile; a reply that does not leaves the last of the list.
        std::optional<QString> profileId = created;
        if (!profileId && !profiles.isEmpty())
            profileId = profiles.last().id();
        if (!profileId)
            throw StateError(QStringLiteral("The new profile is not in the list"));
        qDebug().noquote() << "[PROFILE] created:" << *profileId;
        if (source)
            co_await SourceActions(client, *profileId).link(*source);
        if (!container)
            co_return;
        container->notifier(selectedProfileIdProvider).select(*profileId);
        co_await TokenStorage::saveDefaultProfile(*profileId);
        if (!container)
            co_return;
        container->invalidate(sourcesProvider);
        if (self) {
            auto router = container->read(routerProvider);
            if (!m_route || router->current() == m_route)
                router->go(QString::fromLatin1(routes::kHome));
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

}  // namespace velto

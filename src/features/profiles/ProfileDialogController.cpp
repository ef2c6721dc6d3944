/*
 * Turns the profile form and the chosen source into one create or update request, and its outcome
 * into a signal or a snack bar. Whether a profile was set decides the mode: with one, the source
 * part stays out of play. submit() checks the form and passes a finished body to send(), which
 * keeps a cancel token in m_request while it waits. cancel() and the destructor use that token,
 * and send() looks at it before touching the dialog again.
 */
#include "features/profiles/ProfileDialogController.h"

#include "features/profiles/AccountSources.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QTimer>
#include <utility>

namespace velto {

namespace {

constexpr int kBadRequest = 400;

// The backend's answer when the account already holds 6 profiles.
bool isProfileLimit(const HttpException& e)
{
    if (e.status() != kBadRequest)
        return false;
    // A reply that is no JSON object gives an empty one here and then an undefined value, so it
    // does not count as the limit.
    const QJsonValue error = e.response()->json.toObject().value(QStringLiteral("error"));
    return error.isString() && error.toString().contains(QLatin1String("maximum 6 profiles"));
}

}  // namespace

ProfileDialogController::ProfileDialogController(QObject* parent) : ProfileFormController(parent)
{
    ProfileForm form;
    form.kidsAge = kDialogKidsAge;
    setForm(std::move(form));
}

QVariant ProfileDialogController::profileValue() const
{
    return m_profile ? QVariant::fromValue(*m_profile) : QVariant();
}

void ProfileDialogController::setProfile(const QVariant& profile)
{
    // Anything but a Profile, null included, is ignored, so an edit cannot be turned back into a
    // creation.
    if (profile.metaType() != QMetaType::fromType<Profile>())
        return;
    m_profile = profile.value<Profile>();
    ProfileForm form;
    form.name = m_profile->name();
    form.isKids = m_profile->isKids();
    form.kidsAge = m_profile->kidsAge().value_or(kDialogKidsAge);
    form.pinEnabled = m_profile->hasPin();
    if (m_profile->avatarUrl())
        form.avatarUrl = *m_profile->avatarUrl();
    setForm(std::move(form));
    emit profileChanged();
}

void ProfileDialogController::setExistingSource(bool existing)
{
    m_mayPreselect = false;
    m_existingSource = existing;
    m_sourceId.reset();
    m_sourceForm.reset();
    emit sourceChanged();
}

void ProfileDialogController::setSourceId(const QString& id)
{
    // Cleared before the comparison, so that picking the same id again also counts as the user's
    // choice.
    m_mayPreselect = false;
    if (m_sourceId == id)
        return;
    m_sourceId = id;
    emit sourceChanged();
}

void ProfileDialogController::setSourceForm(const QVariant& data)
{
    if (data.metaType() == QMetaType::fromType<SourceFormData>())
        m_sourceForm = data.value<SourceFormData>();
    else
        m_sourceForm.reset();
}

ProfileDialogController::SourcesState ProfileDialogController::sourcesState() const
{
    if (!m_container)
        return SourcesLoading;
    const AsyncValue<SourceList> list = m_container->read(userSourcesProvider);
    // The error is tested first, so a list that has one while it loads again still shows as
    // failed.
    return list.hasError() ? SourcesFailed : list.isLoading() ? SourcesLoading : SourcesLoaded;
}

QString ProfileDialogController::sourcesError() const
{
    return m_container ? m_container->read(userSourcesProvider).errorMessage() : QString();
}

QVariantList ProfileDialogController::sources() const
{
    QVariantList out;
    if (sourcesState() != SourcesLoaded)
        return out;
    const AsyncValue<SourceList> list = m_container->read(userSourcesProvider);
    for (const Source& s : list.value())
        out.append(QVariantMap{{QStringLiteral("id"), s.id()}, {QStringLiteral("name"), s.name()}});
    return out;
}

void ProfileDialogController::componentComplete()
{
    m_container = Container::of(this);
    // An edit sends no source, so it neither watches the list nor preselects from it.
    if (!m_container || editing())
        return;
    m_sources = m_container->listen(userSourcesProvider, [this] { emit sourcesChanged(); });
    // After the first frame, on the list known then.
    QTimer::singleShot(0, this, &ProfileDialogController::preselectSource);
}

void ProfileDialogController::preselectSource()
{
    if (!m_container || !m_mayPreselect || editing())
        return;
    // Once: a list that comes later never switches the form under the user.
    m_mayPreselect = false;
    const AsyncValue<SourceList> sources = m_container->read(userSourcesProvider);
    if (!sources.hasValue() || sources.hasError() || sources.value().size() != 1)
        return;
    m_existingSource = true;
    m_sourceForm.reset();
    m_sourceId = sources.value().first().id();
    emit sourceChanged();
}

OrderedJsonObject ProfileDialogController::requestBody() const
{
    OrderedJsonObject body = form().body();
    if (editing())
        return body;
    // At most one of the two keys is added. With an existing source wanted but none picked, or a
    // source form still incomplete, the body goes without either.
    if (m_existingSource && m_sourceId)
        body.insert(QStringLiteral("source_id"), *m_sourceId);
    else if (!m_existingSource && m_sourceForm)
        body.insert(QStringLiteral("source"), m_sourceForm->toJson().toObject());
    return body;
}

void ProfileDialogController::submit()
{
    // The submitting flag keeps a second press from sending twice; send() sets it before its first
    // suspension, hence before submit() returns.
    if (isSubmitting() || form().name.trimmed().isEmpty())
        return;
    if (form().pinEnabled && !isValidProfilePin(form().pin.trimmed())) {
        ScaffoldMessenger::key().showSnackBar(pageLocalizations().profilesPinInvalid());
        return;
    }
    if (!m_container)
        return;
    send(requestBody());
}

void ProfileDialogController::cancel()
{
    // m_request is emptied before the token is cancelled, so code run by the cancellation finds no
    // request to cancel twice.
    if (m_request)
        std::exchange(m_request, nullptr)->cancel();
    setSubmitting(false);
}

QCoro::Task<> ProfileDialogController::send(OrderedJsonObject body)
{
    setSubmitting(true);
    QPointer<ProfileDialogController> self(this);
    // Fixed before the wait, so a profile set meanwhile cannot change how the answer is read.
    const bool edit = editing();
    // A local copy, because cancel() empties m_request and a new submit() may put another token
    // there. The old run then finds its own token cancelled and leaves the new run's state alone.
    const auto token = CancelToken::create();
    m_request = token;
    HttpRequest request{.method = edit ? "PUT" : "POST",
                        .path = edit ? api::profilePath(m_profile->id()) : QString::fromLatin1(api::kProfiles),
                        .headers = {{"Content-Type", "application/json"}},
                        .body = body.toJson(),
                        .cancelToken = token};
    const auto client = m_container->read(dioProvider);
    std::optional<QString> created;
    bool ok = false;
    bool limit = false;
    try {
        const HttpResponse reply = co_await client->fetch(std::move(request));
        created = createdProfileId(reply.json);
        ok = true;
    } catch (const HttpException& e) {
        limit = !edit && isProfileLimit(e);
        qDebug().noquote() << "[PROFILE] saving the profile failed:" << e.what();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PROFILE] saving the profile failed:" << e.what();
    }
    // Left meanwhile (cancel): whatever came back is for nobody.
    if (!self || token->isCancelled())
        co_return;
    // The dialog is idle again before the signals go out, so a slot that calls cancel() has
    // nothing left to stop.
    m_request.reset();
    const AppLocalizations t = pageLocalizations();
    setSubmitting(false);
    if (ok) {
        emit saved(edit ? QString() : created.value_or(QString()));
    } else if (limit) {
        ScaffoldMessenger::key().showSnackBar(t.profilesLimitReached());
        emit limitReached();
    } else {
        ScaffoldMessenger::key().showSnackBar(edit ? t.profilesUpdateFailed() : t.profilesCreateFailed());
    }
}

}  // namespace velto

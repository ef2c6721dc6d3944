/*
 * Derives what the section shows from traktStatusProvider at the moment of reading and keeps no
 * copy, so a single changed signal refreshes all the properties. The actions start coroutines on
 * the TraktService and return without waiting for them. A changed link comes back through the
 * status subscription, not through a coroutine's result. Connecting and synchronising tell their
 * outcome in a snack bar, while the auto-sync change and the unlinking only log a failure.
 */
#include "features/settings/TraktSectionController.h"

#include "base/Errors.h"
#include "features/settings/TraktService.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>

namespace velto {

namespace {

constexpr int kConnectedBarMs = 4000;

}  // namespace

void TraktSectionController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    // The current entry is remembered now, because another page may be the current one by the time
    // an outcome arrives.
    if (const std::shared_ptr<Router> router = m_container->read(routerProvider)) {
        m_router = router.get();
        m_page = router->current();
    }
    m_status = m_container->listen(traktStatusProvider, [this] { emit changed(); });
    emit changed();
}

bool TraktSectionController::pageOpen() const
{
    // Both are QPointers, so a router or entry destroyed in the meantime reads as null and counts
    // as closed.
    return m_router && m_page && m_router->holds(m_page);
}

// Any mode but Hidden guarantees a container and a status value. The other getters rely on this:
// they compare with Hidden before they call value().
TraktSectionController::Mode TraktSectionController::mode() const
{
    if (!m_container)
        return Hidden;
    const AsyncValue<TraktStatus> status = m_container->read(traktStatusProvider);
    // A read that failed hides the section until the status is invalidated.
    if (status.hasError() || !status.hasValue() || !status.value().configured())
        return Hidden;
    return status.value().connected() ? Connected : NotConnected;
}

QString TraktSectionController::connectedText() const
{
    const QString name = mode() == Hidden ? QString() : m_container->read(traktStatusProvider).value().username().value_or(QString());
    return pageLocalizations().traktConnected() + QStringLiteral(" · ") + name;
}

bool TraktSectionController::autoSync() const
{
    return mode() != Hidden && m_container->read(traktStatusProvider).value().autoSync();
}

QString TraktSectionController::authorizationUrl() const
{
    const QString clientId = mode() == Hidden ? QString() : m_container->read(traktStatusProvider).value().clientId().value_or(QString());
    return TraktService::authorizationUrl(clientId);
}

bool TraktSectionController::submitCode(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return false;
    // The coroutine runs on after its returned task is dropped, so true means only that the
    // attempt has begun, not that the code was accepted.
    emit dialogDone();
    connectWith(code);
    return true;
}

void TraktSectionController::setAutoSync(bool value)
{
    changeAutoSync(value);
}

void TraktSectionController::syncHistory()
{
    sync();
}

void TraktSectionController::disconnect()
{
    unlink();
}

QCoro::Task<> TraktSectionController::connectWith(QString code)
{
    // Nothing waits for this coroutine, so the controller may be destroyed during the request.
    // After the co_await, `self` must be tested before any member is used; the shared pointer
    // keeps the service alive meanwhile.
    const QPointer<TraktSectionController> self(this);
    const std::shared_ptr<TraktService> service = m_container->read(traktServiceProvider);
    try {
        co_await service->connect(code);
        if (self && self->pageOpen())
            ScaffoldMessenger::key().showSnackBar(pageLocalizations().traktConnectedMessage(), kConnectedBarMs);
    } catch (...) {
        // Built and logged before the page test, so a failure leaves a trace even when nobody is
        // left to be told.
        const QString message = errorMessage(std::current_exception());
        qDebug().noquote() << "[TRAKT] connecting failed:" << message;
        if (self && self->pageOpen())
            ScaffoldMessenger::key().showSnackBar(pageLocalizations().traktConnectFailed(message));
    }
}

QCoro::Task<> TraktSectionController::sync()
{
    const QPointer<TraktSectionController> self(this);
    const std::shared_ptr<TraktService> service = m_container->read(traktServiceProvider);
    try {
        // A reply without a count gives 0 and is still told as a success.
        const qint64 count = co_await service->syncHistory();
        if (self && self->pageOpen())
            ScaffoldMessenger::key().showSnackBar(pageLocalizations().traktSynced(QString::number(count)));
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        qDebug().noquote() << "[TRAKT] synchronising failed:" << message;
        if (self && self->pageOpen())
            ScaffoldMessenger::key().showSnackBar(pageLocalizations().traktSyncFailed(message));
    }
}

// Failures show nothing: the status is not read again, so the switch and the row stay.
QCoro::Task<> TraktSectionController::changeAutoSync(bool value)
{
    // No guard on the controller is needed here or in unlink(), since no member is touched after
    // the co_await.
    const std::shared_ptr<TraktService> service = m_container->read(traktServiceProvider);
    try {
        co_await service->toggleAutoSync(value);
    } catch (...) {
        qDebug().noquote() << "[TRAKT] the auto-sync change failed:" << errorMessage(std::current_exception());
    }
}

QCoro::Task<> TraktSectionController::unlink()
{
    const std::shared_ptr<TraktService> service = m_container->read(traktServiceProvider);
    try {
        co_await service->disconnect();
    } catch (...) {
        qDebug().noquote() << "[TRAKT] unlinking failed:" << errorMessage(std::current_exception());
    }
}

}  // namespace velto

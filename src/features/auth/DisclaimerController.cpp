/*
 * Stores the acceptance of the disclaimer as a preference and moves on to the login route once the
 * provider has read it back. acceptAsync() writes first, then invalidates the provider, then waits
 * for its new value; busy is true in the meantime.
 */
#include "features/auth/DisclaimerController.h"

#include "nav/Routes.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QPointer>

namespace velto {

const FutureProvider<bool> disclaimerAcceptedProvider(
    QStringLiteral("disclaimerAcceptedProvider"), [](Ref ref) -> QCoro::Task<bool> {
        const auto value = co_await ref.watch(tokenStorageProvider)->getPref(QString::fromLatin1(prefs::kDisclaimerAccepted));
        // A missing preference or any text other than "true" counts as not accepted.
        co_return value && *value == QLatin1String("true");
    });

void DisclaimerController::accept()
{
    acceptAsync();
}

QCoro::Task<> DisclaimerController::acceptAsync()
{
    QPointer<DisclaimerController> self(this);
    Container* container = Container::of(this);
    if (!container)
        co_return;
    QPointer<Container> guard(container);
    m_busy = true;
    emit busyChanged();
    try {
        co_await container->read(tokenStorageProvider)->setPref(QString::fromLatin1(prefs::kDisclaimerAccepted), QStringLiteral("true"));
        if (!guard)
            co_return;
        // The provider still holds the answer from before the write. Waiting for the fresh one
        // before navigating means that code reading it on the way does not see the old false.
        guard->invalidate(disclaimerAcceptedProvider);
        co_await guard->future(disclaimerAcceptedProvider);
    } catch (const std::exception& e) {
        // The page stays; pressing the button again repeats the steps.
        qDebug().noquote() << "[DISCLAIMER] saving the acceptance failed:" << e.what();
        if (self) {
            m_busy = false;
            emit busyChanged();
        }
        co_return;
    }
    if (!self || !guard)
        co_return;
    m_busy = false;
    emit busyChanged();
    guard->read(routerProvider)->go(QString::fromLatin1(routes::kLogin));
}

}  // namespace velto

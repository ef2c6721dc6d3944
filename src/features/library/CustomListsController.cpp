/*
 * Shows the profile's lists without keeping a copy: the status, the lists and the name for an
 * opened page are read from customListsProvider at each call. The subscription made in start only
 * emits changed, which makes QML read them again. A deletion runs on as a coroutine after the
 * press; its success shows through the same subscription, because the action invalidates the
 * provider, and its failure through a snack bar.
 */
#include "features/library/CustomListsController.h"

#include "base/Errors.h"
#include "features/library/CustomListsProvider.h"
#include "l10n/Localization.h"
#include "nav/PageArguments.h"
#include "nav/Routes.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>

namespace velto {

void CustomListsController::start()
{
    m_lists = m_container->listen(customListsProvider, [this] { emit changed(); });
    emit changed();
}

QString CustomListsController::status() const
{
    if (!m_container)
        return QStringLiteral("loading");
    const AsyncValue<CustomListList> lists = m_container->read(customListsProvider);
    // A reload keeps the lists shown until it is in.
    const QString status = viewStatusOf(lists);
    return status == QLatin1String("data") && lists.value().isEmpty() ? QStringLiteral("empty") : status;
}

QVariantList CustomListsController::lists() const
{
    QVariantList out;
    if (!m_container)
        return out;
    const AsyncValue<CustomListList> lists = m_container->read(customListsProvider);
    // An error gives no lists, even when an earlier value is still held.
    if (!lists.hasValue() || lists.hasError())
        return out;
    for (const CustomList& list : lists.value())
        out.append(QVariant::fromValue(list));
    return out;
}

void CustomListsController::open(const QString& listId)
{
    if (!m_container)
        return;
    const AsyncValue<CustomListList> lists = m_container->read(customListsProvider);
    QString name;
    // The name is only a title for the page: an id not found among the loaded lists still opens,
    // with an empty name.
    if (lists.hasValue())
        for (const CustomList& list : lists.value())
            if (list.id() == listId)
                name = list.name();
    push(routes::list({listId, name}));
}

void CustomListsController::reload()
{
    if (m_container)
        m_container->invalidate(customListsProvider);
}

void CustomListsController::deleteList(const QString& listId)
{
    // The task is not awaited, since sendDelete catches the failure and tells it by itself.
    if (m_container && !listId.isEmpty())
        sendDelete(listId);
}

// The id is taken by value: a reference to the caller's string could dangle once the coroutine is
// suspended.
QCoro::Task<> CustomListsController::sendDelete(QString listId)
{
    // The page may be closed while the request is on its way. The pointer is then null, and no
    // member, m_languageCode included, may be read after the wait.
    QPointer<CustomListsController> self(this);
    QString failure;
    try {
        co_await m_container->notifier(customListActionsProvider).deleteList(listId);
    } catch (const std::exception&) {
        failure = errorMessage(std::current_exception());
    }
    if (!self || failure.isEmpty())
        co_return;
    qDebug().noquote() << "[LISTS] deleting a list failed:" << failure;
    const AppLocalizations t = localizationsFor(m_languageCode);
    ScaffoldMessenger::key().showSnackBar(t.listsDeleteFailed(failure));
}

}  // namespace velto

/*
 * Joins two reads, the profile's lists and the lists that hold the title, into one set of rows,
 * and runs the user's changes as coroutines. Provider changes and the start and end of each change
 * go through update(), which rebuilds the status and rows from scratch, so no tick is ever edited
 * in place. Subscribing waits until both the component is complete and a container is found, and
 * is repeated when the title changes. The set of running list ids is shared between the presses,
 * which fill it, and the rows, which show it as busy.
 */
#include "features/library/AddToListController.h"

#include "base/Errors.h"
#include "features/library/CustomListsProvider.h"

#include <QDebug>
#include <QSet>

namespace velto {

AddToListController::AddToListController(QObject* parent)
    : QObject(parent), m_lists([](const QVariantMap& row) { return row.value(QStringLiteral("id")).toString(); }, this)
{
}

void AddToListController::setChannelId(const QString& id)
{
    if (id == m_channelId)
        return;
    m_channelId = id;
    emit inputsChanged();
    subscribe();
}

void AddToListController::componentComplete()
{
    m_complete = true;
    m_container = Container::of(this);
    subscribe();
}

void AddToListController::subscribe()
{
    if (!m_complete || !m_container)
        return;
    const auto onChange = [this] { update(); };
    m_listsSubscription = m_container->listen(customListsProvider, onChange);
    // Without a title there is nothing to ask, and assigning an empty subscription drops the one
    // for the former title.
    m_membershipSubscription = m_channelId.isEmpty() ? Subscription() : m_container->listen(listsForChannelProvider(m_channelId), onChange);
    m_actionsSubscription = m_container->listen(customListActionsProvider, onChange);
    update();
}

void AddToListController::update()
{
    if (!m_container)
        return;
    // Taken from the actions themselves, which also replaces the early value createList sets.
    m_creating = m_container->notifier(customListActionsProvider).creating();
    const auto lists = m_container->read(customListsProvider);
    const auto holding = m_channelId.isEmpty() ? AsyncValue<CustomListList>() : m_container->read(listsForChannelProvider(m_channelId));
    m_tickedCount = 0;
    if (holding.hasValue() && !holding.hasError())
        m_tickedCount = int(holding.value().size());
    // The lists wait for the membership read, so that rows do not appear unticked and then change.
    // Without a title the status stays Loading.
    if (lists.isLoading() || holding.isLoading() || m_channelId.isEmpty()) {
        m_status = Loading;
    } else if (lists.hasError()) {
        m_status = Error;
        m_errorText = lists.errorMessage();
    } else {
        m_status = Ready;
        // A failed read of the lists that hold the title ticks nothing.
        QSet<QString> ticked;
        if (holding.hasValue() && !holding.hasError())
            for (const CustomList& l : holding.value())
                ticked.insert(l.id());
        QList<QVariantMap> rows;
        for (const CustomList& l : lists.value())
            rows << QVariantMap{{QStringLiteral("id"), l.id()},
                                {QStringLiteral("name"), l.name()},
                                {QStringLiteral("itemCount"), l.itemCount()},
                                {QStringLiteral("ticked"), ticked.contains(l.id())},
                                {QStringLiteral("busy"), m_running.contains(l.id())}};
        m_lists.setRecords(rows);
    }
    emit changed();
}

void AddToListController::setTicked(int row, bool ticked)
{
    if (!m_container || row < 0 || row >= m_lists.rowCount())
        return;
    // The id is taken now because a row number may point to another list once the rows are rebuilt
    // during the change.
    const QString listId = m_lists.recordAt(row).value(QStringLiteral("id")).toString();
    if (m_running.contains(listId))
        return;
    // Marked before update(), so that the row shows busy at once, and before the change starts, so
    // that a second press returns above.
    m_running.insert(listId);
    update();
    change(listId, ticked);
}

QCoro::Task<> AddToListController::change(QString listId, bool ticked)
{
    // The page may be destroyed while the request is out. After the wait, members may be touched
    // only once this pointer has proved still set; the failure text lives in the coroutine and
    // survives either way.
    QPointer<AddToListController> self(this);
    CustomListActions& actions = m_container->notifier(customListActionsProvider);
    QString failure;
    try {
        if (ticked)
            co_await actions.addItem(listId, m_channelId);
        else
            co_await actions.removeItem(listId, m_channelId);
    } catch (const std::exception&) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before update(), so that the row is free again after success and failure alike. The
    // error is told last, when the rows already show the state as read.
    m_running.remove(listId);
    update();
    if (!failure.isEmpty())
        emit changeFailed(failure);
}

bool AddToListController::createList(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Both flags are asked: the actions' own covers a creation started elsewhere, the local one a
    // press that comes before their state has arrived. A name such as "  Films " goes on as
    // "Films", and one of spaces alone is refused.
    if (!m_container || trimmed.isEmpty() || m_creating || m_container->notifier(customListActionsProvider).creating())
        return false;
    // Set here too: the actions' state reaches this page only after the event loop has turned.
    m_creating = true;
    emit changed();
    create(trimmed);
    return true;
}

QCoro::Task<> AddToListController::create(QString name)
{
    QPointer<AddToListController> self(this);
    CustomListActions& actions = m_container->notifier(customListActionsProvider);
    QString failure;
    bool listMade = false;
    try {
        co_await actions.createAndAddItem(name, m_channelId);
    } catch (const ListCreatedItemNotAdded& e) {
        // Handled apart from other failures because the list exists by now: the receiver must
        // learn that trying again would make a second one.
        failure = e.message();
        listMade = true;
    } catch (const std::exception& e) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Refreshes the creating flag before the end is announced, so that a receiver of either signal
    // reads the current state.
    update();
    if (failure.isEmpty()) {
        emit created();
        co_return;
    }
    qDebug().noquote() << "[DETAIL] the list" << name << "was not made whole:" << failure;
    emit createFailed(failure, listMade);
}

}  // namespace velto

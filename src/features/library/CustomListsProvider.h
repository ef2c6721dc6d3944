// The current profile's custom lists as the backend keeps them: the lists, the titles of one
// list, the lists that hold a title, and the actions that change them (CustomListActions). Every
// request is scoped to the profile in use; each load keeps the order of its reply.
//
// What each action invalidates (lists = customListsProvider, items = customListItemsProvider of
// the list, memberships = listsForChannelProvider of the title):
//   create, update, deleteList    lists (create and update as soon as the reply is in)
//   addItem, removeItem           items, lists, memberships
//   createAndAddItem              items of the new list, lists, memberships; when only the add
//                                 failed, the lists alone (ListCreatedItemNotAdded)
// Another failed action invalidates nothing.
#pragma once

#include "base/Errors.h"
#include "base/OrderedJson.h"
#include "records/Channel.h"
#include "records/CustomList.h"
#include "state/Container.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace velto {

// GET "/profiles/{p}/lists/": the lists; one that does not parse fails the whole load.
extern const FutureProvider<CustomListList> customListsProvider;
// GET "/profiles/{p}/lists/{listId}/items?limit=50&page=1": the first 50 titles of a list (its
// item count may be larger).
extern const FutureFamily<QList<Channel>, QString> customListItemsProvider;
// GET "/profiles/{p}/lists/channel/{channelId}": the lists that hold a title.
extern const FutureFamily<CustomListList, QString> listsForChannelProvider;

// createAndAddItem's failure once the list exists: the lists were re-read, the title is not in
// the new list. Its message is the whole text to show ("List created, but the title was not
// added: " and the add's error).
class ListCreatedItemNotAdded : public AppException {
public:
    ListCreatedItemNotAdded(CustomList list, const QString& cause);
    const CustomList& list() const { return m_list; }

private:
    CustomList m_list;
};

// The actions on the profile's lists. Its state tells whether a list is being created (create or
// createAndAddItem on its way), so that a Create button can wait for the one it started: it
// turns true before the request goes out, and false when the last creation ended (QML:
// `Watch { provider: "customListActionsProvider" }.value`).
class CustomListActions : public Notifier<bool> {
    Q_OBJECT
public:
    bool build() override { return false; }
    bool creating() const { return m_creations > 0; }

    // POST "/profiles/{p}/lists/" with the list body; the reply's "list".
    QCoro::Task<CustomList> create(QString name, std::optional<QString> description, QString icon);
    // PUT "/profiles/{p}/lists/{listId}" with the list body; the reply's "list".
    QCoro::Task<CustomList> update(QString listId, QString name, std::optional<QString> description, QString icon);
    // DELETE "/profiles/{p}/lists/{listId}".
    QCoro::Task<> deleteList(QString listId);
    // POST "/profiles/{p}/lists/{listId}/items/{channelId}", no body.
    QCoro::Task<> addItem(QString listId, QString channelId);
    // DELETE "/profiles/{p}/lists/{listId}/items/{channelId}".
    QCoro::Task<> removeItem(QString listId, QString channelId);
    // POST "/profiles/{p}/lists/" with {"name"} alone (the backend picks the icon), then the add
    // of the title to the new list; the new list. A failed add throws ListCreatedItemNotAdded.
    QCoro::Task<CustomList> createAndAddItem(QString name, QString channelId);

    // {"name", "description" (only when given), "icon"}, in that order.
    static OrderedJsonObject listBody(const QString& name, const std::optional<QString>& description, const QString& icon);

private:
    // Starts a creation, counted in the state from before its first request until it ends.
    QCoro::Task<CustomList> tracked(std::function<QCoro::Task<CustomList>()> start);

    int m_creations = 0;
};

// The one CustomListActions of the container (never rebuilt: it depends on nothing).
extern const NotifierProvider<CustomListActions> customListActionsProvider;

}  // namespace velto

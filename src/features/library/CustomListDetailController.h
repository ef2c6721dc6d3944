// The page of one list ("/lists/:listId"): the titles customListItemsProvider loads for it, a
// reload, and the opening of a title (a live entry zaps through the list's live entries only).
#pragma once

#include "features/catalogue/ChannelListModel.h"
#include "features/library/LibraryPage.h"
#include "nav/PageArguments.h"

#include <QAbstractItemModel>
#include <QtQml/qqmlregistration.h>

namespace velto {

class CustomListDetailController : public LibraryPage {
    Q_OBJECT
    QML_ELEMENT
    // The page's route, whose arguments are read once it is given.
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY listIdChanged)
    Q_PROPERTY(QString listId READ listId NOTIFY listIdChanged)
    // The name the opening page gave.
    Q_PROPERTY(QString title READ title NOTIFY listIdChanged)
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Rows of "channel" and "channelId", in the list's order.
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit CustomListDetailController(QObject* parent = nullptr);

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    const QString& listId() const { return m_listId; }
    const QString& title() const { return m_title; }
    QString status() const;
    QString errorText() const;
    QAbstractItemModel* channels() { return &m_model; }
    int count() const { return m_model.rowCount(); }

    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void reload();

signals:
    void listIdChanged();
    void changed();

protected:
    void start() override { follow(); }

private:
    void follow();
    void update();

    QPointer<RouteEntry> m_route;
    QString m_listId;
    QString m_title = ListArguments().title;
    Subscription m_items;
    QList<Channel> m_shown;
    ChannelListModel m_model;
};

}  // namespace velto

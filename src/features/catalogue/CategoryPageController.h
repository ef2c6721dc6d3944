// The category page's logic: its entry of categoryPageProvider, the loaded titles sorted locally
// (the backend's order, best rated first, or latest first; nothing is fetched for a sort), the
// next page near the end of the grid, and the reload of page 1.
#pragma once

#include "features/catalogue/CategoryPageFeed.h"
#include "features/catalogue/ChannelListModel.h"
#include "nav/PageArguments.h"
#include "nav/Router.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velto {

enum class CategorySort { Name, Rating, Year };

// `Name` keeps the backend's order; `Rating` and `Year` put the highest first, a title without
// one counting as 0; titles with equal keys keep their order.
QList<Channel> sortCategoryChannels(QList<Channel> channels, CategorySort sort);

class CategoryPageController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The page's route, whose arguments are read once it is given.
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY keyChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY keyChanged)
    Q_PROPERTY(QString channelType READ channelType NOTIFY keyChanged)
    // The page's title.
    Q_PROPERTY(QString name READ name NOTIFY keyChanged)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(qint64 total READ total NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(QVariantList loadedChannels READ loadedChannels NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)

public:
    enum SortMode { SortByName, SortByRating, SortByYear };
    Q_ENUM(SortMode)

    explicit CategoryPageController(QObject* parent = nullptr);

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    const QString& categoryId() const { return m_key.categoryId; }
    const QString& channelType() const { return m_key.channelType; }
    const QString& name() const { return m_name; }
    // "loading", "error" or "data".
    QString status() const;
    qint64 total() const { return m_page.total; }
    bool hasMore() const { return m_page.hasMore; }
    int sortMode() const { return m_sortMode; }
    void setSortMode(int mode);
    QAbstractItemModel* channels() { return &m_model; }
    // The loaded titles in the backend's order (what a live channel zaps through).
    QVariantList loadedChannels() const;

    bool canGoBack() const;
    Q_INVOKABLE void goBack();

    // A scroll ended `distanceToEnd` before the end of the grid.
    Q_INVOKABLE void scrollEnded(qreal distanceToEnd);
    // The grid, `viewportHeight` high, rests or moves `distanceToEnd` before its loaded end: the
    // next page once that is two screens or less.
    Q_INVOKABLE void viewMoved(qreal distanceToEnd, qreal viewportHeight);
    // Page 1 again (the retry and the pull to refresh).
    Q_INVOKABLE void reload();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void keyChanged();
    void changed();
    void sortModeChanged();

private:
    void follow();
    void update();

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    CategoryPageKey m_key;
    QString m_name = CategoryArguments().name;
    CategoryPageFeed m_feed;
    CategoryPage m_page;
    int m_sortMode = SortByName;
    bool m_complete = false;
    ChannelListModel m_model;
};

}  // namespace velto

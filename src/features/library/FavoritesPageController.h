// The favourites page ("/favorites"): exactly the entries the opening page handed over, shown as
// a live list when every entry is live and otherwise as a grid in the chosen order (name keeps
// the order given; rating and year put the highest first, a missing value counting as 0). It
// loads nothing itself.
#pragma once

#include "features/catalogue/ChannelListModel.h"
#include "features/library/LibraryPage.h"

#include <QAbstractItemModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

enum class FavoriteSort { Name, Rating, Year };

QList<Channel> sortFavorites(QList<Channel> channels, FavoriteSort sort);

class FavoritesPageController : public LibraryPage {
    Q_OBJECT
    QML_ELEMENT
    // The page's route, whose arguments are read once it is given.
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY channelsChanged)
    Q_PROPERTY(QString title READ title NOTIFY channelsChanged)
    // The Channel values handed over by the opening page.
    Q_PROPERTY(QVariant channels READ channelsValue NOTIFY channelsChanged)
    Q_PROPERTY(int count READ count NOTIFY channelsChanged)
    Q_PROPERTY(bool allLive READ allLive NOTIFY channelsChanged)
    Q_PROPERTY(int sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
    // Rows of "channel" and "channelId", sorted.
    Q_PROPERTY(QAbstractItemModel* sorted READ sorted CONSTANT)

public:
    enum SortMode { SortByName, SortByRating, SortByYear };
    Q_ENUM(SortMode)

    explicit FavoritesPageController(QObject* parent = nullptr);

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    const QString& title() const { return m_title; }
    QVariant channelsValue() const;
    int count() const { return int(m_given.size()); }
    bool allLive() const;
    int sortMode() const { return m_sortMode; }
    void setSortMode(int mode);
    QAbstractItemModel* sorted() { return &m_model; }

    // A card of the grid: nothing for a coming-soon title; a live entry zaps through the live
    // entries of the sorted grid.
    Q_INVOKABLE void openSorted(int index);
    // A tile of the live list: zaps through every entry in the order given.
    Q_INVOKABLE void openGiven(int index);

signals:
    void channelsChanged();
    void sortModeChanged();

private:
    void update();

    QPointer<RouteEntry> m_route;
    QString m_title;
    QList<Channel> m_given;
    QList<Channel> m_sorted;
    int m_sortMode = SortByName;
    ChannelListModel m_model;
};

}  // namespace velto

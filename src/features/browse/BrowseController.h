// The browse grid's logic: the state of the type's browseProvider entry, its titles as a keyed
// model (a further page appended row by row), the genre chosen in the tab handed to the filter, the
// toolbar's genre chip and sort choice, the continue-watching entries shown above an unfiltered
// grid, the next page when a scroll ends near the end, the pull-down refresh and the opening of a
// title.
#pragma once

#include "features/browse/BrowseProvider.h"
#include "features/catalogue/ChannelListModel.h"
#include "records/WatchHistoryItem.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velto {

// The history entries the grid offers to continue: none for live channels or a filtered grid;
// otherwise, in history order, the titles of the type that are series in progress or have more
// than 10 s of progress and are not finished.
QList<WatchHistoryItem> browseContinueWatching(const QList<WatchHistoryItem>& history, const QString& channelType, bool filtered);

class BrowseController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString channelType READ channelType WRITE setChannelType NOTIFY channelTypeChanged)
    Q_PROPERTY(QVariant genre READ genre WRITE setGenre NOTIFY genreChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QVariant filterGenre READ filterGenre NOTIFY filterChanged)
    Q_PROPERTY(QString sort READ sort NOTIFY filterChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY filterChanged)
    Q_PROPERTY(bool filtered READ filtered NOTIFY filterChanged)
    Q_PROPERTY(QVariantList continueWatching READ continueWatching NOTIFY continueWatchingChanged)

public:
    // A scroll that ends nearer than this to the end of the grid asks for the next page.
    static constexpr qreal kLoadMoreDistance = 300;
    // While the grid moves, the next page is asked once its loaded end is this many screens away
    // or nearer, so that scrolling does not wait at the edge.
    static constexpr qreal kLoadAheadScreens = 2;

    explicit BrowseController(QObject* parent = nullptr);

    const QString& channelType() const { return m_channelType; }
    void setChannelType(const QString& type);
    // The genre chosen in the tab (a text, or null for none).
    QVariant genre() const;
    void setGenre(const QVariant& genre);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    // "loading", "error" or "data".
    QString status() const;
    QAbstractItemModel* channels() { return &m_model; }
    int count() const { return m_model.rowCount(); }
    bool hasMore() const { return m_hasMore; }
    // The filter's genre (a text, or null).
    QVariant filterGenre() const;
    QString sort() const { return m_filter.sort; }
    QString sortLabel() const { return browseSortLabel(m_filter.sort, m_languageCode); }
    bool filtered() const { return m_filter.isFiltered(); }
    QVariantList continueWatching() const;

    // The sort order of the sort menu.
    Q_INVOKABLE void chooseSort(const QString& key);
    // The toolbar's genre chip deleted: no genre, and the sort order back to the default.
    Q_INVOKABLE void clearGenre();
    // A scroll ended `distanceToEnd` before the end of the grid (below 0 counts as 0).
    Q_INVOKABLE void scrollEnded(qreal distanceToEnd);
    // The grid, `viewportHeight` high, rests or moves `distanceToEnd` before its loaded end: the
    // next page within kLoadAheadScreens screens (at least kLoadMoreDistance).
    Q_INVOKABLE void viewMoved(qreal distanceToEnd, qreal viewportHeight);
    // Page 1 again (the error view's retry).
    Q_INVOKABLE void retry();
    // The pull-down: the history read again, then page 1.
    Q_INVOKABLE void refresh();
    // The title of that row: its detail page; a live channel in the live player with the loaded
    // live channels.
    Q_INVOKABLE void open(int index);
    // Right stays on the last card of a grid line and on the last card.
    Q_INVOKABLE static bool isLastInRow(int index, int columns, int count);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void channelTypeChanged();
    void genreChanged();
    void languageCodeChanged();
    void changed();
    void filterChanged();
    void continueWatchingChanged();
    // The toolbar's genre chip was deleted: the tab's genre chip goes off too.
    void genreCleared();

private:
    void follow();
    void update();
    void updateContinueWatching();
    // Puts the tab's genre into the filter (nothing when it holds it already).
    void applyGenre();
    void changeFilter(const BrowseFilterChanges& changes);
    BrowseNotifier* notifier() const;

    QPointer<Container> m_container;
    QString m_channelType;
    std::optional<QString> m_genre;
    QString m_languageCode = QStringLiteral("en");
    bool m_complete = false;
    AsyncStatus m_status = AsyncStatus::Loading;
    bool m_hasMore = false;
    BrowseFilter m_filter;
    ChannelListModel m_model;
    QList<WatchHistoryItem> m_continueWatching;
    Subscription m_browse;
    Subscription m_history;
};

}  // namespace velto

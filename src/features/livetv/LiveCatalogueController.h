// The Live tab's logic: the mode (live or replay), the category chips (the favourites first, then
// the live catalogue's categories), the category shown (the chosen one, else the first), its
// channels (the catalogue's first channels while its page 1 loads, then its pages), flings to the
// neighbouring chip, the live favourites with their reordering, and the refresh of the live data
// when the tab becomes active, at most once every 45 s.
#pragma once

#include "features/catalogue/CategoryPageFeed.h"
#include "features/catalogue/ChannelListModel.h"
#include "records/CategoryWithChannels.h"
#include "state/CoalescedCall.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace velto {

// The chip ids in order: the favourites, then each category.
QStringList liveChipIds(const QList<CategoryWithChannels>& categories);
// The chip a fling moves to: the next one for a leftward fling, the previous one for a rightward
// one; none past either end or for an id that is not a chip.
std::optional<QString> adjacentChip(const QStringList& chipIds, const QString& currentId, bool next);
// Moves the channel at `from` to `to`, `to` counted before the removal (a drag's indices).
QList<Channel> moveChannel(QList<Channel> channels, int from, int to);
// What a saved order names: the working order, the other favourites of the list in their order,
// then the favourites the list left out (beyond its first 50) in their stored order, so that none
// is lost and the user's order of those stays.
QStringList favoritesOrder(const QList<Channel>& workingOrder, const QList<Channel>& favorites, const QStringList& storedOrder);

class LiveCatalogueController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString catalogueStatus READ catalogueStatus NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QString shownId READ shownId NOTIFY changed)
    Q_PROPERTY(bool favoritesShown READ favoritesShown NOTIFY changed)
    Q_PROPERTY(QString shownName READ shownName NOTIFY changed)
    Q_PROPERTY(QString feedStatus READ feedStatus NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool reordering READ reordering WRITE setReordering NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* reorderChannels READ reorderChannels CONSTANT)

public:
    enum Mode { LiveMode, ReplayMode };
    Q_ENUM(Mode)
    // The least time between two refreshes that an activation makes.
    static constexpr int kRefreshIntervalSeconds = 45;
    // The least speed of a fling that moves to the neighbouring chip, in px/s.
    static constexpr qreal kFlingSpeed = 300;

    explicit LiveCatalogueController(QObject* parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    int mode() const { return m_mode; }
    void setMode(int mode);
    // "loading", "error", "empty" (no category) or "data".
    QString catalogueStatus() const { return m_catalogueStatus; }
    const QVariantList& chips() const { return m_chips; }
    const QString& shownId() const { return m_shownId; }
    bool favoritesShown() const;
    const QString& shownName() const { return m_shownName; }
    // "loading" (the favourites' first load only), "error" or "data".
    const QString& feedStatus() const { return m_feedStatus; }
    QAbstractItemModel* channels() { return &m_channels; }
    int channelCount() const { return m_channels.rowCount(); }
    bool hasMore() const { return m_hasMore; }
    bool reordering() const { return m_reordering; }
    // Turning it off saves the working order.
    void setReordering(bool reordering);
    QAbstractItemModel* reorderChannels() { return &m_reorderChannels; }

    Q_INVOKABLE void selectCategory(const QString& id);
    // A horizontal fling over the channels at that speed (px/s, positive to the right).
    Q_INVOKABLE void fling(qreal velocityX);
    // The live-TV player over the shown channels, at that row.
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void scrollEnded(qreal distanceToEnd);
    Q_INVOKABLE void retryCatalogue();
    Q_INVOKABLE void retryFeed();
    // The pull-down: the list of what is shown again (the catalogue with it for a category).
    Q_INVOKABLE void refreshShown();
    // A drag of the reorder list (`to` counted before the removal).
    Q_INVOKABLE void moveFavorite(int from, int to);
    // Where the list of a chip was left (0 at first), so each keeps its own.
    Q_INVOKABLE qreal scrollPositionOf(const QString& id) const { return m_positions.value(id); }
    Q_INVOKABLE void keepScrollPosition(const QString& id, qreal position) { m_positions.insert(id, position); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void activeChanged();
    void languageCodeChanged();
    void modeChanged();
    void changed();
    void chipsChanged();

private:
    // Invalidates the live catalogue and every category page, unless `force` is false and the
    // last refresh was less than 45 s ago.
    void refreshIfNeeded(bool force);
    void update();
    void endReordering(bool save);
    QCoro::Task<> saveOrder(QList<Channel> workingOrder);
    QList<Channel> liveFavorites() const;

    QPointer<Container> m_container;
    QString m_languageCode = QStringLiteral("en");
    bool m_active = false;
    bool m_complete = false;
    int m_mode = LiveMode;
    std::optional<QDateTime> m_lastRefresh;
    std::vector<Subscription> m_subscriptions;
    CategoryPageFeed m_feed;
    CoalescedCall m_update{this, [this] { update(); }};

    QString m_catalogueStatus = QStringLiteral("loading");
    QList<CategoryWithChannels> m_categories;
    QVariantList m_chips;
    std::optional<QString> m_selectedId;
    QString m_shownId;
    QString m_shownName;
    QString m_feedStatus = QStringLiteral("loading");
    QList<Channel> m_shownChannels;
    bool m_hasMore = false;
    ChannelListModel m_channels;

    bool m_reordering = false;
    std::optional<QList<Channel>> m_workingOrder;
    ChannelListModel m_reorderChannels;
    QHash<QString, qreal> m_positions;
};

}  // namespace velto

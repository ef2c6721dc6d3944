// The catch-up browser's logic: the categories of the live catalogue that hold a channel with an
// archive, the one selected (the chosen one while it is kept, else the first), its archived
// channels (the catalogue's while its page 1 first loads, then its pages), the neighbouring
// category by key or swipe, and the opening of a channel's programme sheet.
#pragma once

#include "features/catalogue/CategoryPageFeed.h"
#include "features/catalogue/ChannelListModel.h"
#include "records/CategoryWithChannels.h"
#include "state/CoalescedCall.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

// The categories, in catalogue order, of which a channel the catalogue carries has an archive.
QList<CategoryWithChannels> catchupCategories(const QList<CategoryWithChannels>& categories);
// The channels that have an archive, in order.
QList<Channel> archivedChannels(const QList<Channel>& channels);

class CatchupChannelsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // "loading", "error", "empty" (no category with an archive) or "data".
    Q_PROPERTY(QString catalogueStatus READ catalogueStatus NOTIFY changed)
    Q_PROPERTY(QVariantList pills READ pills NOTIFY pillsChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    // "error" or "data" (the catalogue's channels stand in while page 1 first loads).
    Q_PROPERTY(QString feedStatus READ feedStatus NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    // While a programme sheet it opened is up: the pointer handlers of the channels under it
    // would still see the taps meant for the sheet.
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)

public:
    static constexpr qreal kFlingSpeed = 300;

    explicit CatchupChannelsController(QObject* parent = nullptr);

    const QString& catalogueStatus() const { return m_catalogueStatus; }
    const QVariantList& pills() const { return m_pills; }
    const QString& selectedId() const { return m_selectedId; }
    const QString& selectedName() const { return m_selectedName; }
    const QString& feedStatus() const { return m_feedStatus; }
    QAbstractItemModel* channels() { return &m_channels; }
    int channelCount() const { return m_channels.rowCount(); }
    bool hasMore() const { return m_hasMore; }
    bool sheetOpen() const { return m_sheetOpen; }

    Q_INVOKABLE void selectCategory(const QString& id);
    // The neighbouring category (Right: the next); nothing past either end.
    Q_INVOKABLE void step(bool forward);
    // A horizontal fling at that speed (px/s, negative to the left: the next category).
    Q_INVOKABLE void fling(qreal velocityX);
    Q_INVOKABLE void scrollEnded(qreal distanceToEnd);
    Q_INVOKABLE void retryCatalogue();
    Q_INVOKABLE void retryFeed();
    // The pull-down: the catalogue and the category's pages again, without waiting for them.
    Q_INVOKABLE void refresh();
    // The programme sheet of the channel at that row, over `context`; none while one is open.
    Q_INVOKABLE void open(QQuickItem* context, int row);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void pillsChanged();
    void sheetOpenChanged();

private slots:
    void sheetClosing();

private:
    void update();

    QPointer<Container> m_container;
    Subscription m_catalogue;
    CategoryPageFeed m_feed;
    CoalescedCall m_update{this, [this] { update(); }};

    QString m_catalogueStatus = QStringLiteral("loading");
    QList<CategoryWithChannels> m_categories;
    QVariantList m_pills;
    std::optional<QString> m_chosenId;
    QString m_selectedId;
    QString m_selectedName;
    QString m_feedStatus = QStringLiteral("data");
    QList<Channel> m_shown;
    bool m_hasMore = false;
    ChannelListModel m_channels;
    bool m_sheetOpen = false;
};

}  // namespace velto

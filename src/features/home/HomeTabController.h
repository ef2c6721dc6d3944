// What the Home tab shows, kept in step with its feeds: the entries (the hero or its skeleton,
// then the rows of the home sections in the stored order) as a keyed list model, so a row whose
// feed changes keeps its delegate, its scroll position and its focused card. It also refreshes
// every feed for the pull-down and opens the favourites page with a favourites row's whole list.
#pragma once

#include "features/home/HomeTabEntries.h"
#include "state/CoalescedCall.h"
#include "state/Container.h"
#include "ui/models/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velto {

class HomeEntryModel : public KeyedListModelOf<HomeEntry> {
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        ChannelsRole,
        ItemsRole,
        ListsRole,
        LimitRole,
        OpensFavoritesRole,
    };

    using KeyedListModelOf::KeyedListModelOf;
    QHash<int, QByteArray> roleNames() const override;

    // The row's title in the language the entries were built for.
    QString languageCode = QStringLiteral("en");

    // "hero", "heroSkeleton", "continueWatching", "continueWatchingSkeleton", "myLists", "row",
    // "rowSkeleton": the delegate a view builds.
    static QString kindName(HomeEntryKind kind);
    static QString titleOf(const QString& key, const QString& languageCode);

protected:
    QString keyOf(const HomeEntry& entry) const override { return entry.key; }
    QVariant dataOf(const HomeEntry& entry, int role) const override;
};

class HomeTabController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QAbstractItemModel* entries READ entries CONSTANT)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY entryCountChanged)
    Q_PROPERTY(bool heroShown READ heroShown NOTIFY entryCountChanged)

public:
    explicit HomeTabController(QObject* parent = nullptr);

    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    QAbstractItemModel* entries() { return &m_model; }
    int entryCount() const { return m_model.rowCount(); }
    // The first entry is the hero slider (not its skeleton).
    bool heroShown() const;

    // Invalidates every feed but the section order, in the pull-down's order, without waiting.
    Q_INVOKABLE void refresh();
    // The favourites page with the whole list of the favourites row under that key.
    Q_INVOKABLE void openFavorites(const QString& key);
    // The room above and below a row of that extent that centres it in a viewport of that height.
    Q_INVOKABLE static qreal rowViewportInset(qreal viewportHeight, qreal rowExtent);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void languageCodeChanged();
    void entryCountChanged();

private:
    void update();
    HomeTabInputs inputs() const;

    QString m_languageCode = QStringLiteral("en");
    QPointer<Container> m_container;
    std::vector<Subscription> m_subscriptions;
    HomeEntryModel m_model;
    // Rebuilds once for a burst of feed changes (a refresh touches eleven).
    CoalescedCall m_update{this, [this] { update(); }};
};

}  // namespace velto

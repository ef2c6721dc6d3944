// What the category view of a Movies or Series tab shows, kept in step with its inputs: the state
// of the type's catalogue (loading, failed, nothing with titles, or rows) and its rows as a keyed
// list model, so a row whose feed changes keeps its delegate, its scroll position and its focused
// card. It also reloads everything for the pull-down, the catalogue alone for the error view's
// retry, and opens the favourites page with the favourites row's whole list.
#pragma once

#include "features/home/CategoryListEntries.h"
#include "state/CoalescedCall.h"
#include "state/Container.h"
#include "ui/models/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velto {

class CategoryListModel : public KeyedListModelOf<CategoryListEntry> {
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        ChannelsRole,
        ItemsRole,
        CategoryRole,
    };

    using KeyedListModelOf::KeyedListModelOf;
    QHash<int, QByteArray> roleNames() const override;

    QString channelType;
    QString languageCode = QStringLiteral("en");

    // "popular", "favorites", "continueWatching", "recommended", "category": the delegate a view builds.
    static QString kindName(CategoryListEntryKind kind);
    // A feed row's heading in a language (none for the others).
    static QString titleOf(CategoryListEntryKind kind, const QString& channelType, const QString& languageCode);

protected:
    QString keyOf(const CategoryListEntry& entry) const override { return entry.key; }
    QVariant dataOf(const CategoryListEntry& entry, int role) const override;
};

class CategoryListController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString channelType READ channelType WRITE setChannelType NOTIFY channelTypeChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QAbstractItemModel* entries READ entries CONSTANT)
    Q_PROPERTY(int favoritesLimit READ favoritesLimit CONSTANT)

public:
    explicit CategoryListController(QObject* parent = nullptr);

    // "movie" or "series".
    const QString& channelType() const { return m_channelType; }
    void setChannelType(const QString& type);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    // "loading" (the first load), "error", "empty" (no category holds titles) or "data".
    const QString& status() const { return m_status; }
    QAbstractItemModel* entries() { return &m_model; }
    int favoritesLimit() const { return kCategoryListFavoritesLimit; }

    // The pull-down: the catalogue, the history, the favourites and the feeds, without waiting.
    Q_INVOKABLE void refresh();
    // The error view's retry: the catalogue alone.
    Q_INVOKABLE void retry();
    // "/favorites" with the favourites row's title and every favourite of the type.
    Q_INVOKABLE void openFavorites();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void channelTypeChanged();
    void languageCodeChanged();
    void statusChanged();

private:
    void follow();
    void update();
    const FutureProvider<QList<CategoryWithChannels>>& catalogue() const;
    const FutureProvider<QList<Channel>>& popular() const;

    QPointer<Container> m_container;
    QString m_channelType;
    QString m_languageCode = QStringLiteral("en");
    QString m_status = QStringLiteral("loading");
    bool m_complete = false;
    // Rebuilds once for a burst of changes (a refresh touches six inputs).
    CoalescedCall m_update{this, [this] { update(); }};
    std::vector<Subscription> m_subscriptions;
    CategoryListModel m_model;
};

}  // namespace velto

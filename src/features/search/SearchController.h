// What the search page shows and does: the field's 400 ms debounce before a search, the clear
// button (which also drops a pending debounce, so cleared results never come back), the type
// filter, the grouped rows (actors first, then films, series and live channels, then the
// load-more entry) and the grid of one type with its paging near the end, each a keyed list model
// so a new page keeps the views' delegates and scroll position. It reads and drives
// searchProvider only.
#pragma once

#include "features/search/SearchState.h"
#include "records/WatchHistoryItem.h"
#include "state/Container.h"
#include "ui/models/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace velto {

// One entry of the grouped list: "cast", "movie", "series", "live" or "loadMore".
struct SearchSection {
    QString key;
    QList<Channel> channels;
    ActorSearchResultList actors;
    friend bool operator==(const SearchSection&, const SearchSection&) = default;
};

class SearchSectionModel : public KeyedListModelOf<SearchSection> {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, IconRole, ChannelsRole, ActorsRole };
    using KeyedListModelOf::KeyedListModelOf;
    QHash<int, QByteArray> roleNames() const override;

    QString languageCode = QStringLiteral("en");

protected:
    QString keyOf(const SearchSection& section) const override { return section.key; }
    QVariant dataOf(const SearchSection& section, int role) const override;
};

// One cell of the grid: a result at its position (a title may come twice), with its progress.
struct SearchCell {
    int index = 0;
    Channel channel;
    std::optional<double> progress;
    bool isWatched = false;
    friend bool operator==(const SearchCell&, const SearchCell&) = default;
};

class SearchResultModel : public KeyedListModelOf<SearchCell> {
    Q_OBJECT
public:
    enum Role { ChannelRole = Qt::UserRole + 1, ProgressRole, WatchedRole };
    using KeyedListModelOf::KeyedListModelOf;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const SearchCell& cell) const override;
    QVariant dataOf(const SearchCell& cell, int role) const override;
};

// The grouped entries of a state, in order: cast, films, series, live, load more.
QList<SearchSection> searchSections(const SearchState& state);
// The grid's cells, each with the progress of its title's history entry.
std::vector<SearchCell> searchCells(const QList<Channel>& results, const WatchHistoryMap& history);

class SearchController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(int debounceInterval READ debounceInterval WRITE setDebounceInterval NOTIFY debounceIntervalChanged)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    // Empty for every type.
    Q_PROPERTY(QString typeFilter READ typeFilter NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool nothingFound READ nothingFound NOTIFY stateChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY stateChanged)
    // "1 result", "N results"; empty without results.
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* sections READ sections CONSTANT)
    Q_PROPERTY(QAbstractItemModel* results READ results CONSTANT)
    // Every result, for the live player's list of the grid.
    Q_PROPERTY(QVariantList resultChannels READ resultChannels NOTIFY stateChanged)

public:
    static constexpr int kDebounceMs = 400;
    // The grid asks for the next page this close to its end.
    static constexpr qreal kLoadMoreDistance = 200;

    explicit SearchController(QObject* parent = nullptr);
    ~SearchController() override;

    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    int debounceInterval() const { return m_debounce.interval(); }
    void setDebounceInterval(int ms);

    QString query() const { return m_state.query; }
    QString typeFilter() const { return m_state.typeFilter.value_or(QString()); }
    bool isLoading() const { return m_state.isLoading; }
    bool isLoadingMore() const { return m_state.isLoadingMore; }
    bool hasMore() const { return m_state.hasMore; }
    bool nothingFound() const { return m_state.results.isEmpty() && m_state.actors.isEmpty(); }
    int resultCount() const { return int(m_state.results.size()); }
    QString countText() const;
    QAbstractItemModel* sections() { return &m_sections; }
    QAbstractItemModel* results() { return &m_results; }
    QVariantList resultChannels() const;

    // Every change of the field's text: the search runs once the text rests for the debounce.
    Q_INVOKABLE void textEdited(const QString& text);
    // The clear button: no pending search, the initial state at once.
    Q_INVOKABLE void clearText();
    // "movie", "series", "live", or empty for every type.
    Q_INVOKABLE void setTypeFilter(const QString& type);
    Q_INVOKABLE void loadMore();
    // The pull-down: the shown query again.
    Q_INVOKABLE void refresh();
    // The grid's scroll position: the next page once it is near the end.
    Q_INVOKABLE void gridScrolled(qreal offset, qreal maxOffset);
    // The page under this one.
    Q_INVOKABLE void goBack();
    // The person's page.
    Q_INVOKABLE void openActor(qint64 personId);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void languageCodeChanged();
    void debounceIntervalChanged();
    void stateChanged();

private:
    void update();
    void updateCells();

    QString m_languageCode = QStringLiteral("en");
    QPointer<Container> m_container;
    std::vector<Subscription> m_subscriptions;
    QTimer m_debounce;
    QString m_pendingText;
    SearchState m_state;
    SearchSectionModel m_sections;
    SearchResultModel m_results;
};

}  // namespace velto

// The page stack and how locations map to pages. A route is a path pattern (literal segments and
// ":name" parameters) with a page and a transition; its arguments come from the path, the query
// and one "extra" value handed over with the navigation. A redirect runs before every navigation
// and on every refresh. The root QML StackView follows the stack through `stackChanged`.
#pragma once

#include "nav/ArgumentMap.h"

#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

enum class PageTransition { Default, Slide, Fade };

// What a route's argument parser and the redirect see of a location.
struct RouteRequest {
    QString path;              // the matched location: the path without its query
    QString location;          // the full location with its query
    QVariantMap pathParameters;
    QUrlQuery query;
    QVariant extra;            // QVariantMap, ArgumentMap*, a text, or nothing
};

// A route's parser: the page's arguments, or an error text when they are missing or mistyped.
struct RouteArguments {
    QVariantMap values;
    QString error;
    std::shared_ptr<ArgumentStore> store;  // owns maps the parser made (a plain map from QML)
    // The arguments as the parser read them (its own struct), which the page's controller takes
    // as they are instead of reading the values again.
    std::any parsed;
};

// Where a navigation goes: the location and its extra, with the store that owns the extra's
// maps until the router's entry holds them.
struct RouteTarget {
    QString location;
    QVariant extra;
    std::shared_ptr<ArgumentStore> store;
};

struct RouteDefinition {
    QString pattern;
    QString page;
    PageTransition transition = PageTransition::Default;
    std::function<RouteArguments(const RouteRequest&)> arguments;
};

// One page of the stack.
class RouteEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Entries are made by the router")
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString pattern READ pattern CONSTANT)
    Q_PROPERTY(QString page READ page CONSTANT)
    Q_PROPERTY(QUrl pageUrl READ pageUrl CONSTANT)
    Q_PROPERTY(int transition READ transitionValue CONSTANT)
    Q_PROPERTY(QVariantMap args READ args CONSTANT)
    Q_PROPERTY(QString error READ error CONSTANT)
    Q_PROPERTY(int pageKey READ pageKey CONSTANT)

public:
    RouteEntry(RouteRequest request, QString pattern, QString page, PageTransition transition, RouteArguments arguments,
               int pageKey, QObject* parent);

    QString path() const { return m_request.path; }
    QString location() const { return m_request.location; }
    QString pattern() const { return m_pattern; }
    QString page() const { return m_page; }
    QUrl pageUrl() const;
    PageTransition transition() const { return m_transition; }
    int transitionValue() const { return int(m_transition); }
    QVariantMap args() const { return m_arguments.values; }
    QString error() const { return m_arguments.error; }
    // The struct the route's parser read, or null when it read none of that type.
    template <class T>
    const T* parsedAs() const
    {
        return std::any_cast<T>(&m_arguments.parsed);
    }
    int pageKey() const { return m_pageKey; }
    const RouteRequest& request() const { return m_request; }
    QString queryValue(const QString& key) const { return m_request.query.queryItemValue(key, QUrl::FullyDecoded); }
    // The page's arguments, one level deep, for display and logs.
    Q_INVOKABLE QString describeArguments() const;

private:
    RouteRequest m_request;
    QString m_pattern;
    QString m_page;
    PageTransition m_transition;
    RouteArguments m_arguments;
    int m_pageKey;
    std::shared_ptr<ArgumentStore> m_store;  // keeps an extra's chain of maps alive
};

class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router comes from routerProvider")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    Q_PROPERTY(RouteEntry* current READ current NOTIFY locationChanged)
    Q_PROPERTY(int depth READ depth NOTIFY locationChanged)

public:
    enum class StackOperation { Push, Pop, ReplaceTop, ReplaceAll };
    Q_ENUM(StackOperation)

    using Redirect = std::function<std::optional<QString>(const RouteRequest&)>;
    static constexpr int kRedirectLimit = 5;

    Router(std::vector<RouteDefinition> routes, QString initialLocation, QObject* parent = nullptr);

    void setRedirect(Redirect redirect) { m_redirect = std::move(redirect); }
    // Builds the first page (redirect applied).
    void start();

    // Replaces the whole stack with the page of a location.
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // Puts the page of a location on top.
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    // Replaces the top page.
    Q_INVOKABLE void replace(const QString& location, const QVariant& extra = {});
    void go(const RouteTarget& target) { go(target.location, target.extra); }
    void push(const RouteTarget& target) { push(target.location, target.extra); }
    void replace(const RouteTarget& target) { replace(target.location, target.extra); }
    // Removes the top page; false (and nothing happens) on the root page.
    Q_INVOKABLE bool pop();
    Q_INVOKABLE bool canPop() const { return m_stack.size() > 1; }
    // Runs the redirect again on the current location.
    Q_INVOKABLE void refresh();

    QString location() const;
    QString path() const;
    RouteEntry* current() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    int depth() const { return int(m_stack.size()); }
    const std::vector<RouteEntry*>& stack() const { return m_stack; }
    // Whether the entry is on the stack: a page whose entry left it is done with.
    bool holds(const RouteEntry* entry) const;
    // Pops the top page when it is that entry's (a page leaving by itself); false otherwise.
    bool popIfCurrent(const RouteEntry* entry);

    // Matches a location against the table (no redirect); null pattern when nothing matches.
    std::optional<std::pair<const RouteDefinition*, RouteRequest>> match(const QString& location, const QVariant& extra) const;

signals:
    void stackChanged(velto::Router::StackOperation operation, velto::RouteEntry* entry);
    void locationChanged();

private:
    RouteEntry* resolve(QString location, QVariant extra);
    RouteEntry* makeEntry(const QString& location, const QVariant& extra, const QString& forcedError = {});
    void replaceAll(RouteEntry* entry);

    std::vector<RouteDefinition> m_routes;
    QString m_initialLocation;
    Redirect m_redirect;
    std::vector<RouteEntry*> m_stack;
    int m_nextPageKey = 1;
};

// The location text normalised: "" and "/" are "/", a missing leading slash is added.
QString normaliseLocation(const QString& location);

}  // namespace velto

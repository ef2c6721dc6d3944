/*
 * Keeps the stack of open pages and turns a location into an entry on it. resolve() follows
 * redirects, then makeEntry() matches the route table and runs the route's parser; an unknown
 * route, a redirect loop or a refused argument yields an entry for the error page, so callers get
 * an entry either way. The stack methods first change m_stack, then emit stackChanged and
 * locationChanged, and last schedule the removed entries for deletion, so handlers can still read
 * an entry that is leaving.
 */
#include "nav/Router.h"

#include <QDebug>
#include <QDirIterator>
#include <QHash>
#include <QStringList>
#include <algorithm>

namespace velto {

namespace {

constexpr auto kErrorPage = "RouteErrorScreen";
constexpr auto kPlaceholderPage = "PlaceholderScreen";

// Every page of the QML module by its type name: pages live in the folders of their subjects.
const QHash<QString, QUrl>& modulePages()
{
    // The resources are scanned once, at the first call, and the result is kept for the rest of
    // the run.
    static const QHash<QString, QUrl> pages = [] {
        QHash<QString, QUrl> found;
        QDirIterator it(QStringLiteral(":/qt/qml/Velto"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The resource path ":/qt/qml/Velto/X.qml" becomes "qrc:/qt/qml/Velto/X.qml" under the
            // key "X". Folders are not part of the key, so page names must be unique across them.
            found.insert(it.fileInfo().completeBaseName(), QUrl(QStringLiteral("qrc") + path));
        }
        return found;
    }();
    return pages;
}

std::optional<QVariantMap> matchPattern(const QString& pattern, const QString& path)
{
    // Empty parts are dropped, so "/" has no segments and matches just a pattern without any.
    // "/actor/:personId" against "/actor/42" gives personId = "42".
    const QStringList want = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList have = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return std::nullopt;
    QVariantMap params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        // Decoding comes after the split, so "a%2Fb" stays one segment and yields "a/b"; decoded
        // earlier, it would count as two.
        if (want[i].startsWith(QLatin1Char(':')))
            params.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        else if (want[i] != have[i])
            return std::nullopt;
    }
    return params;
}

}  // namespace

QString normaliseLocation(const QString& location)
{
    QString l = location.trimmed();
    if (l.isEmpty())
        return QStringLiteral("/");
    if (!l.startsWith(QLatin1Char('/')))
        l.prepend(QLatin1Char('/'));
    return l;
}

// --- entry ---

RouteEntry::RouteEntry(RouteRequest request, QString pattern, QString page, PageTransition transition,
                       RouteArguments arguments, int pageKey, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_pattern(std::move(pattern)), m_page(std::move(page)),
      m_transition(transition), m_arguments(std::move(arguments)), m_pageKey(pageKey)
{
    // The parameters have been moved from by now, so the members are read. Holding the store keeps
    // the argument maps alive as long as the entry, whether the parser made them or the caller
    // passed its own.
    if (m_arguments.store)
        m_store = m_arguments.store;
    else if (auto* map = ArgumentMap::of(m_request.extra))
        m_store = map->store();
}

QUrl RouteEntry::pageUrl() const
{
    // Pages that are not built yet show their route and arguments.
    const auto& pages = modulePages();
    return pages.value(m_page, pages.value(QString::fromLatin1(kPlaceholderPage)));
}

QString RouteEntry::describeArguments() const
{
    QStringList parts;
    for (auto it = m_arguments.values.constBegin(); it != m_arguments.values.constEnd(); ++it) {
        const QVariant& v = it.value();
        QString text;
        // Maps are tested first because they are described by their own values; lists show their
        // size, since toString() gives no text for them.
        if (auto* map = ArgumentMap::of(v))
            text = map->describe();
        else if (v.isNull())
            text = QStringLiteral("null");
        else if (v.metaType() == QMetaType::fromType<QVariantList>())
            text = QStringLiteral("[%1 items]").arg(v.toList().size());
        else
            text = v.toString();
        parts << it.key() + QStringLiteral(" = ") + text;
    }
    return parts.join(QLatin1Char('\n'));
}

// --- router ---

Router::Router(std::vector<RouteDefinition> routes, QString initialLocation, QObject* parent)
    : QObject(parent), m_routes(std::move(routes)), m_initialLocation(normaliseLocation(initialLocation))
{
}

void Router::start()
{
    replaceAll(resolve(m_initialLocation, {}));
}

std::optional<std::pair<const RouteDefinition*, RouteRequest>> Router::match(const QString& location,
                                                                             const QVariant& extra) const
{
    const QUrl url(normaliseLocation(location), QUrl::TolerantMode);
    RouteRequest request;
    // The path stays encoded so that an escaped slash reaches matchPattern as part of its segment.
    request.path = url.path(QUrl::FullyEncoded);
    if (request.path.isEmpty())
        request.path = QStringLiteral("/");
    // "/live-tv/" becomes "/live-tv", while the root "/" is kept.
    if (request.path.size() > 1 && request.path.endsWith(QLatin1Char('/')))
        request.path.chop(1);
    request.location = normaliseLocation(location);
    request.query = QUrlQuery(url);
    request.extra = extra;
    // The first matching route wins, so a fixed path must stand in the table before a pattern with
    // a parameter that would also match it.
    for (const auto& route : m_routes) {
        if (auto params = matchPattern(route.pattern, request.path)) {
            request.pathParameters = *params;
            // The pointer refers into m_routes and is valid as long as that vector is not changed.
            return std::make_pair(&route, request);
        }
    }
    return std::nullopt;
}

RouteEntry* Router::makeEntry(const QString& location, const QVariant& extra, const QString& forcedError)
{
    auto matched = match(location, extra);
    // With a forced error the matched request is kept, extra included; without a match just the
    // location and path are filled in, for the error text and the entry.
    if (!forcedError.isEmpty() || !matched) {
        RouteRequest request = matched ? matched->second : RouteRequest{};
        if (!matched) {
            request.location = normaliseLocation(location);
            request.path = QUrl(request.location).path();
        }
        RouteArguments error;
        error.error = forcedError.isEmpty() ? QStringLiteral("No route for %1").arg(request.location) : forcedError;
        // Each entry takes a fresh page key, so the same location opened twice gives two distinct
        // keys.
        return new RouteEntry(request, QString(), QString::fromLatin1(kErrorPage), PageTransition::Default, error,
                              m_nextPageKey++, this);
    }
    const auto& [route, request] = *matched;
    RouteArguments args = route->arguments ? route->arguments(request) : RouteArguments{};
    if (!args.error.isEmpty()) {
        qDebug().noquote() << "[ROUTER]" << request.path << "cannot open:" << args.error;
        return new RouteEntry(request, route->pattern, QString::fromLatin1(kErrorPage), PageTransition::Default, args,
                              m_nextPageKey++, this);
    }
    return new RouteEntry(request, route->pattern, route->page, route->transition, args, m_nextPageKey++, this);
}

RouteEntry* Router::resolve(QString location, QVariant extra)
{
    location = normaliseLocation(location);
    // Remembers the places passed, to detect loops: with "/a" redirecting to "/b" and "/b" back to
    // "/a", the second step finds "/a" here and the error reads "/a => /b".
    QStringList visited{location};
    for (int step = 0; m_redirect; ++step) {
        const auto matched = match(location, extra);
        RouteRequest request = matched ? matched->second : RouteRequest{};
        // The redirect is asked about unknown locations too, so it can send them elsewhere before
        // they become an error.
        if (!matched) {
            request.location = location;
            request.path = QUrl(location).path();
            request.extra = extra;
        }
        const auto next = m_redirect(request);
        if (!next)
            break;
        const QString target = normaliseLocation(*next);
        if (target == location)
            break;
        // Stops at the last location reached, without going to the target. The step limit also
        // ends a chain that keeps producing new locations.
        if (step + 1 >= kRedirectLimit || visited.contains(target))
            return makeEntry(location, extra, QStringLiteral("Too many redirects: %1").arg(visited.join(QStringLiteral(" => "))));
        visited << target;
        location = target;
        extra = QVariant();  // an extra belongs to the location it was given with
    }
    return makeEntry(location, extra);
}

void Router::replaceAll(RouteEntry* entry)
{
    // The old stack is set aside first, so that handlers of the signals already see the new entry
    // as the whole stack.
    auto old = std::move(m_stack);
    m_stack = {entry};
    emit stackChanged(StackOperation::ReplaceAll, entry);
    emit locationChanged();
    for (auto* e : old)
        e->deleteLater();
}

void Router::go(const QString& location, const QVariant& extra)
{
    replaceAll(resolve(location, extra));
}

void Router::push(const QString& location, const QVariant& extra)
{
    auto* entry = resolve(location, extra);
    m_stack.push_back(entry);
    emit stackChanged(StackOperation::Push, entry);
    emit locationChanged();
}

void Router::replace(const QString& location, const QVariant& extra)
{
    auto* entry = resolve(location, extra);
    RouteEntry* old = nullptr;
    // On an empty stack the entry is simply added, though the signal still says ReplaceTop and
    // there is nothing to delete.
    if (!m_stack.empty()) {
        old = m_stack.back();
        m_stack.back() = entry;
    } else {
        m_stack.push_back(entry);
    }
    emit stackChanged(StackOperation::ReplaceTop, entry);
    emit locationChanged();
    if (old)
        old->deleteLater();
}

bool Router::holds(const RouteEntry* entry) const
{
    // Compares addresses and does not read through the pointer; null gives false.
    return entry && std::find(m_stack.begin(), m_stack.end(), entry) != m_stack.end();
}

bool Router::popIfCurrent(const RouteEntry* entry)
{
    // A page that has since been covered by another gets false, so a late request to close it
    // cannot close the page above.
    return entry && current() == entry && pop();
}

bool Router::pop()
{
    // The last page stays: a stack of one entry is left as it is and the caller gets false.
    if (m_stack.size() <= 1)
        return false;
    auto* old = m_stack.back();
    m_stack.pop_back();
    // The signal carries the entry that is on top now, not the one removed.
    emit stackChanged(StackOperation::Pop, m_stack.back());
    emit locationChanged();
    old->deleteLater();
    return true;
}

void Router::refresh()
{
    // Asks the redirect again about the top page, for when the answer may have changed since it
    // opened. Pages below are not checked.
    if (m_stack.empty() || !m_redirect)
        return;
    auto* top = m_stack.back();
    const auto matched = match(top->location(), top->request().extra);
    RouteRequest request = matched ? matched->second : top->request();
    const auto next = m_redirect(request);
    // An unchanged location leaves the page and its state alone; a different one goes through
    // go(), which drops the whole stack and not just the top.
    if (next && normaliseLocation(*next) != top->location())
        go(*next);
}

QString Router::location() const
{
    return m_stack.empty() ? QString() : m_stack.back()->location();
}

QString Router::path() const
{
    return m_stack.empty() ? QString() : m_stack.back()->path();
}

}  // namespace velto

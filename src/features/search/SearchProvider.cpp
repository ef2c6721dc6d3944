/*
 * Runs the catalogue search and keeps its outcome in one SearchState. search(), setTypeFilter()
 * and clear() first call supersede(), which cancels the running request and raises the generation.
 * The first two then set a loading state and start fetch(), which takes query and filter from that
 * state, so the state must be set first. loadMore() stays in the current generation and appends.
 * After each wait fetch() compares its generation with the current one and leaves the state alone
 * when they differ.
 */
#include "features/search/SearchProvider.h"

#include "base/Errors.h"
#include "base/JsonReader.h"
#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include <QDebug>
#include <QPointer>
#include <utility>

namespace velto {

SearchPage SearchPage::fromJson(const QJsonValue& reply, bool withActors)
{
    SearchPage page;
    page.results = replyList<Channel>(reply, QStringLiteral("results"), "Channel");
    const JsonReader r = JsonReader::of(reply, "SearchReply");
    // Unless actors are asked for, the key is not even looked at, so its content cannot fail a
    // filtered page.
    if (withActors && r.has("actors"))
        page.actors = replyList<ActorSearchResult>(reply, QStringLiteral("actors"), "ActorSearchResult");
    page.total = r.integer("total", 0);
    page.hasMore = r.boolean("has_more", false);
    return page;
}

SearchState SearchNotifier::build()
{
    // Another profile starts afresh; the profile settling does not.
    ref().watchRestarts(currentProfileProvider);
    supersede();
    return {};
}

std::uint64_t SearchNotifier::supersede()
{
    // The member is emptied as the token is taken out, so a token is cancelled here once at most.
    if (m_inFlight)
        std::exchange(m_inFlight, nullptr)->cancel();
    return ++m_generation;
}

QCoro::Task<> SearchNotifier::search(QString text)
{
    const std::uint64_t generation = supersede();
    if (text.trimmed().isEmpty()) {
        setState({});
        co_return;
    }
    // Starting from a blank state removes the old titles and actors while the new ones load. Its
    // hasMore is false, which also keeps loadMore() idle until the first page is in.
    SearchState next;
    next.query = std::move(text);
    next.typeFilter = state().typeFilter;
    next.isLoading = true;
    setState(std::move(next));
    co_await fetch(1, false, generation);
}

void SearchNotifier::setTypeFilter(std::optional<QString> type)
{
    const std::uint64_t generation = supersede();
    SearchState next;
    next.query = state().query;
    next.typeFilter = std::move(type);
    next.isLoading = true;
    setState(std::move(next));
    fetch(1, false, generation);
}

QCoro::Task<> SearchNotifier::loadMore()
{
    if (state().isLoadingMore || !state().hasMore)
        co_return;
    SearchState next = state();
    // Set before the first wait, so a second call during the load returns at the test above.
    next.isLoadingMore = true;
    setState(next);
    // The generation is passed on without being raised: the page belongs to the search already
    // shown. After page 2 this asks for page 3.
    co_await fetch(next.page + 1, true, m_generation);
}

void SearchNotifier::clear()
{
    supersede();
    setState({});
}

QCoro::Task<> SearchNotifier::fetch(int page, bool append, std::uint64_t generation)
{
    if (state().query.trimmed().isEmpty()) {
        // Nothing to ask (a filter chosen before any search): no page is loading.
        if (state().isLoading || state().isLoadingMore) {
            SearchState next = state();
            next.isLoading = false;
            next.isLoadingMore = false;
            setState(std::move(next));
        }
        co_return;
    }
    // The notifier goes when its provider is rebuilt (another profile): what it started then
    // belongs to nobody.
    QPointer<SearchNotifier> self(this);
    // Copied before the first wait, so the request is built from the query and filter this fetch
    // was started for.
    const QString query = state().query;
    const std::optional<QString> filter = state().typeFilter;
    const Ref ref = this->ref();
    // The pointer is tested first, because m_generation is a member and cannot be read once the
    // notifier is gone.
    auto current = [&] { return self && generation == m_generation; };
    try {
        const Profile profile = co_await ref.readFuture(currentProfileProvider);
        // Without this test an outdated fetch would put its own token over that of the newer
        // request.
        if (!current())
            co_return;
        HttpRequest request;
        request.path = api::profilePath(profile.id(), api::kSearch);
        request.query.emplace_back(QStringLiteral("q"), query);
        request.query.emplace_back(QStringLiteral("page"), QString::number(page));
        request.query.emplace_back(QStringLiteral("limit"), QString::number(SearchPage::kPageSize));
        if (filter)
            request.query.emplace_back(QStringLiteral("type"), *filter);
        request.urgent = true;
        request.cancelToken = m_inFlight = CancelToken::create();
        const auto client = ref.read(dioProvider);
        const HttpResponse reply = co_await client->fetch(std::move(request));
        if (!current())
            co_return;
        SearchPage found = SearchPage::fromJson(reply.json, !filter);
        SearchState next = state();
        // A later page leaves the actors of the first one in place; only a first page replaces
        // both lists.
        if (append) {
            next.results.append(found.results);
        } else {
            next.results = std::move(found.results);
            next.actors = std::move(found.actors);
        }
        next.total = found.total;
        next.hasMore = found.hasMore;
        next.page = page;
        next.isLoading = false;
        next.isLoadingMore = false;
        setState(std::move(next));
    } catch (...) {
        // A request cut by supersede() ends here quietly. For a current one only the loading flags
        // are reset: page and hasMore stay, so the next loadMore() asks for the same page again.
        if (!current())
            co_return;
        qDebug().noquote() << "[SEARCH] page" << page << "failed:" << errorMessage(std::current_exception());
        SearchState next = state();
        next.isLoading = false;
        next.isLoadingMore = false;
        setState(std::move(next));
    }
}

const NotifierProvider<SearchNotifier> searchProvider(QStringLiteral("searchProvider"), Tag::Account);

}  // namespace velto

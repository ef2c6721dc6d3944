#include "features/browse/BrowseProvider.h"

#include "base/JsonReader.h"
#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"

#include <QPointer>

namespace velto {

namespace {

// Page 1 depends on the profile and the client (another profile builds the entry anew); a
// further page only reads them. The filter is taken as it stands when the fetch starts.
QCoro::Task<BrowseResult> fetchPage(Ref ref, BrowseFilter filter, int page, QList<Channel> previous)
{
    const HttpResponse reply = co_await profileGet(ref, api::kBrowse, browseQuery(filter, page), ContentCache::On, ReplyDecoding::Json,
                                                   page == 1 ? ProfileDependency::Watch : ProfileDependency::Read);
    co_return browseResultFromReply(reply.json, page, previous);
}

// Until the type's entry has settled again; its failure is its value, not this task's.
QCoro::Task<> settled(QPointer<Container> container, QString channelType)
{
    if (!container)
        co_return;
    try {
        co_await container->future(browseProvider(channelType));
    } catch (...) {
    }
}

}  // namespace

BrowseFilter BrowseFilter::forType(const QString& channelType)
{
    BrowseFilter f;
    if (!channelType.isEmpty())
        f.type = channelType;
    return f;
}

BrowseFilter BrowseFilter::copyWith(const BrowseFilterChanges& changes) const
{
    BrowseFilter f = *this;
    if (changes.clearGenre)
        f.genre.reset();
    if (changes.sort)
        f.sort = *changes.sort;
    if (changes.clearProviderID)
        f.providerID.reset();
    else if (changes.providerID)
        f.providerID = changes.providerID;
    if (changes.clearCountry)
        f.country.reset();
    else if (changes.country)
        f.country = changes.country;
    return f;
}

BrowseFilter BrowseFilter::withGenre(std::optional<QString> genre) const
{
    BrowseFilter f = *this;
    f.genre = std::move(genre);
    return f;
}

std::vector<std::pair<QString, QString>> browseQuery(const BrowseFilter& filter, int page)
{
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                                    {QStringLiteral("limit"), QString::number(kBrowsePageSize)},
                                                    {QStringLiteral("sort"), filter.sort}};
    if (filter.type)
        query.emplace_back(QStringLiteral("type"), *filter.type);
    if (filter.genre)
        query.emplace_back(QStringLiteral("genre"), *filter.genre);
    if (filter.providerID)
        query.emplace_back(QStringLiteral("provider"), QString::number(*filter.providerID));
    if (filter.country)
        query.emplace_back(QStringLiteral("country"), *filter.country);
    return query;
}

BrowseResult browseResultFromReply(const QJsonValue& reply, int page, const QList<Channel>& previous)
{
    const QList<Channel> titles = replyList<Channel>(reply, QStringLiteral("channels"), "Channel");
    const qint64 total = JsonReader::of(reply, "BrowseReply").requiredInt("total");
    BrowseResult out;
    out.page = page;
    out.items = previous;
    out.items.append(titles);
    // A page without titles ends the paging whatever the total says, so the grid does not ask forever.
    out.hasMore = !titles.isEmpty() && out.items.size() < total;
    return out;
}

QString browseSortLabel(const QString& sort, const QString& languageCode)
{
    const AppLocalizations t = localizationsFor(languageCode);
    if (sort == QLatin1String("rating"))
        return t.browseSortRating();
    if (sort == QLatin1String("year"))
        return t.browseSortYear();
    if (sort == QLatin1String("recent"))
        return t.browseSortRecent();
    return t.browseSortName();
}

QStringList browseSortKeys()
{
    return {QStringLiteral("rating"), QStringLiteral("recent"), QStringLiteral("name"), QStringLiteral("year")};
}

BrowseFilter BrowseFilterNotifier::build()
{
    // Another profile starts from the default filter; the profile settling changes nothing.
    ref().watchRestarts(currentProfileProvider);
    return BrowseFilter::forType(m_channelType);
}

QCoro::Task<BrowseResult> BrowseNotifier::build()
{
    // Every change of the filter builds this entry anew.
    m_filter = ref().watch(browseFilterProvider(m_channelType));
    return fetchPage(ref(), m_filter, 1, {});
}

BrowseFilter currentBrowseFilter(Container& container, const QString& channelType)
{
    return container.read(browseFilterProvider(channelType));
}

void changeBrowseFilter(Container& container, const QString& channelType, const BrowseFilter& filter)
{
    if (!(currentBrowseFilter(container, channelType) == filter))
        container.notifier(browseFilterProvider(channelType)).setState(filter);
}

QCoro::Task<> BrowseNotifier::applyFilter(BrowseFilter filter)
{
    // This notifier goes with the rebuild the filter starts: only locals from here on.
    QPointer<Container> container(&ref().container());
    const QString channelType = m_channelType;
    if (filter == m_filter)
        ref().invalidateSelf();
    else
        changeBrowseFilter(*container, channelType, filter);
    co_await settled(container, channelType);
}

QCoro::Task<> BrowseNotifier::refresh()
{
    QPointer<Container> container(&ref().container());
    const QString channelType = m_channelType;
    ref().invalidateSelf();
    co_await settled(container, channelType);
}

QCoro::Task<BrowseResult> BrowseNotifier::fetchAfter(const BrowseResult& shown)
{
    return fetchPage(ref(), m_filter, shown.page + 1, shown.items);
}

const NotifierFamily<BrowseFilterNotifier, QString> browseFilterProvider(
    QStringLiteral("browseFilterProvider"), Tag::Account,
    [](Ref, QString channelType) { return std::make_unique<BrowseFilterNotifier>(std::move(channelType)); });

// Reloaded with the catalogue: the filter stays, the titles are read again.
const AsyncNotifierFamily<BrowseNotifier, QString> browseProvider(
    QStringLiteral("browseProvider"), Tag::Account | Tag::Catalogue,
    [](Ref, QString channelType) { return std::make_unique<BrowseNotifier>(std::move(channelType)); });

}  // namespace velto

/*
 * Backs a page of live channels that have an archive: category pills, the selected category's
 * channels and a programme sheet for one of them. componentComplete() finds the container and
 * starts listening; until then update() does nothing. Catalogue and feed callbacks go through
 * m_update, while a new choice runs update() at once. That method derives pills, selection,
 * statuses and rows afresh from the catalogue, the chosen id and the feed.
 */
#include "features/livetv/CatchupChannelsController.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/catchup/CatchupSheets.h"
#include "features/livetv/LiveCatalogueController.h"

#include <cmath>

namespace velto {

QList<Channel> archivedChannels(const QList<Channel>& channels)
{
    QList<Channel> out;
    for (const Channel& channel : channels)
        if (channel.tvArchive())
            out << channel;
    return out;
}

// A kept category still carries its channels without an archive, so update() filters again before
// showing them.
QList<CategoryWithChannels> catchupCategories(const QList<CategoryWithChannels>& categories)
{
    QList<CategoryWithChannels> kept;
    for (const CategoryWithChannels& category : categories)
        if (!archivedChannels(category.channels()).isEmpty())
            kept << category;
    return kept;
}

CatchupChannelsController::CatchupChannelsController(QObject* parent) : QObject(parent), m_channels(this) {}

void CatchupChannelsController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_catalogue = m_container->listen(liveCatalogueProvider, [this] { m_update.schedule(); });
    update();
}

void CatchupChannelsController::update()
{
    if (!m_container)
        return;
    const auto catalogue = m_container->read(liveCatalogueProvider);
    m_categories = catchupCategories(catalogue.valueOrNone().value_or(QList<CategoryWithChannels>()));
    // An error wins over a list kept from earlier: the pills still come from that list, but the
    // status is "error" and the feed is stopped below.
    if (catalogue.hasError())
        m_catalogueStatus = QStringLiteral("error");
    else if (!catalogue.hasValue())
        m_catalogueStatus = QStringLiteral("loading");
    else
        m_catalogueStatus = m_categories.isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");

    QVariantList pills;
    for (const CategoryWithChannels& category : m_categories)
        pills.append(QVariantMap{{QStringLiteral("id"), category.id()}, {QStringLiteral("name"), category.name()}});
    // Feed changes run this method too; comparing first spares the view a pill rebuild when only
    // channels changed.
    if (pills != m_pills) {
        m_pills = pills;
        emit pillsChanged();
    }

    // m_chosenId outlives a catalogue without that category: the first one is shown meanwhile, and
    // the choice applies again once its category returns.
    const CategoryWithChannels* selected = nullptr;
    for (const CategoryWithChannels& category : m_categories)
        if (m_chosenId && category.id() == *m_chosenId)
            selected = &category;
    if (!selected && !m_categories.isEmpty())
        selected = &m_categories.first();

    if (selected && m_catalogueStatus != QLatin1String("error")) {
        const CategoryPageKey key{selected->id(), kLiveChannelType};
        // Following again only for a different key keeps the feed's own callbacks from restarting
        // it.
        if (m_feed.key() != key)
            m_feed.follow(m_container, key, [this] { m_update.schedule(); });
        m_selectedId = selected->id();
        m_selectedName = selected->name();
        const auto status = m_feed.status();
        m_feedStatus = status == CategoryPageFeed::Status::Error ? QStringLiteral("error") : QStringLiteral("data");
        const CategoryPage page = m_feed.page();
        // Until the feed has its page, the channels that came with the catalogue fill the list,
        // with paging off.
        if (status == CategoryPageFeed::Status::Loading) {
            m_shown = archivedChannels(selected->channels());
            m_hasMore = false;
        } else {
            m_shown = archivedChannels(page.items);
            // Paging follows the unfiltered page: if 3 of 50 items have an archive, 3 rows show
            // and more can still be loaded.
            m_hasMore = status == CategoryPageFeed::Status::Data && page.hasMore;
        }
    } else {
        m_feed.stop();
        m_selectedId.clear();
        m_selectedName.clear();
        m_feedStatus = QStringLiteral("data");
        m_shown.clear();
        m_hasMore = false;
    }
    m_channels.setChannels(m_shown);
    emit changed();
}

void CatchupChannelsController::selectCategory(const QString& id)
{
    if (m_chosenId == id)
        return;
    m_chosenId = id;
    update();
}

void CatchupChannelsController::step(bool forward)
{
    QStringList ids;
    for (const CategoryWithChannels& category : m_categories)
        ids << category.id();
    // Steps from the category shown, so it also works before any choice was made.
    if (const auto target = adjacentChip(ids, m_selectedId, forward))
        selectCategory(*target);
}

void CatchupChannelsController::fling(qreal velocityX)
{
    // A leftward fling has a negative velocity and moves forward; one slower than kFlingSpeed is
    // ignored.
    if (std::abs(velocityX) >= kFlingSpeed)
        step(velocityX < 0);
}

void CatchupChannelsController::scrollEnded(qreal distanceToEnd)
{
    if (m_hasMore)
        m_feed.loadMoreNear(distanceToEnd);
}

void CatchupChannelsController::retryCatalogue()
{
    if (m_container)
        m_container->invalidate(liveCatalogueProvider);
}

void CatchupChannelsController::retryFeed()
{
    m_feed.reload();
}

void CatchupChannelsController::refresh()
{
    retryCatalogue();
    retryFeed();
}

void CatchupChannelsController::open(QQuickItem* context, int row)
{
    // The row counts within m_shown, the filtered list, and one sheet at a time is allowed.
    if (m_sheetOpen || !context || row < 0 || row >= m_shown.size())
        return;
    QObject* sheet = showCatchupProgramsSheet(context, m_shown.at(row));
    if (!sheet)
        return;
    // As it starts to close, so that the focus it gives back lands on an enabled channel; its
    // class is private to Qt, so only a string connection reaches the signal.
    connect(sheet, SIGNAL(aboutToHide()), this, SLOT(sheetClosing()));
    // Covers a sheet destroyed without announcing that it hides, which would otherwise leave
    // m_sheetOpen set and block open().
    connect(sheet, &QObject::destroyed, this, &CatchupChannelsController::sheetClosing);
    m_sheetOpen = true;
    emit sheetOpenChanged();
}

void CatchupChannelsController::sheetClosing()
{
    if (!m_sheetOpen)
        return;
    m_sheetOpen = false;
    emit sheetOpenChanged();
}

}  // namespace velto

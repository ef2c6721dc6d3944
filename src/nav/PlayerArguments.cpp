/*
 * Converts between a player navigation's argument map and the typed struct. parseRoute finds or
 * makes the ArgumentMap, read() checks its values, and the page receives both the checked values
 * and the map itself. toMap() goes the other way and leaves out defaults, which read() fills in
 * again. Map pointers in variants and QPointers own nothing, so an ArgumentStore has to travel
 * beside them: in the RouteTarget when a navigation is built, in the RouteArguments when a plain
 * map is parsed.
 */
#include "nav/PlayerArguments.h"

#include "nav/RouteExtra.h"
#include "nav/Routes.h"

#include <QDebug>

namespace velto {

namespace {

constexpr auto kStreamUrl = "streamUrl";
constexpr auto kTitle = "title";
constexpr auto kChannelId = "channelId";
constexpr auto kEpisodeId = "episodeId";
constexpr auto kEpisodeSeason = "episodeSeason";
constexpr auto kEpisodeNumber = "episodeNumber";
constexpr auto kExpectedDurationSeconds = "expectedDurationSeconds";
constexpr auto kIsLive = "isLive";
constexpr auto kPreviousEpisode = "previousEpisode";
constexpr auto kNextEpisode = "nextEpisode";
constexpr auto kSkipResumeRestore = "skipResumeRestore";
// The page's own map, which the player writes to.
constexpr auto kArguments = "arguments";

// Reads the values in the router's order; the first missing or mistyped one ends it.
class Reader {
public:
    // Keeps references to both, so the values and the error text must outlive the reader.
    Reader(const QVariantMap& values, QString& error) : m_values(values), m_error(error) {}

    bool text(const char* key, std::optional<QString>& out)
    {
        const QVariant x = extraEntry(m_values, key);
        if (x.isValid() && !isTextValue(x))
            return fail(QStringLiteral("\"%1\" is not a text"), key);
        out = x.isValid() ? std::optional<QString>(x.toString()) : std::nullopt;
        return true;
    }
    bool text(const char* key, QString& out)
    {
        std::optional<QString> x;
        if (!text(key, x))
            return false;
        out = x.value_or(QString());
        return true;
    }
    bool integer(const char* key, std::optional<qint64>& out)
    {
        const QVariant x = extraEntry(m_values, key);
        if (!x.isValid()) {
            out.reset();
            return true;
        }
        // A double from QML passes when it is whole: 3.0 gives 3, while 3.5 gives none and fails.
        out = wholeNumberValue(x);
        return out ? true : fail(QStringLiteral("\"%1\" is not an integer"), key);
    }
    bool boolean(const char* key, bool& out)
    {
        const QVariant x = extraEntry(m_values, key);
        if (x.isValid() && !isBoolValue(x))
            return fail(QStringLiteral("\"%1\" is not a boolean"), key);
        out = x.isValid() && x.toBool();
        return true;
    }
    bool linked(const char* key, QPointer<ArgumentMap>& out)
    {
        const QVariant x = extraEntry(m_values, key);
        // A nested plain map is not a link and fails here, which is why parseRoute first passes a
        // plain extra through createMap, where nested maps become linked ones.
        out = ArgumentMap::of(x);
        if (x.isValid() && !out)
            return fail(QStringLiteral("\"%1\" is not a map"), key);
        return true;
    }

private:
    bool fail(const QString& pattern, const char* key)
    {
        m_error = pattern.arg(QLatin1String(key));
        return false;
    }

    const QVariantMap& m_values;
    QString& m_error;
};

}  // namespace

std::optional<PlayerArguments> PlayerArguments::read(const QVariantMap& values, QString& error)
{
    const QVariant streamUrl = extraEntry(values, kStreamUrl);
    // The one required value. An absent entry is an invalid variant, which is no text either, so
    // this single test covers both cases.
    if (!isTextValue(streamUrl)) {
        error = QStringLiteral("\"%1\" is missing or not a text").arg(QLatin1String(kStreamUrl));
        return std::nullopt;
    }
    PlayerArguments a;
    a.streamUrl = streamUrl.toString();
    Reader r(values, error);
    // The chain stops at the first failure, so the order decides the error shown: with a bad title
    // and a bad isLive, the title is named.
    if (!r.text(kTitle, a.title) || !r.text(kChannelId, a.channelId) || !r.text(kEpisodeId, a.episodeId) ||
        !r.integer(kEpisodeSeason, a.episodeSeason) || !r.integer(kEpisodeNumber, a.episodeNumber) ||
        !r.integer(kExpectedDurationSeconds, a.expectedDurationSeconds) || !r.boolean(kIsLive, a.isLive) ||
        !r.linked(kPreviousEpisode, a.previousEpisode) || !r.linked(kNextEpisode, a.nextEpisode) ||
        !r.boolean(kSkipResumeRestore, a.skipResumeRestore))
        return std::nullopt;
    return a;
}

RouteArguments PlayerArguments::parseRoute(const RouteRequest& request)
{
    RouteArguments out;
    ArgumentMap* map = ArgumentMap::of(request.extra);
    std::shared_ptr<ArgumentStore> store;
    // A store is made just for a plain map. An extra that already is an ArgumentMap leaves
    // out.store empty, and RouteEntry then takes the map's own store.
    if (!map && request.extra.metaType() == QMetaType::fromType<QVariantMap>()) {
        store = ArgumentStore::create();
        map = store->createMap(request.extra.toMap());
    }
    if (!map) {
        out.error = QStringLiteral("the player needs its argument map");
        return out;
    }
    const auto arguments = read(map->values(), out.error);
    if (!arguments)
        return out;
    // Built from the struct, so keys that read() does not know are missing here; they can still be
    // reached through the map under "arguments".
    out.values = arguments->toMap();
    out.values.insert(QString::fromLatin1(kArguments), QVariant::fromValue(static_cast<QObject*>(map)));
    // The values hold bare pointers into this store. Were it not handed on, the new map and its
    // links would be destroyed on return.
    out.store = std::move(store);
    out.parsed = std::move(*arguments);
    return out;
}

PlayerArguments PlayerArguments::ofRoute(const RouteEntry& route)
{
    if (const auto* arguments = route.parsedAs<PlayerArguments>())
        return *arguments;
    qWarning().noquote() << "[Player] not a player page:" << route.location();
    return {};
}

void PlayerArguments::setSkipResumeRestore(ArgumentMap& map)
{
    // Writes to the map alone: a struct already read from it keeps its old flag, and the mark
    // counts the next time the map is parsed.
    map.set(QString::fromLatin1(kSkipResumeRestore), true);
}

void PlayerArguments::chain(const QList<ArgumentMap*>& maps)
{
    // For maps A, B, C: A gets next B, B gets previous A and next C, C gets previous B. The outer
    // ends are not written, so a link they already had stays. The pointers must not be null.
    for (qsizetype i = 0; i < maps.size(); ++i) {
        if (i > 0)
            maps[i]->set(QString::fromLatin1(kPreviousEpisode), QVariant::fromValue(static_cast<QObject*>(maps[i - 1])));
        if (i + 1 < maps.size())
            maps[i]->set(QString::fromLatin1(kNextEpisode), QVariant::fromValue(static_cast<QObject*>(maps[i + 1])));
    }
}

QVariantMap PlayerArguments::toMap() const
{
    QVariantMap values;
    const auto put = [&](const char* key, const QVariant& value) { values.insert(QString::fromLatin1(key), value); };
    // Written even when empty, because read() refuses a map without it.
    put(kStreamUrl, streamUrl);
    if (!title.isEmpty())
        put(kTitle, title);
    if (channelId)
        put(kChannelId, *channelId);
    if (episodeId)
        put(kEpisodeId, *episodeId);
    if (episodeSeason)
        put(kEpisodeSeason, *episodeSeason);
    if (episodeNumber)
        put(kEpisodeNumber, *episodeNumber);
    if (expectedDurationSeconds)
        put(kExpectedDurationSeconds, *expectedDurationSeconds);
    if (isLive)
        put(kIsLive, true);
    // A QPointer turns null when its map is destroyed, so a link to a map that is gone is left
    // out.
    if (previousEpisode)
        put(kPreviousEpisode, QVariant::fromValue(static_cast<QObject*>(previousEpisode.data())));
    if (nextEpisode)
        put(kNextEpisode, QVariant::fromValue(static_cast<QObject*>(nextEpisode.data())));
    if (skipResumeRestore)
        put(kSkipResumeRestore, true);
    return values;
}

QVariant PlayerArguments::toExtra(ArgumentStore& store) const
{
    // The extra is a bare pointer to a map the store owns; the caller must keep the store alive as
    // long as the extra is used.
    return QVariant::fromValue(static_cast<QObject*>(store.createMap(toMap())));
}

namespace routes {

RouteTarget player(const PlayerArguments& arguments)
{
    auto store = ArgumentStore::create();
    QVariant extra = arguments.toExtra(*store);
    // The store goes into the target with the extra; otherwise the map would die at the end of
    // this function.
    return {QString::fromLatin1(kPlayer), std::move(extra), std::move(store)};
}

RouteTarget player(ArgumentMap& arguments)
{
    // The map itself is passed, not a copy, so its links stay and later writes to it are seen by
    // whoever holds it.
    return {QString::fromLatin1(kPlayer), QVariant::fromValue(static_cast<QObject*>(&arguments)), arguments.store()};
}

}  // namespace routes

}  // namespace velto

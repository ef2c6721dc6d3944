/*
 * Collects a channel's display texts, picture and progress into one plain value, taking the
 * guide's titles as they are and the trimmed title and progress from the channel.
 */
#include "features/livetv/LiveChannelFacts.h"

#include "base/Clock.h"

namespace velto {

QString liveChannelImage(const Channel& channel)
{
    // A blank address counts as missing: with a logo of two spaces the cover is tried next. The
    // address chosen is returned untrimmed.
    for (const std::optional<QString>& url : {channel.logoUrl(), channel.coverUrl(), channel.tmdbPosterUrl()})
        if (url && !url->trimmed().isEmpty())
            return *url;
    return {};
}

LiveChannelFacts LiveChannelFacts::of(const Channel& channel, const QString& languageCode, qint64 nowMs)
{
    LiveChannelFacts facts;
    facts.title = channel.localizedTitle(languageCode);
    facts.imageUrl = liveChannelImage(channel);
    // Without a guide both titles stay none, and hasProgramme() and hasNext() are false.
    if (const auto& epg = channel.epg()) {
        if (epg->currentProgram())
            facts.programmeTitle = epg->currentProgram()->title();
        if (!epg->futurePrograms().isEmpty())
            facts.nextTitle = epg->futurePrograms().front().title();
    }
    facts.trimmedProgrammeTitle = channel.currentProgramTitle();
    facts.progress = channel.currentProgramProgress(nowMs);
    return facts;
}

LiveChannelFacts LiveChannelFacts::of(const Channel& channel, const QString& languageCode)
{
    return of(channel, languageCode, clock::now().toMSecsSinceEpoch());
}

}  // namespace velto

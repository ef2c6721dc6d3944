// What the live-TV player plays, for the whole application and not kept between runs: the
// channels it zaps through and where it starts. Whoever opens the player writes the whole state
// just before (navigateToLiveTv), the player reads it once when it opens and writes back the
// position after each switch.
#pragma once

#include "records/Channel.h"
#include "state/Container.h"

#include <QList>
#include <QMetaType>
#include <QVariantList>

namespace velto {

class LiveTvState {
    Q_GADGET
    Q_PROPERTY(QVariantList channels READ channelValues CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex CONSTANT)

public:
    LiveTvState() = default;
    // The list is kept as given (its copies share one body); the index is not checked.
    LiveTvState(QList<Channel> channels, int currentIndex) : m_channels(std::move(channels)), m_currentIndex(currentIndex) {}

    const QList<Channel>& channels() const { return m_channels; }
    int currentIndex() const { return m_currentIndex; }
    // The same channels at another position.
    LiveTvState copyWith(int currentIndex) const { return LiveTvState(m_channels, currentIndex); }

    QVariantList channelValues() const;

private:
    QList<Channel> m_channels;
    int m_currentIndex = 0;
};

class LiveTvNotifier : public Notifier<LiveTvState> {
    Q_OBJECT
public:
    LiveTvState build() override { return {}; }
    // Only the position changes; it is not checked against the list (the player clamps it).
    Q_INVOKABLE LiveTvState updateIndex(int index);
};

// Lives as long as the container; depends on nothing.
extern const NotifierProvider<LiveTvNotifier> liveTvStateProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::LiveTvState)

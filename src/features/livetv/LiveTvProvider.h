// The live-TV state of the whole application, not kept between runs. What the live-TV player
// plays: the channels it zaps through and where it starts; whoever opens the player writes the
// whole state just before (navigateToLiveTv), the player reads it once when it opens and writes
// back the position after each switch. And the category chosen on the Live tab, which the tab
// writes and watches.
#pragma once

#include "records/Channel.h"
#include "state/Container.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <optional>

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

// The id that stands for the profile's favourite live channels wherever a live category is chosen.
inline constexpr auto kLiveFavoritesId = "__live_favorites__";

class LiveBrowseState {
public:
    LiveBrowseState() = default;
    explicit LiveBrowseState(std::optional<QString> selectedCategoryId) : m_selectedCategoryId(std::move(selectedCategoryId)) {}

    // None until a category is chosen.
    const std::optional<QString>& selectedCategoryId() const { return m_selectedCategoryId; }
    // Another choice; none clears it.
    LiveBrowseState copyWith(std::optional<QString> selectedCategoryId) const { return LiveBrowseState(std::move(selectedCategoryId)); }
    friend bool operator==(const LiveBrowseState&, const LiveBrowseState&) = default;

private:
    std::optional<QString> m_selectedCategoryId;
};

class LiveBrowseNotifier : public Notifier<LiveBrowseState> {
    Q_OBJECT
public:
    LiveBrowseState build() override { return {}; }
    LiveBrowseState setCategory(std::optional<QString> categoryId);
};

// Lives as long as the container; depends on nothing.
extern const NotifierProvider<LiveBrowseNotifier> liveBrowseProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::LiveTvState)
Q_DECLARE_METATYPE(velto::LiveBrowseState)

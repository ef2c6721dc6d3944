// The category chosen on the Live tab, which the tab writes and watches (the whole
// application's, not kept between runs), and the id that stands for the live favourites. What
// the live-TV player plays is the entry's state (nav/LiveTvState.h).
#pragma once

#include "state/Container.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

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

Q_DECLARE_METATYPE(velto::LiveBrowseState)

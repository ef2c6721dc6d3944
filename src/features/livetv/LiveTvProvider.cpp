/*
 * Defines the provider of the Live tab's chosen category; setCategory with no value clears the
 * choice.
 */
#include "features/livetv/LiveTvProvider.h"

namespace velto {

const NotifierProvider<LiveBrowseNotifier> liveBrowseProvider(QStringLiteral("liveBrowseProvider"));

LiveBrowseState LiveBrowseNotifier::setCategory(std::optional<QString> categoryId)
{
    setState(state().copyWith(std::move(categoryId)));
    return state();
}

}  // namespace velto

// The sources of the profile in use, what the pages derive from them (names by id, whether
// several are active), per-source statistics and provider account states, and the source
// actions bound to the profile in use. The account's sources, which no profile scopes, are the
// profiles' (features/profiles/AccountSources.h).
#pragma once

#include "features/sources/SourceActions.h"
#include "records/Source.h"
#include "records/SourceStats.h"
#include "records/XtreamAccountInfo.h"
#include "state/Container.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace velto {

using SourceNameMap = QMap<QString, QString>;

template <>
struct VariantOf<SourceNameMap> {
    static QVariant convert(const SourceNameMap& map)
    {
        QVariantMap out;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
};

// GET "/profiles/{p}/sources": the profile's sources in reply order.
extern const FutureProvider<SourceList> sourcesProvider;
// The actions on the profile in use's sources.
extern const FutureProvider<SourceActions> sourceActionsProvider;
// Source names by id, from the profile's sources; empty until they are known or after a failed
// load, the previous ones while they reload.
extern const Provider<SourceNameMap> sourceNameMapProvider;
// More than one of the profile's sources is active; false until they are known.
extern const Provider<bool> hasMultipleSourcesProvider;
// GET "/profiles/{p}/sources/{id}/stats", through the response cache.
extern const FutureFamily<SourceStats, QString> sourceStatsProvider;
// The provider account of an Xtream source: its credentials from the backend, then the
// provider's login.
extern const FutureFamily<XtreamAccountInfo, QString> xtreamAccountInfoProvider;

// The sources of a reply's "sources" list (which must be present, each element an object).
SourceList sourcesOf(const QJsonValue& reply);
// What the two derived providers compute from the state of the profile's sources.
SourceNameMap sourceNameMap(const AsyncValue<SourceList>& sources);
bool hasMultipleActiveSources(const AsyncValue<SourceList>& sources);

}  // namespace velto

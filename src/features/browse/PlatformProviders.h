// The streaming platforms that carry titles of the profile's catalogue in a country, as the
// Movies and Series tabs offer them to filter the browse grid: one GET per content type and
// country, kept until the profile or the backend client changes.
#pragma once

#include "records/PlatformProvider.h"
#include "state/Container.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <tuple>

namespace velto {

using PlatformProviderList = QList<PlatformProvider>;

struct PlatformProvidersKey {
    // "movie" or "series".
    QString channelType;
    // "FR" or "US".
    QString country;
    friend bool operator==(const PlatformProvidersKey&, const PlatformProvidersKey&) = default;
    friend bool operator<(const PlatformProvidersKey& a, const PlatformProvidersKey& b)
    {
        return std::tie(a.channelType, a.country) < std::tie(b.channelType, b.country);
    }
};

// The platforms' country for a display language: "FR" for French ("fr"), "US" for any other.
QString platformCountryFor(const QString& languageCode);

// GET "/profiles/{p}/providers" (country, type) through the response cache: "providers", in reply
// order. A reply without that list, or with a platform that does not read, is the error.
extern const FutureFamily<PlatformProviderList, PlatformProvidersKey> platformProvidersProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::PlatformProvidersKey)

// What tests need to know of the stand-in provider's default catalogue (StandinProvider's
// Options) without starting it: the stream ids it serves. For tests that link
// velto_provider_catalogue.
#pragma once

#include "Catalogue.h"

namespace velto::test {

// The stream id of the default catalogue's live channel at `index`.
inline int defaultLiveStreamId(int index = 0)
{
    standin::CatalogueOptions o;
    o.seed = 1;
    o.movies = 12;
    o.series = 4;
    o.live = 8;
    return standin::Catalogue(o).streamId(standin::Catalogue::Kind::Live, index);
}

}  // namespace velto::test

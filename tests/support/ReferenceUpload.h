// The straightforward way to build the Xtream upload, against which the fast pipeline is checked
// and measured: every list parsed into an order-preserving object model (nlohmann's
// ordered_json), grouped, written out, and gzip-compressed in one stream on one thread.
#pragma once

#include "features/sync/UploadPipeline.h"

#include <QByteArray>
#include <string>
#include <string_view>

namespace velto::test {

// The upload document as text (not compressed).
std::string referenceDocument(const XtreamListBodies& lists);
// gzip of the bytes in one stream: level 6, 15-bit window, memory level 8, default strategy.
QByteArray gzipSingle(std::string_view bytes);
// The inflated bytes of one gzip member; throws std::runtime_error when they are not gzip.
QByteArray gunzip(const QByteArray& compressed);

}  // namespace velto::test

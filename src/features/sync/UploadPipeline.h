// The Xtream upload from the six list replies to the compressed bytes, off the UI thread and on
// every core.
//
// Each list is parsed once (simdjson's structural index, walked once and read in pieces side by
// side): of every item only its raw bytes and its "category_id" are kept, and the grouped
// document is written by copying those bytes, so the provider's items reach the backend exactly
// as they were received. The document is compressed in blocks side by
// side, each block primed with the 32 KiB before it, into one gzip member (level 6, 15-bit
// window, memory level 8, default strategy) with one CRC.
//
// The parts it composes are under upload/: the UTF-8 repair (declared with it here, as the
// reference upload uses it too), the structural index, the token walk, the reading of the lists in
// pieces, the threads, the document's segments, the blocks' compression and the gzip member.
#pragma once

#include "features/sync/upload/Utf8Repair.h"

#include <QByteArray>
#include <QString>

namespace velto {

// The six list replies of one provider as they arrived, and what its login said.
struct XtreamListBodies {
    QByteArray vodCategories;
    QByteArray vodStreams;
    QByteArray seriesCategories;
    QByteArray seriesList;
    QByteArray liveCategories;
    QByteArray liveStreams;
    bool supportsHls = false;
};

struct UploadPipelineOptions {
    // Worker threads, the calling thread included; 0: one per core.
    int threads = 0;
    // Bytes of the document per compressed block.
    qsizetype blockSize = qsizetype(1) << 20;
    // Bytes of a list per structural-index window: the index (up to 4 bytes per byte of text)
    // stays small and warm, where an index of a whole 50 MB list would be fresh memory.
    qsizetype indexWindow = 64 * 1024;
    // Bytes of a stream list per piece read by one thread: one walk over the index cuts the list
    // between items, and the pieces are checked and grouped side by side.
    qsizetype pieceSize = 512 * 1024;
};

// The gzip upload document: "vod_categories", "vod_streams", "series_categories", "series_list",
// "live_categories", "live_streams" (the stream lists grouped by category, members in the order of
// first appearance, items in the provider's order, items without a category left out) and
// "supports_hls". Category lists go in as received (an empty list when a reply is not a JSON
// list). A stream list that is not JSON, or that holds an item that is not an object, throws a
// FormatError: the first such list in the document's order, in the same words whatever the
// options. Ill-formed UTF-8 sequences become U+FFFD; every other byte passes unchanged.
QByteArray buildXtreamUpload(XtreamListBodies lists, UploadPipelineOptions options = {});

}  // namespace velto

// The download manifest, the text kept in the "downloads_manifest" preference between runs: a
// JSON list of the completed downloads, one DownloadItem object each, with only the server of
// each stream address (the path and query of a provider's stream carry the account's
// credentials, and a completed download plays from its file).
#pragma once

#include "records/DownloadItem.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace velto {

// Every item of the manifest in its order. Throws FormatError when the text is not a JSON list
// or an item is not a valid download (one bad item fails the whole manifest).
std::vector<DownloadItem> readDownloadManifest(const QString& text);

// The manifest of the completed ones among the items, in their order.
QByteArray writeDownloadManifest(const std::vector<DownloadItem>& items);

// "scheme://host[:port]" of an address; empty when it has no host.
QString originOf(const QString& streamUrl);

}  // namespace velto

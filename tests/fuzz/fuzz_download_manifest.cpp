// The download manifest as the preference store gives it back, of any text: it reads as its items
// or fails as a whole, and what is written of what was read reads back as the same manifest.

#include "FuzzSupport.h"

#include "base/JsonReader.h"
#include "features/downloads/DownloadManifest.h"

using namespace velto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<DownloadItem> items;
    try {
        items = readDownloadManifest(QString::fromUtf8(fuzz::bytesOf(data, size)));
    } catch (const FormatError&) {
        return 0;
    }
    for (const DownloadItem& item : items)
        fuzz::readGadget(item);
    const QByteArray written = writeDownloadManifest(items);
    std::vector<DownloadItem> again;
    try {
        again = readDownloadManifest(QString::fromUtf8(written));
    } catch (const FormatError&) {
        VELTO_FUZZ_CHECK(!"a written manifest reads back");
    }
    qsizetype completed = 0;
    for (const DownloadItem& item : items)
        completed += item.status() == DownloadStatus::Completed;
    VELTO_FUZZ_CHECK(qsizetype(again.size()) == completed);
    VELTO_FUZZ_CHECK(writeDownloadManifest(again) == written);
    return 0;
}

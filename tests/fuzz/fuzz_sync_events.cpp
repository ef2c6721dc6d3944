// The event stream of a synchronisation reply, cut into chunks anywhere: the first bytes choose
// the cuts, the rest is the stream. Read as items (the synchronisation) and as named blocks (the
// onboarding's first synchronisation), the chunks give what the whole stream gives (the same
// blocks, items and failure), and every item's getters work.

#include "FuzzSupport.h"

#include "base/JsonReader.h"
#include "features/sync/SyncEventReader.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <random>
#include <vector>

using namespace velto;

namespace {

// What a reading gave: its blocks or items in order, then the error that ended it.
struct Reading {
    std::vector<SyncEvent> events;
    std::vector<SyncProgress> items;
    std::optional<QString> error;
};

std::vector<QByteArray> chunksOf(const QByteArray& stream, uint32_t seed)
{
    std::vector<QByteArray> chunks;
    std::minstd_rand cuts(seed);
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype length = qsizetype(cuts() % 17) + 1;
        chunks.push_back(stream.mid(at, length));
        at += length;
    }
    return chunks;
}

Reading readEvents(const std::vector<QByteArray>& chunks)
{
    Reading reading;
    SyncEventReader reader;
    try {
        for (const QByteArray& chunk : chunks) {
            reader.feed(chunk);
            while (auto event = reader.nextEvent())
                reading.events.push_back(std::move(*event));
        }
    } catch (const FormatError& e) {
        reading.error = e.message();
    }
    return reading;
}

Reading readItems(const std::vector<QByteArray>& chunks)
{
    Reading reading;
    SyncEventReader reader;
    try {
        for (const QByteArray& chunk : chunks) {
            reader.feed(chunk);
            while (auto item = reader.next()) {
                fuzz::readGadget(*item);
                if (item->result())
                    fuzz::readGadget(*item->result());
                reading.items.push_back(std::move(*item));
            }
        }
    } catch (const FormatError& e) {
        reading.error = e.message();
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const uint32_t seed = input.ConsumeIntegral<uint32_t>();
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    const QByteArray stream = fuzz::bytesOf(rest.data(), rest.size());
    const std::vector<QByteArray> whole{stream};
    const std::vector<QByteArray> chunks = chunksOf(stream, seed);

    const Reading events = readEvents(whole);
    const Reading chunkedEvents = readEvents(chunks);
    VELTO_FUZZ_CHECK(events.events == chunkedEvents.events && events.error == chunkedEvents.error);

    const Reading items = readItems(whole);
    const Reading chunkedItems = readItems(chunks);
    VELTO_FUZZ_CHECK(items.items == chunkedItems.items && items.error == chunkedItems.error);
    return 0;
}

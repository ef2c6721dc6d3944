// The Xtream upload from six list replies of any content: the first byte says whether the login
// offered HLS, then the six bodies follow in the upload's order (categories and streams of films,
// series and live channels), each ended by the byte 0x1D. The upload is one gzip member of a
// document that starts and ends as it should, whatever the threads, blocks, index windows and
// pieces it is made in (the same bytes for the same blocks), or the same FormatError text; and
// where the object-model upload reads the same lists, it means the same document.

#include "FuzzSupport.h"

#include "base/JsonReader.h"
#include "features/sync/UploadPipeline.h"
#include "support/ReferenceUpload.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

using namespace velto;

namespace {

constexpr char kEnd = 0x1D;

struct Outcome {
    QByteArray upload;
    std::optional<QString> error;
};

Outcome build(const XtreamListBodies& lists, UploadPipelineOptions options)
{
    try {
        return {buildXtreamUpload(lists, options), std::nullopt};
    } catch (const FormatError& e) {
        return {QByteArray(), e.message()};
    }
}

std::optional<nlohmann::ordered_json> parsed(const std::string& text)
{
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

bool plainIds(const nlohmann::ordered_json& document)
{
    for (const char* list : {"vod_streams", "series_list", "live_streams"})
        for (const auto& group : document[list])
            for (const auto& item : group)
                if (const auto id = item.find("category_id"); id != item.end() && id->is_structured())
                    return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = fuzz::bytesOf(data + 1, size - 1);
    QByteArray* bodies[6];
    XtreamListBodies lists;
    bodies[0] = &lists.vodCategories;
    bodies[1] = &lists.vodStreams;
    bodies[2] = &lists.seriesCategories;
    bodies[3] = &lists.seriesList;
    bodies[4] = &lists.liveCategories;
    bodies[5] = &lists.liveStreams;
    qsizetype at = 0;
    for (QByteArray* body : bodies) {
        if (at >= input.size())
            break;
        qsizetype end = input.indexOf(kEnd, at);
        if (end < 0)
            end = input.size();
        *body = input.mid(at, end - at);
        at = end + 1;
    }
    lists.supportsHls = (data[0] & 1) != 0;

    // One thread reading each list whole, and three cutting it after every item, on small index
    // windows: the same bytes. Other blocks on other pieces: the same document. (Small blocks and
    // few threads: each thread and each block's room cost a sanitized run more than the lists.)
    const Outcome whole = build(lists, UploadPipelineOptions{1, 1024, 4096, qsizetype(1) << 30});
    const Outcome cut = build(lists, UploadPipelineOptions{3, 1024, 256, 1});
    const Outcome other = build(lists, UploadPipelineOptions{1, 3000, 1000, 97});
    VELTO_FUZZ_CHECK(whole.error == cut.error && whole.error == other.error);
    if (whole.error)
        return 0;
    VELTO_FUZZ_CHECK(whole.upload == cut.upload);

    QByteArray document;
    try {
        document = test::gunzip(whole.upload);
    } catch (const std::runtime_error&) {
        VELTO_FUZZ_CHECK(!"the upload is one whole gzip member");
    }
    VELTO_FUZZ_CHECK(document == test::gunzip(other.upload));
    VELTO_FUZZ_CHECK(isValidUtf8(document));
    VELTO_FUZZ_CHECK(document.startsWith("{\"vod_categories\":"));
    VELTO_FUZZ_CHECK(document.endsWith(lists.supportsHls ? ",\"supports_hls\":true}" : ",\"supports_hls\":false}"));

    // The object model reads numbers it cannot hold (1e400) as faults, and names a group of a
    // list or object id by its compact text where the upload keeps the provider's: only where
    // it reads the upload, and every id is a text, a number, a boolean or missing, can the two
    // be compared.
    const auto ours = parsed(document.toStdString());
    if (!ours || !plainIds(*ours))
        return 0;
    std::string reference;
    try {
        reference = test::referenceDocument(lists);
    } catch (const std::runtime_error&) {
        VELTO_FUZZ_CHECK(!"the object model reads the stream lists that the upload read");
    }
    const auto theirs = parsed(reference);
    VELTO_FUZZ_CHECK(theirs && *ours == *theirs);
    return 0;
}

// Writes the seeds of the fuzz targets that read a provider's replies, from the stand-in
// provider's catalogue generator: small catalogues (one with malformed items) as upload inputs,
// the programme tables of live channels as listings, and replay addresses of both forms.
// Run by hand when the inputs' form changes: velto_fuzz_seeds tests/fuzz/corpus

#include "Catalogue.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using velto::standin::Catalogue;
using velto::standin::CatalogueOptions;
using velto::standin::canonicalJson;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

void write(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The upload target's input: the HLS flag, then the six bodies each ended by 0x1D.
std::string uploadInput(const Catalogue& c, bool hls)
{
    std::string out(1, hls ? '\1' : '\0');
    for (const Catalogue::Kind kind : {Catalogue::Kind::Movie, Catalogue::Kind::Series, Catalogue::Kind::Live}) {
        out += canonicalJson(c.categories(kind)) + '\x1D';
        out += c.listJson(kind) + '\x1D';
    }
    return out;
}

// Eight bytes of a number read from the end of an input (FuzzedDataProvider's order).
std::string trailing(std::uint64_t value)
{
    std::string out;
    for (int i = 0; i < 8; ++i)
        out.insert(out.begin(), char(value >> (8 * i)));
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];

    CatalogueOptions small;
    small.seed = 3;
    small.movies = 6;
    small.series = 3;
    small.live = 4;
    write(corpus / "fuzz_xtream_upload" / "catalogue", uploadInput(Catalogue(small), true));
    small.seed = 4;
    small.malformedEvery = 3;
    write(corpus / "fuzz_xtream_upload" / "malformed_items", uploadInput(Catalogue(small), false));

    CatalogueOptions tv;
    tv.live = 6;
    const Catalogue live(tv);
    for (int index = 0; index < live.size(Catalogue::Kind::Live); ++index) {
        if (!live.hasArchive(index))
            continue;
        const int stream = live.streamId(Catalogue::Kind::Live, index);
        // The programmes around now: the walk reads the newest past ones.
        const auto table = live.simpleDataTable(stream, kNow)["epg_listings"];
        velto::standin::Json around = velto::standin::Json::array();
        for (const auto& listing : table)
            if (std::stoll(listing["start_timestamp"].get<std::string>()) > kNow - 4 * 3600 &&
                std::stoll(listing["start_timestamp"].get<std::string>()) < kNow + 2 * 3600)
                around.push_back(listing);
        const std::string listings = canonicalJson(around);
        // A probe's reply (type, first bytes), the listings, then the status and the time.
        write(corpus / "fuzz_catchup_probe" / ("listings_" + std::to_string(stream)),
              "video/mp2t\\.G\\." + listings + trailing(0) + trailing(206));
        const std::string start = std::to_string(kNow - 3600);
        write(corpus / "fuzz_xtream_replay" / ("path_" + std::to_string(stream)),
              "http://provider.example:8080/timeshift/user/pass/60/" + start + "/" + std::to_string(stream) + ".ts" +
                  trailing(90 * 60'000) + trailing(25 * 60'000) + trailing(1800));
        write(corpus / "fuzz_xtream_replay" / ("script_" + std::to_string(stream)),
              "http://provider.example:8080/streaming/timeshift.php?username=user&password=p%26ss&stream=" + std::to_string(stream) +
                  "&start=2023-11-14:21-13-20&duration=60#t" + trailing(60 * 60'000) + trailing(59 * 60'000 + 999) + trailing(61));
    }
    return 0;
}

// velto-demo-media: lays out the media of a stand-in provider's catalogue for the media server,
// so that every film, episode and live channel of the local demo really plays. Each stream
// address "<media base>/<kind>/<id>.<ext>" becomes a link to one of two real clips; live
// channels also get a one-segment HLS playlist.
//
//   velto-demo-media --out DIR --vod FILE --live FILE [--seed S] [--movies N] [--series N] [--live-channels N]
//
// The catalogue options must be those the provider runs with. The clips are copied into
// DIR/clips, so the links stay inside the folder the media server serves.
#include "Catalogue.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using velto::standin::Catalogue;
using velto::standin::CatalogueOptions;
using Kind = Catalogue::Kind;

namespace {

void link(const fs::path& dir, const std::string& name, const fs::path& target)
{
    fs::create_directories(dir);
    const fs::path at = dir / name;
    std::error_code ec;
    fs::remove(at, ec);
    fs::create_symlink(fs::relative(target, dir), at);
}

}  // namespace

int main(int argc, char** argv)
{
    CatalogueOptions options;
    fs::path out;
    fs::path vod;
    fs::path live;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const std::string v = argv[i + 1];
        if (a == "--out") out = v;
        else if (a == "--vod") vod = v;
        else if (a == "--live") live = v;
        else if (a == "--seed") options.seed = std::stoull(v);
        else if (a == "--movies") options.movies = std::stoi(v);
        else if (a == "--series") options.series = std::stoi(v);
        else if (a == "--live-channels") options.live = std::stoi(v);
        else {
            std::cerr << "velto-demo-media: unknown option " << a << "\n";
            return 2;
        }
    }
    if (out.empty() || vod.empty() || live.empty() || argc % 2 == 0) {
        std::cerr << "usage: velto-demo-media --out DIR --vod FILE --live FILE [--seed S] [--movies N] [--series N] [--live-channels N]\n";
        return 2;
    }
    try {
        fs::create_directories(out / "clips");
        const fs::path vodClip = out / "clips" / ("vod" + vod.extension().string());
        const fs::path liveClip = out / "clips" / "live.ts";
        fs::copy_file(vod, vodClip, fs::copy_options::overwrite_existing);
        fs::copy_file(live, liveClip, fs::copy_options::overwrite_existing);

        const Catalogue catalogue(options);
        int links = 0;
        for (int i = 0; i < catalogue.size(Kind::Movie); ++i) {
            if (!catalogue.item(Kind::Movie, i).is_object())
                continue;
            link(out / "movie", std::to_string(catalogue.streamId(Kind::Movie, i)) + "." + catalogue.movieExtension(i), vodClip);
            ++links;
        }
        for (int i = 0; i < catalogue.size(Kind::Series); ++i) {
            const auto info = catalogue.seriesInfo(catalogue.streamId(Kind::Series, i));
            if (!info)
                continue;
            for (const auto& [season, episodes] : (*info)["episodes"].items()) {
                for (const auto& e : episodes) {
                    link(out / "series", e["id"].get<std::string>() + "." + e["container_extension"].get<std::string>(), vodClip);
                    ++links;
                }
            }
        }
        for (int i = 0; i < catalogue.size(Kind::Live); ++i) {
            if (!catalogue.item(Kind::Live, i).is_object())
                continue;
            const std::string id = std::to_string(catalogue.streamId(Kind::Live, i));
            link(out / "live", id + ".ts", liveClip);
            std::ofstream(out / "live" / (id + ".m3u8")) << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:60\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                                           "#EXTINF:60.0,\n../clips/live.ts\n#EXT-X-ENDLIST\n";
            if (catalogue.hasArchive(i))
                link(out / "timeshift", id + ".ts", liveClip);
            ++links;
        }
        std::cout << "velto-demo-media: " << links << " streams in " << out.string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "velto-demo-media: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// velto-demo-media: lays out the media of a stand-in provider's catalogue for the media server,
// so that every film, episode and live channel of the local demo really plays. Each stream
// address "<media base>/<kind>/<id>.<ext>" becomes a link to one of two real clips; live
// channels also get a one-segment HLS playlist and the logo the provider names,
// "<media base>/images/live/<id>.png" (a scene with the channel's name, as the posters are drawn).
//
//   velto-demo-media --out DIR --vod FILE --live FILE [--seed S] [--movies N] [--series N] [--live-channels N]
//
// The catalogue options must be those the provider runs with. The clips are copied into
// DIR/clips, so the links stay inside the folder the media server serves. What was laid out is
// written in DIR/layout.stamp; a run for the same catalogue and clips leaves the folder as it is,
// any other lays it out anew.
#include "Catalogue.h"
#include "TmdbPictures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using velto::standin::Catalogue;
using velto::standin::CatalogueOptions;
using Kind = Catalogue::Kind;

namespace {

// Moves on whenever what is laid out changes, so that older folders are laid out again.
constexpr int kLayoutVersion = 2;
constexpr int kLogoWidth = 256;
// The folders a layout makes, cleared before another.
const char* const kLaidOut[] = {"clips", "movie", "series", "live", "timeshift", "images"};

const char* const kUsage =
    "usage: velto-demo-media --out DIR --vod FILE --live FILE [--seed S] [--movies N] [--series N] [--live-channels N]\n"
    "  --out DIR           the folder the media server serves\n"
    "  --vod FILE          the clip every film and episode plays\n"
    "  --live FILE         the transport stream every live channel plays\n"
    "  --seed, --movies, --series, --live-channels   the provider's catalogue options\n";

// What a layout is made of: its version, the catalogue and the clips as they are now.
std::string stampOf(const CatalogueOptions& options, const fs::path& vod, const fs::path& live)
{
    std::ostringstream out;
    out << "layout " << kLayoutVersion << "\nlogo width " << kLogoWidth << "\nseed " << options.seed << "\nmovies " << options.movies
        << "\nseries " << options.series << "\nlive " << options.live << "\n";
    for (const fs::path& clip : {vod, live})
        out << "clip " << fs::absolute(clip).string() << " " << fs::file_size(clip) << " "
            << fs::last_write_time(clip).time_since_epoch().count() << "\n";
    return out.str();
}

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return in ? out.str() : std::string();
}

void writeFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) {
            std::cerr << "velto-demo-media: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string v = argv[++i];
        try {
            if (a == "--out") out = v;
            else if (a == "--vod") vod = v;
            else if (a == "--live") live = v;
            else if (a == "--seed") options.seed = std::stoull(v);
            else if (a == "--movies") options.movies = std::stoi(v);
            else if (a == "--series") options.series = std::stoi(v);
            else if (a == "--live-channels") options.live = std::stoi(v);
            else {
                std::cerr << "velto-demo-media: unknown option " << a << "\n" << kUsage;
                return 2;
            }
        } catch (const std::exception&) {
            std::cerr << "velto-demo-media: " << a << " takes a number, not " << v << "\n";
            return 2;
        }
    }
    if (out.empty() || vod.empty() || live.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        const std::string stamp = stampOf(options, vod, live);
        const fs::path stampFile = out / "layout.stamp";
        if (readFile(stampFile) == stamp) {
            std::cout << "velto-demo-media: laid out already in " << out.string() << "\n";
            return 0;
        }
        // Another catalogue, other clips or an older layout: nothing of it stays.
        fs::remove(stampFile);
        for (const char* folder : kLaidOut)
            fs::remove_all(out / folder);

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
        fs::create_directories(out / "images" / "live");
        int logos = 0;
        for (int i = 0; i < catalogue.size(Kind::Live); ++i) {
            const auto item = catalogue.item(Kind::Live, i);
            if (!item.is_object())
                continue;
            const std::string id = std::to_string(catalogue.streamId(Kind::Live, i));
            link(out / "live", id + ".ts", liveClip);
            writeFile(out / "live" / (id + ".m3u8"),
                      "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:60\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:60.0,\n../clips/live.ts\n#EXT-X-ENDLIST\n");
            if (catalogue.hasArchive(i))
                link(out / "timeshift", id + ".ts", liveClip);
            ++links;
            if (item.contains("name") && item["name"].is_string()) {
                writeFile(out / "images" / "live" / (id + ".png"), images::channelLogoPng("live:" + id, item["name"].get<std::string>(), kLogoWidth));
                ++logos;
            }
        }
        // Written last: a layout cut short is laid out again.
        writeFile(stampFile, stamp);
        std::cout << "velto-demo-media: " << links << " streams and " << logos << " logos in " << out.string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "velto-demo-media: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// The work a user waits for when a large Xtream source synchronises: from the six list replies to
// the compressed upload. On a generated catalogue (the stand-in provider's generator; 150,000
// films, 30,000 series and 50,000 live channels by default) it times, with CPU time and peak
// memory:
//   (a) our pipeline (one parse per list, grouping by copying bytes, gzip in parallel blocks);
//   (b) the straightforward pipeline (an order-preserving object model, group, serialise,
//       single-threaded gzip);
//   (c) single-threaded gzip of the final document alone;
// checks that (a) and (b) give the same document, and prints the ratios a/b and a/c.
// Peak memory is the process's high-water mark during a step (its input bodies included) above
// the memory in use before the step's input was made.
//
//   bench_sync_pipeline [--threads N (0: every core)] [--movies N] [--series N] [--live N]
//                       [--seed N] [--block-kib N] [--ill-formed] [--only-ours]
#include "Catalogue.h"
#include "features/sync/UploadPipeline.h"
#include "support/ReferenceUpload.h"

#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace velto;
using standin::Catalogue;

namespace {

struct Measure {
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
};

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// VmRSS or VmHWM of this process, in KiB.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n + 1));
    return 0;
}

void settleHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Resets the high-water mark to the current resident size.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs prepare (not timed, its memory counted), then step (timed).
Measure measure(const std::function<void()>& prepare, const std::function<void()>& step)
{
    settleHeap();
    const long before = statusKiB("VmRSS:");
    resetPeak();
    prepare();
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    step();
    Measure m;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    m.cpu = cpuSeconds() - cpu0;
    m.peakMiB = double(statusKiB("VmHWM:") - before) / 1024.0;
    return m;
}

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray deepCopy(const QByteArray& b)
{
    return QByteArray(b.constData(), b.size());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int threads = 0;
    standin::CatalogueOptions options;
    options.movies = 150'000;
    options.series = 30'000;
    options.live = 50'000;
    qsizetype blockSize = UploadPipelineOptions{}.blockSize;
    bool illFormed = false;
    bool onlyOurs = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i].toLongLong() : 0; };
        if (a == QLatin1String("--threads"))
            threads = int(next());
        else if (a == QLatin1String("--movies"))
            options.movies = int(next());
        else if (a == QLatin1String("--series"))
            options.series = int(next());
        else if (a == QLatin1String("--live"))
            options.live = int(next());
        else if (a == QLatin1String("--seed"))
            options.seed = quint64(next());
        else if (a == QLatin1String("--block-kib"))
            blockSize = qsizetype(next()) * 1024;
        else if (a == QLatin1String("--ill-formed"))
            illFormed = true;
        else if (a == QLatin1String("--only-ours"))
            onlyOurs = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    const int cores = int(std::thread::hardware_concurrency());

    std::printf("generating %d films, %d series, %d live channels...\n", options.movies, options.series, options.live);
    const Catalogue catalogue(options);
    XtreamListBodies bodies;
    bodies.vodCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Movie)));
    bodies.vodStreams = bytes(catalogue.listJson(Catalogue::Kind::Movie));
    bodies.seriesCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Series)));
    bodies.seriesList = bytes(catalogue.listJson(Catalogue::Kind::Series));
    bodies.liveCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Live)));
    bodies.liveStreams = bytes(catalogue.listJson(Catalogue::Kind::Live));
    bodies.supportsHls = true;
    if (illFormed) {
        // One film whose name carries ill-formed UTF-8: that list takes the repair path.
        const qsizetype at = bodies.vodStreams.indexOf("\"name\":\"") + 8;
        bodies.vodStreams.insert(at, "\xE2\x82X\xFF");
    }
    const double inputMiB = double(bodies.vodCategories.size() + bodies.vodStreams.size() + bodies.seriesCategories.size() +
                                   bodies.seriesList.size() + bodies.liveCategories.size() + bodies.liveStreams.size()) /
                            (1024.0 * 1024.0);
    std::printf("six bodies: %.1f MiB (films %.1f, series %.1f, live %.1f); %d cores, pipeline threads %s\n", inputMiB,
                double(bodies.vodStreams.size()) / 1048576.0, double(bodies.seriesList.size()) / 1048576.0,
                double(bodies.liveStreams.size()) / 1048576.0, cores, threads > 0 ? qPrintable(QString::number(threads)) : "all");

    // (a)
    XtreamListBodies input;
    QByteArray ours;
    const Measure a = measure(
        [&] {
            input.vodCategories = deepCopy(bodies.vodCategories);
            input.vodStreams = deepCopy(bodies.vodStreams);
            input.seriesCategories = deepCopy(bodies.seriesCategories);
            input.seriesList = deepCopy(bodies.seriesList);
            input.liveCategories = deepCopy(bodies.liveCategories);
            input.liveStreams = deepCopy(bodies.liveStreams);
            input.supportsHls = bodies.supportsHls;
        },
        [&] { ours = buildXtreamUpload(std::move(input), UploadPipelineOptions{threads, blockSize}); });

    if (onlyOurs) {
        std::printf("(a) our pipeline: %.3f s wall, %.3f s cpu, %.1f MiB peak, %.2f MiB gzip\n", a.wall, a.cpu, a.peakMiB,
                    double(ours.size()) / 1048576.0);
        return 0;
    }

    // (b)
    std::string document;
    QByteArray straightforward;
    const Measure b = measure([] {}, [&] {
        document = test::referenceDocument(bodies);
        straightforward = test::gzipSingle(document);
    });

    // (c)
    QByteArray single;
    const Measure c = measure([] {}, [&] { single = test::gzipSingle(document); });

    const QByteArray inflated = test::gunzip(ours);
    const bool identical = inflated.size() == qsizetype(document.size()) &&
                           std::memcmp(inflated.constData(), document.data(), document.size()) == 0;

    std::printf("document: %.1f MiB; (a) and (b) give %s documents\n", double(document.size()) / 1048576.0,
                identical ? "the same" : "DIFFERENT");
    std::printf("%-34s %9s %9s %10s %11s\n", "", "wall s", "cpu s", "peak MiB", "gzip MiB");
    std::printf("%-34s %9.3f %9.3f %10.1f %11.2f\n", "(a) our pipeline", a.wall, a.cpu, a.peakMiB, double(ours.size()) / 1048576.0);
    std::printf("%-34s %9.3f %9.3f %10.1f %11.2f\n", "(b) object model, one thread", b.wall, b.cpu, b.peakMiB,
                double(straightforward.size()) / 1048576.0);
    std::printf("%-34s %9.3f %9.3f %10.1f %11.2f\n", "(c) gzip of the document alone", c.wall, c.cpu, c.peakMiB,
                double(single.size()) / 1048576.0);
    std::printf("a/b = %.3f   a/c = %.3f   peak(a) / bodies = %.2f\n", a.wall / b.wall, a.wall / c.wall, a.peakMiB / inputMiB);
    return identical ? 0 : 1;
}

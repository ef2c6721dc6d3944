// How much later a replay of a past programme starts with the deeper probing it is opened with
// (50,000,000 bytes of probe, 50 s of analysis) than with the on-demand preset alone.
//
// The media server sends MPEG-TS recordings at a provider-like rate; each run opens one in a
// fresh player with its video view and measures the time from open() to the first position
// beyond zero. Two recordings: a plain one (video and audio), and one whose second audio track
// sends its first packet 20 s into the recording, as recordings of channels with an idle side
// track do.
//
//   bench_replay_start [runs=5] [rate bytes/s=1000000]     (under an X server)
#include "features/player/engine/UnifiedPlayer.h"
#include "features/player/PlayerConfig.h"
#include "support/MediaServer.h"
#include "support/PlayerWindow.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>

using namespace velto;
using namespace std::chrono_literals;

namespace {

bool run(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

bool makeRecordings(const QString& dir)
{
    const QString part = dir + QStringLiteral("/part.mkv");
    // Two seconds encoded once, repeated to a minute by stream copy.
    return run({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=2", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                "-pix_fmt", "yuv420p", "-b:v", "2M", "-c:a", "aac", "-ac", "2", part}) &&
           run({"-stream_loop", "29", "-i", part, "-map", "0:v", "-map", "0:a", "-c", "copy", "-f", "mpegts",
                dir + QStringLiteral("/plain.ts")}) &&
           run({"-stream_loop", "29", "-i", part, "-itsoffset", "20", "-stream_loop", "19", "-i", part, "-map", "0:v", "-map",
                "0:a", "-map", "1:a", "-c", "copy", "-f", "mpegts", dir + QStringLiteral("/late-track.ts")});
}

// Milliseconds from open() to the first position beyond zero; -1 when it did not start.
qint64 startTime(test::MediaServer& server, const QString& path, bool replayProbing)
{
    test::PlayerWindow window(QSize(320, 180));
    auto player = createPlayer();
    window.showVideo(*player);
    test::await(PlayerConfig::applyPresetToPlayer(*player, PlayerConfig::preset(DeviceType::desktop, QualityLevel::high)));
    if (replayProbing)
        test::await(player->applyConfiguration(PlayerConfig::replayProbeProperties()));
    // The view's render context first, so that only the engine's own work is measured.
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    test::await(player->open(server.url(path).toString()));
    const bool started = test::waitUntil([&] { return player->position() > 0us; }, 60000);
    const qint64 elapsed = clock.elapsed();
    test::await(player->dispose());
    return started ? elapsed : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString rate = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("1000000");

    QTemporaryDir dir;
    if (!makeRecordings(dir.path())) {
        std::fprintf(stderr, "bench_replay_start: ffmpeg could not make the recordings\n");
        return 1;
    }
    test::MediaServer server(dir.path());
    if (!server.start({QStringLiteral("--rate"), rate}))
        return 1;
    std::printf("replay start, median of %d runs, served at %s bytes/s\n", runs, qPrintable(rate));
    for (const QString path : {QStringLiteral("/plain.ts"), QStringLiteral("/late-track.ts")}) {
        for (const bool probing : {false, true}) {
            QList<qint64> times;
            for (int i = 0; i < runs; ++i)
                times << startTime(server, path, probing);
            std::sort(times.begin(), times.end());
            QStringList all;
            for (qint64 t : times)
                all << QString::number(t);
            std::printf("  %-16s %-28s median %6lld ms   (%s)\n", qPrintable(path.mid(1)),
                        probing ? "preset + replay probing" : "preset only", static_cast<long long>(times[times.size() / 2]),
                        qPrintable(all.join(QLatin1Char(' '))));
            std::fflush(stdout);
        }
    }
    return 0;
}

// What the replay-form detection reads from a provider: a channel's listings (the JSON after the
// first bytes) and a probe's reply (status, type and first bytes, from the first bytes). The walk
// plans at most three probes of whole, positive lengths that started after 1970 and before now and
// stops only at a listing that is no object; the path address of each probe reads back as its
// start.

#include "FuzzSupport.h"

#include "features/player/replay/XtreamReplay.h"
#include "net/xtream/CatchupProbe.h"
#include "net/xtream/XtreamUrls.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <fuzzer/FuzzedDataProvider.h>

using namespace velto;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Replay starts are written in local time: one zone for every run.
    qputenv("TZ", "UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int status = input.ConsumeIntegralInRange(0, 599);
    const QByteArray type = QByteArray::fromStdString(input.ConsumeRandomLengthString(64)).toLower();
    const QByteArray body = QByteArray::fromStdString(input.ConsumeRandomLengthString(2048));
    (void)probeAnswersWithMedia(status, type, body);

    // Around the present, with room for every time a listing can name.
    const qint64 now = 1'700'000'000 + input.ConsumeIntegralInRange<qint64>(0, qint64(1) << 32);
    const QByteArray text = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    const QJsonDocument document = QJsonDocument::fromJson(text);
    const QJsonArray listings = document.isArray() ? document.array() : QJsonArray{document.object()};

    const CatchupProbePlan plan = planCatchupProbes(listings, now);
    VELTO_FUZZ_CHECK(plan.targets.size() <= size_t(kMaxProbedListings));
    const XtreamUrls urls(QStringLiteral("http://provider.example:8080"), QStringLiteral("user"), QStringLiteral("pass"));
    for (const CatchupProbeTarget& target : plan.targets) {
        VELTO_FUZZ_CHECK(target.start > 0 && target.start <= now + kCatchupFutureToleranceSeconds);
        VELTO_FUZZ_CHECK(target.minutes >= 1);
        const QString path = urls.timeshiftPath(QStringLiteral("1"), target.minutes, target.start);
        const auto start = parseXtreamReplayStart(path);
        if (target.start < 1'000'000'000'000'000'000)
            VELTO_FUZZ_CHECK(start && start->start.toSecsSinceEpoch() == target.start);
        else
            VELTO_FUZZ_CHECK(!start);
        (void)urls.timeshiftScript(QStringLiteral("1"), target.minutes, QDateTime::fromSecsSinceEpoch(target.start));
    }
    return 0;
}

// The replay addresses a provider hands out, in either form, and the seeks the player plans on
// them: the first bytes give the programme's length, the seek's target and a length to rewrite
// with, the rest is the address. A planned seek stays within the programme, and its address reads
// back as the start it was planned for, written to the second (with the address's own separator
// of the seconds, when it had one).

#include "FuzzSupport.h"

#include "features/player/replay/XtreamReplay.h"

#include <QUrl>

#include <fuzzer/FuzzedDataProvider.h>

using namespace velto;
using namespace std::chrono;

namespace {

// Whether the address form can write that start and read it back.
bool writable(const QString& url, const QDateTime& start)
{
    if (isXtreamPathReplay(url))
        return start.toSecsSinceEpoch() > 0;
    const int year = start.date().year();
    return year >= 1000 && year <= 9999;
}

// The script form may be named in any query value (a designed leniency), but a rewrite replaces
// the start and length values and keeps only the first of each: a form named in those alone is
// named no more.
bool namedOnlyWhereRewritten(const QString& url)
{
    if (isXtreamPathReplay(url) || !isXtreamScriptReplay(url))
        return false;
    QString kept;
    for (const QString& pair : url.split(QLatin1Char('&'))) {
        const QString key = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8());
        if (key != QLatin1String("start") && key != QLatin1String("duration"))
            kept += pair + QLatin1Char('&');
    }
    return !isXtreamScriptReplay(kept);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The script form writes its start in local time: one zone for every run.
    qputenv("TZ", "UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const milliseconds expected(input.ConsumeIntegral<qint64>());
    const milliseconds target(input.ConsumeIntegral<qint64>());
    const seconds length(input.ConsumeIntegral<qint64>());
    const QString url = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    (void)isXtreamReplay(url, false);
    (void)replayLengthMinutes(length);
    const auto start = parseXtreamReplayStart(url);
    VELTO_FUZZ_CHECK(!start || start->start.isValid());
    (void)buildXtreamReplayUrl(url, start ? start->start : QDateTime::fromSecsSinceEpoch(1'700'000'000), length);

    const auto seek = planReplaySeek(url, expected, target);
    VELTO_FUZZ_CHECK(bool(seek) == bool(start));
    if (!seek)
        return 0;
    VELTO_FUZZ_CHECK(seek->offset >= milliseconds(0) && seek->offset <= std::max(expected, milliseconds(0)));
    const QDateTime planned = start->start.addSecs(duration_cast<seconds>(seek->offset).count());
    if (!writable(url, planned) || namedOnlyWhereRewritten(url))
        return 0;
    const auto again = parseXtreamReplayStart(seek->url);
    ReplayStartStyle written = start->style;
    written.seconds = true;
    if (!start->style.seconds)
        written.secondsSeparator = QLatin1Char('-');
    if (!again || again->start != planned || !(again->style == written))
        std::fprintf(stderr, "address: %s\nplanned: %s\nrewritten: %s\nread back: %s\n", qPrintable(url),
                     qPrintable(planned.toString(Qt::ISODate)), qPrintable(seek->url),
                     again ? qPrintable(again->start.toString(Qt::ISODate)) : "none");
    VELTO_FUZZ_CHECK(again && again->start == planned && again->style == written);
    return 0;
}

// What the replay-form detection reads from a provider: a channel's listings (the JSON after the
// first bytes) and a probe's reply (status, type and first bytes, from the first bytes). The walk
// plans at most three probes of whole, positive lengths that started after 1970 and before now and
// stops only at a listing that is no object; the path address of each probe reads back as its
// start. The listings' texts are taken exactly when the whole text reads as a list (simdjson's scan
// and QJsonDocument over it), each element's text reads as that element, and the plan over the
// texts is the plan over the parsed list.

#include "FuzzSupport.h"

#include "features/player/replay/XtreamReplay.h"
#include "net/xtream/CatchupProbe.h"
#include "net/xtream/XtreamUrls.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <memory>

#include <fuzzer/FuzzedDataProvider.h>
#include <simdjson.h>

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
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    const QJsonArray listings = document.isArray() ? document.array() : QJsonArray{document.object()};

    // The padding past the text is the closing bracket simdjson's walk could take for the list's,
    // and nothing past it is readable.
    const auto padded = std::make_unique<char[]>(size_t(text.size() + kCatchupListingPadding));
    std::memcpy(padded.get(), text.constData(), size_t(text.size()));
    std::memset(padded.get() + text.size(), ']', size_t(kCatchupListingPadding));
    const auto texts = catchupListingTexts(QByteArrayView(padded.get(), text.size()));
    // What a listing's text had to pass whole: simdjson's scan (UTF-8, no bare control character
    // in a string) and QJsonDocument.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document scanned;
    const bool readsAsList =
        parser.iterate(simdjson::padded_string_view(padded.get(), size_t(text.size()), size_t(text.size() + kCatchupListingPadding))).get(scanned) ==
            simdjson::SUCCESS &&
        error.error == QJsonParseError::NoError && document.isArray();
    // QJsonDocument passes over a byte-order mark; a provider's list starts at its bracket.
    if (!text.startsWith("\xEF\xBB\xBF"))
        VELTO_FUZZ_CHECK(texts.has_value() == readsAsList);
    if (texts) {
        VELTO_FUZZ_CHECK(readsAsList && qsizetype(texts->size()) == listings.size());
        for (size_t i = 0; i < texts->size(); ++i) {
            const QByteArrayView element = (*texts)[i];
            VELTO_FUZZ_CHECK(element.data() >= padded.get() && element.data() + element.size() <= padded.get() + text.size());
            const QJsonArray alone = QJsonDocument::fromJson("[" + element.toByteArray() + "]").array();
            VELTO_FUZZ_CHECK(alone.size() == 1 && alone.at(0) == listings.at(qsizetype(i)));
        }
        VELTO_FUZZ_CHECK(planCatchupProbes(*texts, now) == planCatchupProbes(listings, now));
    }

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

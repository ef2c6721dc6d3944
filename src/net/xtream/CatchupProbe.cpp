#include "net/xtream/CatchupProbe.h"

#include "base/JsonReader.h"

#include <QJsonObject>
#include <cmath>

namespace velto {

namespace {

qint64 listingSeconds(const QJsonObject& item, const char* key)
{
    return lenientInteger(item.value(QLatin1String(key))).value_or(0);
}

}  // namespace

CatchupProbePlan planCatchupProbes(const QJsonArray& listings, qint64 nowSeconds)
{
    CatchupProbePlan plan;
    for (qsizetype i = listings.size() - 1; i >= 0 && qsizetype(plan.targets.size()) < kMaxProbedListings; --i) {
        const QJsonValue value = listings.at(i);
        if (!value.isObject()) {
            plan.fault = QStringLiteral("catch-up listing %1: expected an object").arg(i);
            break;
        }
        const QJsonObject item = value.toObject();
        const qint64 start = listingSeconds(item, "start_timestamp");
        const qint64 stop = listingSeconds(item, "stop_timestamp");
        // A time before 1970 names no programme a server archived: as unusable as a missing one.
        // Both past it, the length cannot overflow.
        if (start <= 0 || stop <= 0 || start >= stop || start > nowSeconds + kCatchupFutureToleranceSeconds)
            continue;
        const qint64 length = stop - start;
        qint64 minutes = qint64(std::round(double(length) / 60.0));
        if (minutes < 1)
            minutes = 60;
        plan.targets.push_back({start, minutes});
    }
    return plan;
}

bool probeAnswersWithMedia(int status, const QByteArray& contentType, const QByteArray& body)
{
    if (status != 200 && status != 206)
        return false;
    if (contentType.contains("text/html"))
        return false;
    if (contentType.contains("video/") || contentType.contains("application/octet-stream"))
        return true;
    if (body.isEmpty())
        return false;
    // 0x47 starts every MPEG transport-stream packet.
    if (quint8(body.at(0)) == 0x47)
        return true;
    return body.size() > 64 && contentType.isEmpty();
}

}  // namespace velto

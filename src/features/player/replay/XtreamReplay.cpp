#include "features/player/replay/XtreamReplay.h"

#include "net/Addresses.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace velto {

namespace {

constexpr auto kScriptMarker = "/streaming/timeshift.php";
constexpr auto kPathMarker = "/timeshift/";
constexpr auto kPathSegment = "timeshift";

// Where the path of an address starts and ends in its text, by the generic syntax of addresses
// (RFC 3986) that QUrl reads too: an optional scheme, an optional authority after "//", then the
// path up to the first "?" or "#". So a "://" in the query is no scheme, and an address without
// a path has its query right after the authority. Replays are rewritten in the text itself, so
// that everything but the rewritten parts stays exactly as the server wrote it.
struct PathSpan {
    qsizetype start = 0;
    qsizetype end = 0;
};

PathSpan pathSpan(const QString& url)
{
    static const QRegularExpression parts(QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.-]*:)?(?://[^/?#]*)?([^?#]*)"));
    const auto m = parts.match(url);
    return {m.capturedStart(1), m.capturedEnd(1)};
}

bool parses(const QString& url)
{
    return QUrl(url, QUrl::StrictMode).isValid();
}

// The path's segments after its leading slash, empty ones kept.
QStringList pathSegments(const QString& url, const PathSpan& span)
{
    QString path = url.mid(span.start, span.end - span.start);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path.isEmpty() ? QStringList() : path.split(QLatin1Char('/'));
}

// The position of the "timeshift" segment when at least four segments follow it.
std::optional<qsizetype> timeshiftSegment(const QStringList& segments)
{
    const qsizetype at = segments.indexOf(QLatin1String(kPathSegment));
    if (at < 0 || at + 4 >= segments.size())
        return std::nullopt;
    return at;
}

std::optional<ReplayStart> parsePathStart(const QString& url)
{
    if (!parses(url))
        return std::nullopt;
    const QStringList segments = pathSegments(url, pathSpan(url));
    if (segments.size() <= 5)
        return std::nullopt;
    const auto at = timeshiftSegment(segments);
    if (!at)
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    const QString text = segments[*at + 4];
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 seconds = text.toLongLong();
    if (seconds <= 0)
        return std::nullopt;
    // Eighteen digits reach beyond the dates a QDateTime holds.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(seconds);
    if (!start.isValid())
        return std::nullopt;
    return ReplayStart{start, {}};
}

std::optional<ReplayStart> parseScriptStart(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    const QUrlQuery query(parsed.query(QUrl::FullyEncoded));
    const QString start = query.queryItemValue(QStringLiteral("start"), QUrl::FullyDecoded);
    if (start.isEmpty())
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}):(\\d{2})-(\\d{2})(?:([-:])(\\d{2}))?$"));
    const auto m = form.match(start);
    if (!m.hasMatch())
        return std::nullopt;
    const bool seconds = m.capturedLength(7) > 0;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), seconds ? m.captured(7).toInt() : 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    ReplayStartStyle style;
    style.seconds = seconds;
    if (seconds)
        style.secondsSeparator = m.captured(6).front();
    return ReplayStart{QDateTime(date, time, Qt::LocalTime), style};
}

QString buildPathUrl(const QString& url, const QDateTime& start, qint64 minutes)
{
    const PathSpan span = pathSpan(url);
    QStringList segments = pathSegments(url, span);
    const auto at = timeshiftSegment(segments);
    if (!at)
        return url;
    segments[*at + 3] = QString::number(minutes);
    segments[*at + 4] = QString::number(start.toSecsSinceEpoch());
    const qsizetype first = url.at(span.start) == QLatin1Char('/') ? span.start + 1 : span.start;
    return url.left(first) + segments.join(QLatin1Char('/')) + url.mid(span.end);
}

QString buildScriptUrl(const QString& url, const QDateTime& start, ReplayStartStyle style, qint64 minutes)
{
    const PathSpan span = pathSpan(url);
    qsizetype queryEnd = url.indexOf(QLatin1Char('#'), span.end);
    if (queryEnd < 0)
        queryEnd = url.size();
    const bool hasQuery = span.end < url.size() && url.at(span.end) == QLatin1Char('?');
    const QString query = hasQuery ? url.mid(span.end + 1, queryEnd - span.end - 1) : QString();

    const QString startValue = encodeUriComponent(formatXtreamReplayStart(start, style));
    const QString durationValue = QString::number(minutes);
    QStringList pairs;
    bool wroteStart = false;
    bool wroteDuration = false;
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString key = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8());
        if (key == QLatin1String("start")) {
            if (!wroteStart)
                pairs << QStringLiteral("start=") + startValue;
            wroteStart = true;
        } else if (key == QLatin1String("duration")) {
            if (!wroteDuration)
                pairs << QStringLiteral("duration=") + durationValue;
            wroteDuration = true;
        } else {
            // Account and stream parameters stay exactly as they were written.
            pairs << pair;
        }
    }
    if (!wroteStart)
        pairs << QStringLiteral("start=") + startValue;
    if (!wroteDuration)
        pairs << QStringLiteral("duration=") + durationValue;
    return url.left(span.end) + QLatin1Char('?') + pairs.join(QLatin1Char('&')) + url.mid(queryEnd);
}

}  // namespace

HttpHeaders replayHttpHeaders()
{
    return {{QStringLiteral("User-Agent"), QString::fromLatin1(kReplayUserAgent)}};
}

bool isXtreamScriptReplay(const QString& url)
{
    return url.contains(QLatin1String(kScriptMarker));
}

bool isXtreamPathReplay(const QString& url)
{
    return url.contains(QLatin1String(kPathMarker)) && url.endsWith(QLatin1String(".ts")) &&
           !url.contains(QLatin1String("timeshift.php"));
}

bool isXtreamReplay(const QString& url, bool live)
{
    return !live && (isXtreamScriptReplay(url) || isXtreamPathReplay(url));
}

std::optional<ReplayStart> parseXtreamReplayStart(const QString& url)
{
    if (isXtreamPathReplay(url))
        return parsePathStart(url);
    if (isXtreamScriptReplay(url))
        return parseScriptStart(url);
    return std::nullopt;
}

QString formatXtreamReplayStart(const QDateTime& start, ReplayStartStyle style)
{
    const QDateTime local = start.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    if (style.seconds)
        text += style.secondsSeparator + local.toString(QStringLiteral("ss"));
    return text;
}

qint64 replayLengthMinutes(std::chrono::seconds length)
{
    const qint64 seconds = std::max<qint64>(length.count(), 0);
    // Rounded up without adding to the seconds, which may be the largest number.
    return std::max<qint64>(seconds / 60 + (seconds % 60 != 0), 1);
}

QString buildXtreamReplayUrl(const QString& url, const QDateTime& start, std::chrono::seconds length)
{
    const qint64 minutes = replayLengthMinutes(length);
    if (isXtreamPathReplay(url))
        return buildPathUrl(url, start, minutes);
    // The start always names its second, so that a seek lands where it was asked even when the
    // address wrote its first start to the minute; a separator of its own is kept.
    const auto current = parseScriptStart(url);
    ReplayStartStyle style = current && current->style.seconds ? current->style : ReplayStartStyle{};
    style.seconds = true;
    return buildScriptUrl(url, start, style, minutes);
}

std::optional<ReplaySeek> planReplaySeek(const QString& url, std::chrono::milliseconds expectedDuration,
                                         std::chrono::milliseconds target)
{
    using namespace std::chrono;
    const auto start = parseXtreamReplayStart(url);
    if (!start)
        return std::nullopt;
    target = std::clamp(target, milliseconds(0), std::max(expectedDuration, milliseconds(0)));
    seconds offset = duration_cast<seconds>(target);
    QDateTime planned = start->start.addSecs(offset.count());
    // A length from a damaged listing can reach past the dates a QDateTime holds: the replay
    // then plays from its own start rather than from an address naming no moment.
    if (!planned.isValid()) {
        offset = seconds(0);
        planned = start->start;
    }
    const seconds remaining = duration_cast<seconds>(expectedDuration) - offset;
    return ReplaySeek{duration_cast<milliseconds>(offset), buildXtreamReplayUrl(url, planned, remaining)};
}

}  // namespace velto

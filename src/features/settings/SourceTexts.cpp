/*
 * Words everything the settings say about a source: dates, the lines of a tile, the removal prompt
 * and the account rows. The functions keep no state; the translations, and for the account rows
 * the current time, are passed in. An empty string stands for nothing to show.
 */
#include "features/settings/SourceTexts.h"

namespace velto::source_texts {

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

QString shortDateTime(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Only the minutes are padded to two digits: 5 March 2025 at 9:07 local time gives "5/3/2025
    // 9:07".
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.hour())
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// The date is taken as the value carries it, without the conversion to local time that
// shortDateTime() makes. Months count from 1 and the table from 0, so March, 3, reads entry 2. The
// time must be valid, as an invalid date has month 0.
QString longDate(const QDateTime& time)
{
    const QDate d = time.date();
    return QStringLiteral("%1 %2, %3").arg(QLatin1String(kMonths[d.month() - 1])).arg(d.day()).arg(d.year());
}

QString lastSyncedLine(const std::optional<QDateTime>& lastSyncedAt, const AppLocalizations& t)
{
    return lastSyncedAt ? t.sourceListLastSynced(shortDateTime(*lastSyncedAt)) : t.sourceListNeverSynced();
}

QString periodLine(const std::optional<qint64>& days, const AppLocalizations& t)
{
    // No period, zero and negative values all read as off; 1 has a wording of its own, and 7 goes
    // into the general one as "7".
    if (!days || *days <= 0)
        return t.sourceListAutoSyncOff();
    if (*days == 1)
        return t.sourceListAutoSyncDaily();
    return t.sourceListAutoSyncEvery(QString::number(*days));
}

QString countsLine(const SourceStats& stats, const AppLocalizations& t)
{
    if (stats.total() < 1)
        return {};
    return t.sourceListCounts(QString::number(stats.movies()), QString::number(stats.series()), QString::number(stats.live()));
}

// Live comes first here, whereas countsLine() passes the movies first: 120 live, 30 movies and 5
// series give "120 - 30 - 5".
QString channelsValue(const SourceStats& stats)
{
    if (stats.total() < 1)
        return {};
    return QStringLiteral("%1 - %2 - %3").arg(stats.live()).arg(stats.movies()).arg(stats.series());
}

RemovalPrompt removalPrompt(const Source& source, const AppLocalizations& t)
{
    // With a count of 0 or 1 no other profile uses the source, so the prompt speaks of the
    // account; from 2 on it speaks of this profile only.
    if (source.profileCount() < 2)
        return {t.sourceListRemoveFromAccount(), t.sourceListRemoveFromAccountText(source.name())};
    return {t.sourceListRemoveFromProfile(), t.sourceListRemoveFromProfileText(source.name())};
}

// The case of the status does not matter, and whatever is not "active", an empty status included,
// reads as unknown.
QString accountStatusLabel(const QString& status, const AppLocalizations& t)
{
    return status.toLower() == QLatin1String("active") ? t.sourceInfoStatusActive() : t.sourceInfoStatusUnknown();
}

QList<InfoRow> accountRows(const XtreamAccountInfo& info, const QDateTime& now, const AppLocalizations& t)
{
    QList<InfoRow> rows;
    // The status row is there for every account. Its label comes from the status text but its tone
    // from isActive(). The rows after it appear only when the account has a value for them.
    rows.append({QStringLiteral("status"), t.sourceInfoStatus(), accountStatusLabel(info.status(), t),
                 info.isActive() ? QStringLiteral("success") : QStringLiteral("danger")});
    // The full time is compared, not just the day shown: an account that expires today at 10:00
    // turns to danger right after 10:00, and at that exact moment it has not yet.
    if (info.expDate())
        rows.append({QStringLiteral("expiry"), t.sourceInfoExpiry(), longDate(*info.expDate()),
                     *info.expDate() < now ? QStringLiteral("danger") : QString()});
    if (info.maxConnections() > 0)
        rows.append({QStringLiteral("screens"), t.sourceInfoScreens(), QString::number(info.maxConnections()), QString()});
    if (info.isTrial())
        rows.append({QStringLiteral("trial"), t.sourceInfoTrial(), t.sourceInfoYes(), QStringLiteral("warning")});
    if (info.createdAt())
        rows.append({QStringLiteral("created"), t.sourceInfoCreated(), longDate(*info.createdAt()), QString()});
    return rows;
}

// The page reads the rows by these key names, so renaming one means changing the page as well.
QVariantMap toVariantMap(const InfoRow& row)
{
    return {{QStringLiteral("key"), row.key},
            {QStringLiteral("label"), row.label},
            {QStringLiteral("value"), row.value},
            {QStringLiteral("tone"), row.tone}};
}

}  // namespace velto::source_texts

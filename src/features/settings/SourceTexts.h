// How the settings write what they show of a source: the lines of its tile, the wording of its
// removal, and the rows of its information sheet's provider account section.
#pragma once

#include "l10n/Localization.h"
#include "records/Source.h"
#include "records/SourceStats.h"
#include "records/XtreamAccountInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velto::source_texts {

// Day/month/year hour:minute in local time, only the minute padded ("5/3/2025 9:07").
QString shortDateTime(const QDateTime& time);
// The English month abbreviation, the day and the year, as the time comes ("Mar 5, 2025").
QString longDate(const QDateTime& time);

// "Never synced", or "Last synced: " and the short date.
QString lastSyncedLine(const std::optional<QDateTime>& lastSyncedAt, const AppLocalizations& t);
// The automatic-synchronisation period; none (or a period of 0 days) is off.
QString periodLine(const std::optional<qint64>& days, const AppLocalizations& t);
// "{m} movies, {s} series, {l} live"; empty while there is nothing to count.
QString countsLine(const SourceStats& stats, const AppLocalizations& t);
// The information sheet's "Channels" value: live, films and series; empty while there is
// nothing to count.
QString channelsValue(const SourceStats& stats);

// A source held by one profile (or none) is removed from the account, else from this profile.
struct RemovalPrompt {
    QString title;
    QString message;
};
RemovalPrompt removalPrompt(const Source& source, const AppLocalizations& t);

// "Active" for the status "active" in any case, "Unknown" for every other.
QString accountStatusLabel(const QString& status, const AppLocalizations& t);

// A row of the provider account section: its label, value and how the value is coloured
// ("" for the text colour, "success", "danger" or "warning").
struct InfoRow {
    QString key;
    QString label;
    QString value;
    QString tone;
    bool operator==(const InfoRow&) const = default;
};
// Status; the expiry date (red once past `now`) when known; the screens when above 0; "Yes"
// for a trial; the creation date when known.
QList<InfoRow> accountRows(const XtreamAccountInfo& info, const QDateTime& now, const AppLocalizations& t);
QVariantMap toVariantMap(const InfoRow& row);

}  // namespace velto::source_texts

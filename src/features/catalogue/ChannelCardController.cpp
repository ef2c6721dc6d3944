// The poster card's texts, badges and Select hold.
#include "features/catalogue/ChannelCardController.h"

#include "base/Clock.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// The C locale keeps the decimal point whatever the system's language: 8 gives "8.0", 7.46 gives
// "7.5".
QString oneDecimal(double value)
{
    return QLocale::c().toString(value, 'f', 1);
}

}  // namespace

ChannelCardController::ChannelCardController(QObject* parent) : QObject(parent)
{
    connect(&m_hold, &SelectHold::held, this, &ChannelCardController::held);
    connect(&m_hold, &SelectHold::activated, this, &ChannelCardController::activated);
    connect(&m_hold, &SelectHold::holdIntervalChanged, this, &ChannelCardController::holdIntervalChanged);
}

void ChannelCardController::setChannel(const Channel& channel)
{
    m_channel = channel;
    // Comes before the signal so that the clock is already followed, or let go, for the new
    // channel when bindings read the card again.
    followClock();
    emit changed();
}

void ChannelCardController::followClock()
{
    const auto& epg = m_channel.epg();
    // Only a live channel with a current or coming programme changes as time passes. A coming one
    // counts too, as it can start while the card is shown. An existing watch is kept from one such
    // channel to the next, since its callback names no channel.
    const bool follows = m_channel.isLive() && epg && (epg->currentProgram() || !epg->futurePrograms().isEmpty());
    if (!follows)
        m_clockWatch.reset();
    else if (!m_clockWatch)
        m_clockWatch = ProgrammeClock::instance().watch(this, [this] { emit changed(); });
}

QVariant ChannelCardController::progress() const
{
    return toVariant(m_progress);
}

void ChannelCardController::setProgress(const QVariant& progress)
{
    bool ok = false;
    const double value = progress.toDouble(&ok);
    // An undefined, null or non-numeric value means no progress, which differs from a progress of
    // 0 once it is read back.
    m_progress = progress.isValid() && !progress.isNull() && ok ? std::optional<double>(value) : std::nullopt;
    emit changed();
}

void ChannelCardController::setWatched(bool watched)
{
    if (m_watched == watched)
        return;
    m_watched = watched;
    emit changed();
}

void ChannelCardController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit changed();
}

void ChannelCardController::setHoldInterval(int ms)
{
    m_hold.setHoldInterval(ms);
}

std::optional<double> ChannelCardController::effectiveProgress() const
{
    // For a live channel the running programme's share wins over the progress that was set, which
    // remains the fallback when no programme is running. The clock is read at each call, so each
    // signal of the watch leads to a fresh share.
    if (m_channel.isLive())
        if (const auto programme = m_channel.currentProgramProgress(clock::now().toMSecsSinceEpoch()))
            return programme;
    return m_progress;
}

QVariant ChannelCardController::effectiveProgressValue() const
{
    return toVariant(effectiveProgress());
}

bool ChannelCardController::showsProgress() const
{
    const auto progress = effectiveProgress();
    return progress && *progress > 0 && !m_watched;
}

double ChannelCardController::progressFraction() const
{
    // The bar needs a share from 0 to 1: a progress of 1.04 fills it, and none leaves it empty.
    return std::clamp(effectiveProgress().value_or(0), 0.0, 1.0);
}

bool ChannelCardController::showsRating() const
{
    const auto& rating = m_channel.tmdbRating();
    return rating && *rating > 0 && !m_watched;
}

QString ChannelCardController::ratingText() const
{
    const auto& rating = m_channel.tmdbRating();
    return rating ? oneDecimal(*rating) : QString();
}

bool ChannelCardController::isNew() const
{
    // The date must be later than the limit, so a title exactly kNewForSeconds old is no longer
    // new.
    return !m_watched && m_channel.createdAt().isValid() && m_channel.createdAt() > clock::now().addSecs(-kNewForSeconds);
}

QString ChannelCardController::programmeTitle() const
{
    return m_channel.isLive() ? m_channel.currentProgramTitle().value_or(QString()) : QString();
}

QString ChannelCardController::accessibleLabel() const
{
    QStringList items{title(), m_channel.type(), m_channel.currentProgramTitle().value_or(QString())};
    if (m_channel.tmdbRating())
        items << QStringLiteral("Rating ") + ratingText();
    if (m_watched)
        items << QStringLiteral("Watched");
    // showsProgress() is false for a watched title, so "Watched" and a percentage exclude each
    // other.
    if (showsProgress())
        items << QString::number(std::lround(*effectiveProgress() * 100)) + QStringLiteral("% watched");
    // Empty parts go before joining, or the label would hold stray commas. A movie rated 7.5 and
    // 0.42 through reads as its title, then "movie, Rating 7.5, 42% watched".
    items.removeAll(QString());
    return items.join(QStringLiteral(", "));
}

int ChannelCardController::posterDecodeWidth(const QVariant& width)
{
    bool ok = false;
    const double value = width.toDouble(&ok);
    // Decodes at twice the given width, cut to a whole number: 120.3 gives 240. A width of 0 is a
    // number and gives 0, not the default.
    return width.isValid() && !width.isNull() && ok ? int(value * 2) : kDefaultDecodeWidth;
}

bool ChannelCardController::selectKey(int key, bool pressed, bool autoRepeat)
{
    return m_hold.key(key, pressed, autoRepeat);
}

}  // namespace velto

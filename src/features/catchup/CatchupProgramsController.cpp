/*
 * Turns one channel's programme list into day chips, rows with their times and a player route.
 * follow() points the controller at the channel's provider; a change there runs update(), which
 * works out the status, groups the days, refills the row model and emits changed() last. The day
 * shown is derived from m_selectedDay on demand, so a list that shrinks below it falls back to its
 * first day. Opening a row builds the route at once but pushes it later, without the controller.
 * Nothing is read before componentComplete().
 */
#include "features/catchup/CatchupProgramsController.h"

#include "l10n/Localization.h"
#include "nav/ArgumentMap.h"
#include "nav/Routes.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

QLocale localeOf(const QString& languageCode)
{
    return QLocale(languageCode == QLatin1String("fr") ? QLocale::French : QLocale::English);
}

}  // namespace

// Days are matched by their label, so programmes share a day when their local start dates are
// written alike. A start at 23:30 UTC on 4 January goes under 05/01 where local time is one hour
// ahead.
std::vector<CatchupDay> groupProgramsByDay(const QList<CatchupProgram>& programs, const QString& languageCode)
{
    const QLocale locale = localeOf(languageCode);
    std::vector<CatchupDay> days;
    for (const CatchupProgram& program : programs) {
        const QString label = locale.toString(program.startTime().toLocalTime().date(), QStringLiteral("dddd dd/MM"));
        auto day = std::find_if(days.begin(), days.end(), [&](const CatchupDay& d) { return d.label == label; });
        // The iterator is taken from insert(), since growing the vector may move its elements and
        // leave older iterators invalid.
        if (day == days.end())
            day = days.insert(days.end(), CatchupDay{label, {}});
        day->programs.append(program);
    }
    return days;
}

QString dayChipText(const QString& label)
{
    return label.isEmpty() ? label : label.left(1).toUpper() + label.mid(1);
}

qint64 expectedDurationSeconds(const CatchupProgram& program)
{
    // The difference is negative when the end comes first and 0 when a time is invalid; both take
    // the minutes. 21:00 to 21:45 gives 2,700,000 ms, thus 2700 s; with two equal times, 45
    // minutes give 45 * 60 = 2700.
    const qint64 seconds = program.startTime().msecsTo(program.endTime()) / 1000;
    return seconds < 1 ? program.durationMinutes() * 60 : seconds;
}

std::optional<CatchupProgram> nextProgramOf(const QList<CatchupProgram>& day, int index)
{
    if (index < 0 || index >= day.size())
        return std::nullopt;
    const QDateTime start = day.at(index).startTime();
    std::optional<CatchupProgram> next;
    // One pass keeps the earliest later start found so far: with starts 20:00, 22:00, 21:00 and
    // index 0, 22:00 is taken, then replaced by 21:00. The strict comparison leaves out the
    // programme itself and others with the same start.
    for (const CatchupProgram& other : day)
        if (other.startTime() > start && (!next || other.startTime() < next->startTime()))
            next = other;
    return next;
}

PlayerArguments programArguments(const CatchupProgram& program)
{
    PlayerArguments arguments;
    arguments.streamUrl = program.streamUrl();
    arguments.title = program.title();
    arguments.expectedDurationSeconds = expectedDurationSeconds(program);
    return arguments;
}

RouteTarget programRoute(const CatchupProgram& program, const std::optional<CatchupProgram>& next)
{
    PlayerArguments arguments = programArguments(program);
    const auto store = ArgumentStore::create();
    // programArguments() sets no nextEpisode, so the next programme carries none of its own.
    if (next)
        arguments.nextEpisode = store->createMap(programArguments(*next).toMap());
    return routes::player(arguments);
}

QString programTimeText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QHash<int, QByteArray> CatchupProgramListModel::roleNames() const
{
    return {{TitleRole, "title"},
            {DescriptionRole, "description"},
            {StartTextRole, "startText"},
            {EndTextRole, "endText"},
            {AccessibleLabelRole, "accessibleLabel"}};
}

void CatchupProgramListModel::setPrograms(const QList<CatchupProgram>& programs)
{
    std::vector<CatchupProgramRow> rows;
    rows.reserve(size_t(programs.size()));
    QHash<QString, int> seen;
    for (const CatchupProgram& program : programs) {
        // A programme id that comes again keeps a row of its own.
        const int occurrence = ++seen[program.id()];
        const QString start = programTimeText(program.startTime());
        const QString end = programTimeText(program.endTime());
        // The key is the id the first time and has the count added after that: ids a, b, a give a,
        // b, a#2.
        rows.push_back({occurrence == 1 ? program.id() : program.id() + QLatin1Char('#') + QString::number(occurrence), program, start, end,
                        program.title() + QStringLiteral(", ") + start + QStringLiteral(" - ") + end});
    }
    setItems(std::move(rows));
}

QVariant CatchupProgramListModel::dataOf(const CatchupProgramRow& row, int role) const
{
    switch (role) {
    case TitleRole:
        return row.program.title();
    case DescriptionRole:
        return row.program.description().value_or(QString());
    case StartTextRole:
        return row.startText;
    case EndTextRole:
        return row.endText;
    case AccessibleLabelRole:
        return row.accessibleLabel;
    default:
        return {};
    }
}

CatchupProgramsController::CatchupProgramsController(QObject* parent) : QObject(parent), m_programs(this) {}

void CatchupProgramsController::setChannel(const Channel& channel)
{
    // Compared before m_channel is overwritten. A channel with the same id still replaces the
    // record, since the title and archive text come from it, but starts no new read.
    const bool other = channel.id() != m_channel.id();
    m_channel = channel;
    emit channelChanged();
    if (other && m_complete)
        follow();
    emit changed();
}

void CatchupProgramsController::setOpener(QObject* opener)
{
    if (m_opener == opener)
        return;
    m_opener = opener;
    emit openerChanged();
}

void CatchupProgramsController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    // The day labels are written in the language, so the days are grouped again.
    if (m_complete)
        update();
}

QString CatchupProgramsController::archiveText() const
{
    if (m_channel.tvArchiveDuration() <= 0)
        return {};
    return lookupAppLocalizations(localeOf(m_languageCode)).catchupArchiveDays(QString::number(m_channel.tvArchiveDuration()));
}

QStringList CatchupProgramsController::dayChips() const
{
    QStringList chips;
    for (const CatchupDay& day : m_days)
        chips << dayChipText(day.label);
    return chips;
}

int CatchupProgramsController::shownDay() const
{
    // Also 0 when there are no days, so callers check m_days for empty before they use this as an
    // index.
    return m_selectedDay >= 0 && size_t(m_selectedDay) < m_days.size() ? m_selectedDay : 0;
}

void CatchupProgramsController::componentComplete()
{
    m_container = Container::of(this);
    m_complete = true;
    follow();
}

void CatchupProgramsController::follow()
{
    // The former channel's subscription goes first, so that it is dropped even when no new one
    // follows.
    m_subscription = {};
    if (!m_container || m_channel.id().isEmpty()) {
        update();
        return;
    }
    const auto& provider = catchupProgramsProvider(m_channel.id());
    // Every opening reads the list again; the one kept from before shows meanwhile.
    m_container->invalidate(provider);
    m_subscription = m_container->listen(provider, [this] { update(); });
    update();
}

void CatchupProgramsController::update()
{
    if (!m_container || m_channel.id().isEmpty()) {
        m_status = QStringLiteral("loading");
        m_days.clear();
    } else {
        const auto value = m_container->read(catchupProgramsProvider(m_channel.id()));
        // A failed re-read leaves the list the sheet had and says so once; the error view is
        // for a sheet with nothing to show.
        const bool keptAfterFailure = value.hasError() && value.hasValue();
        m_status = keptAfterFailure ? QStringLiteral("data") : viewStatusOf(value);
        m_days = groupProgramsByDay(value.valueOrNone().value_or(CatchupProgramsResult{}).programs, m_languageCode);
        if (m_status == QLatin1String("data") && value.value().programs.isEmpty())
            m_status = QStringLiteral("empty");
        if (keptAfterFailure && !m_failureTold)
            ScaffoldMessenger::key().showSnackBar(lookupAppLocalizations(localeOf(m_languageCode)).catchupLoadFailed());
        // Follows the state at each update: while the same failure stands, a change of day or
        // language shows no second snack bar, and an update without it lets the next failure be
        // told.
        m_failureTold = keptAfterFailure;
    }
    // The empty check comes before shownDay() is used as an index.
    m_programs.setPrograms(m_days.empty() || m_status == QLatin1String("error") ? QList<CatchupProgram>() : m_days[size_t(shownDay())].programs);
    emit changed();
}

void CatchupProgramsController::selectDay(int index)
{
    if (index < 0 || size_t(index) >= m_days.size() || index == m_selectedDay)
        return;
    m_selectedDay = index;
    update();
}

void CatchupProgramsController::switchDay(bool forward)
{
    // From the first day, going back asks for -1, which selectDay() refuses; the days do not wrap
    // round.
    selectDay(m_selectedDay + (forward ? 1 : -1));
}

void CatchupProgramsController::fling(qreal velocityX)
{
    // At -450 px/s the next day is asked for, at 300 the previous one; 299 does nothing.
    if (std::abs(velocityX) >= kFlingSpeed)
        switchDay(velocityX < 0);
}

void CatchupProgramsController::retry()
{
    // Only marks the list for reading again; the outcome arrives through the subscription made in
    // follow().
    if (m_container && !m_channel.id().isEmpty())
        m_container->invalidate(catchupProgramsProvider(m_channel.id()));
}

std::optional<RouteTarget> CatchupProgramsController::playerRouteAt(int row) const
{
    if (m_days.empty())
        return std::nullopt;
    // The model keeps one row for each programme in the same order, so the row number is the index
    // here.
    const QList<CatchupProgram>& day = m_days[size_t(shownDay())].programs;
    if (row < 0 || row >= day.size())
        return std::nullopt;
    return programRoute(day.at(row), nextProgramOf(day, row));
}

void CatchupProgramsController::open(int row)
{
    if (!m_container)
        return;
    auto target = playerRouteAt(row);
    if (!target)
        return;
    const std::shared_ptr<Router> router = m_container->read(routerProvider);
    // The call captures the router, the opener and the finished route but not this controller,
    // which may be gone with its sheet by then. The QPointer turns null if the opener is deleted;
    // an opener that is no QQuickItem is null from the start, and nothing opens.
    const QPointer<QQuickItem> opener = qobject_cast<QQuickItem*>(m_opener.data());
    // After the sheet has closed, and only over an opener still shown.
    QTimer::singleShot(0, router.get(), [router, opener, target = std::move(*target)] {
        if (!opener || !opener->window())
            return;
        router->push(target);
    });
}

}  // namespace velto

/*
 * Drives five rows from the preference store and, for two of them, the "/settings" endpoint.
 * componentComplete() starts one coroutine per row; each publishes its stored value, sets its
 * loaded flag and signals. The two backend rows then send a request, and note a change counter
 * before it so that an answer overtaken by the user's own change is dropped. User changes go the
 * other way: the member and the signal first, then the store, then the backend where there is one.
 * The multi-screen value is held twice, because both backend rows depend on it and load
 * separately.
 */
#include "features/settings/PlaybackPreferencesController.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

const QString kSettingsPath = QStringLiteral("/settings");

// A member that is a bool, the fallback when missing or null; anything else fails the read.
bool flag(const QJsonObject& reply, const char* key, bool fallback)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    // A text "true" or a number 1 is refused here; toBool() on its own would quietly turn either
    // into false.
    if (!v.isBool())
        throw FormatError(QStringLiteral("%1 is not a bool").arg(QLatin1String(key)));
    return v.toBool();
}

// toObject() gives an empty object for any other type, and each flag would then take its fallback.
// Throwing instead lets the caller's catch block keep the stored value.
QJsonObject settingsObject(const QJsonValue& reply)
{
    if (!reply.isObject())
        throw FormatError(QString::fromLatin1("The settings reply is not an object"));
    return reply.toObject();
}

// Only logs, so the caller decides what happens to the row. The change coroutines use it too, with
// a row text that says the change was reverted.
void readFailed(const char* row, const std::exception_ptr& failure)
{
    qDebug().noquote() << "[SETTINGS]" << row << "kept the stored value:" << errorMessage(failure);
}

}  // namespace

// Row indexes are positions in this list. The empty first entry holds the place of Auto:
// qualityOptions() puts the label there and chooseQuality() stores it as no value.
const QStringList PlaybackPreferencesController::kQualities = {QString(), QStringLiteral("4K"), QStringLiteral("HEVC"),
                                                               QStringLiteral("1080p"), QStringLiteral("720p"), QStringLiteral("SD")};
// bufferOptions() writes its labels by hand in this order, so adding or moving a level needs the
// same edit there.
const QStringList PlaybackPreferencesController::kBufferLevels = {QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
                                                                  QStringLiteral("max")};
const QList<int> PlaybackPreferencesController::kTriggerPercents = {0, 90, 95, 96, 97, 98, 99};

PlaybackPreferencesController::PlaybackPreferencesController(QObject* parent) : QObject(parent) {}

// Without a container nothing is loaded and the loaded flags stay false: the choose methods then
// change only memory, and the two backend setters do nothing.
void PlaybackPreferencesController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    // None of these is awaited. They may finish in any order, so no load may rely on what another
    // one has set.
    loadQuality();
    loadBuffer();
    loadTrigger();
    loadMultiScreen();
    loadAutoSwitch();
}

QStringList PlaybackPreferencesController::qualityOptions() const
{
    QStringList labels = kQualities;
    // The list is a copy, so the shared kQualities keeps its empty entry for lookups.
    labels[0] = pageLocalizations().prefsQualityAuto();
    return labels;
}

int PlaybackPreferencesController::qualityIndex() const
{
    // An empty stored text stands for Auto as well.
    if (!m_quality || m_quality->isEmpty())
        return 0;
    return int(kQualities.indexOf(*m_quality));
}

QStringList PlaybackPreferencesController::bufferOptions() const
{
    // The durations are label text only; what gets stored is the level name at the same index of
    // kBufferLevels.
    const AppLocalizations t = pageLocalizations();
    return {t.prefsBufferLow(QStringLiteral("15s")), t.prefsBufferMedium(QStringLiteral("30s")), t.prefsBufferHigh(QStringLiteral("60s")),
            t.prefsBufferMax(QStringLiteral("120s"))};
}

QStringList PlaybackPreferencesController::triggerOptions() const
{
    const AppLocalizations t = pageLocalizations();
    QStringList labels;
    for (const int percent : kTriggerPercents)
        labels << (percent == 0 ? t.prefsTriggerDisabled() : t.prefsTriggerPercent(QString::number(percent)));
    return labels;
}

// The controller may be destroyed while the read is suspended. The QPointer is then null, and
// members may be touched only after checking it; the other loads follow the same pattern.
QCoro::Task<> PlaybackPreferencesController::loadQuality()
{
    QPointer<PlaybackPreferencesController> self(this);
    const std::optional<QString> stored = co_await m_container->read(tokenStorageProvider)->getPreferredQuality();
    if (!self)
        co_return;
    m_quality = stored;
    m_qualityLoaded = true;
    emit qualityChanged();
}

QCoro::Task<> PlaybackPreferencesController::loadBuffer()
{
    QPointer<PlaybackPreferencesController> self(this);
    const std::optional<QString> stored = co_await m_container->read(tokenStorageProvider)->getBufferLevel();
    if (!self)
        co_return;
    // With nothing stored the row shows "medium", index 1. A stored text outside kBufferLevels is
    // kept and makes bufferIndex() -1.
    m_buffer = stored.value_or(QString::fromLatin1("medium"));
    m_bufferLoaded = true;
    emit bufferChanged();
}

QCoro::Task<> PlaybackPreferencesController::loadTrigger()
{
    QPointer<PlaybackPreferencesController> self(this);
    const int stored = co_await m_container->read(tokenStorageProvider)->getNextEpisodeTriggerPercent();
    if (!self)
        co_return;
    m_trigger = stored;
    m_triggerLoaded = true;
    emit triggerChanged();
}

void PlaybackPreferencesController::chooseQuality(int index)
{
    if (index < 0 || index >= kQualities.size())
        return;
    // Auto is saved as no value, not as the empty text of slot 0; index 2 saves "HEVC".
    const std::optional<QString> label = index == 0 ? std::nullopt : std::optional<QString>(kQualities.at(index));
    m_quality = label;
    emit qualityChanged();
    if (m_container)
        m_container->read(tokenStorageProvider)->savePreferredQuality(label);
}

void PlaybackPreferencesController::chooseBuffer(int index)
{
    if (index < 0 || index >= kBufferLevels.size())
        return;
    m_buffer = kBufferLevels.at(index);
    emit bufferChanged();
    if (m_container)
        m_container->read(tokenStorageProvider)->saveBufferLevel(m_buffer);
}

void PlaybackPreferencesController::chooseTrigger(int index)
{
    if (index < 0 || index >= kTriggerPercents.size())
        return;
    // The percentage itself is stored, not its index: index 3 stores 96.
    m_trigger = kTriggerPercents.at(index);
    emit triggerChanged();
    if (m_container)
        m_container->read(tokenStorageProvider)->saveNextEpisodeTriggerPercent(m_trigger);
}

// Both signals are needed: autoSwitchShown depends on m_autoMultiScreen but is notified by
// autoSwitchChanged, so multiScreenChanged alone would leave that row's visibility stale.
void PlaybackPreferencesController::showMultiScreen(bool allow)
{
    m_multiScreen = allow;
    emit multiScreenChanged();
    // The automatic switch row follows the switch above it at once.
    m_autoMultiScreen = allow;
    emit autoSwitchChanged();
}

QCoro::Task<> PlaybackPreferencesController::loadMultiScreen()
{
    QPointer<PlaybackPreferencesController> self(this);
    // Tracked apart from self, since the controller and the container can each go away during an
    // await, and m_container cannot be reached once the controller is gone.
    QPointer<Container> app(m_container);
    const auto storage = app->read(tokenStorageProvider);
    const bool stored = co_await storage->getAllowMultiScreen();
    if (!self)
        co_return;
    m_multiScreen = stored;
    m_multiScreenLoaded = true;
    emit multiScreenChanged();
    // The answer is judged against this number. If it is 0 here and the user flips the switch
    // while the request runs, it becomes 1 and the answer is ignored.
    const int changes = m_multiScreenChanges;
    try {
        if (!app)
            co_return;
        const HttpResponse reply = co_await app->read(dioProvider)->get(kSettingsPath);
        const bool allow = flag(settingsObject(reply.json), "allow_multi_screen", true);
        if (!self || m_multiScreenChanges != changes)
            co_return;
        co_await storage->saveAllowMultiScreen(allow);
        // Saving suspends too, so the counter is compared again before the row is touched.
        if (self && m_multiScreenChanges == changes)
            showMultiScreen(allow);
    } catch (...) {
        // A malformed reply also ends here; its checks throw before anything is saved.
        readFailed("multi-screen", std::current_exception());
    }
}

QCoro::Task<> PlaybackPreferencesController::loadAutoSwitch()
{
    QPointer<PlaybackPreferencesController> self(this);
    QPointer<Container> app(m_container);
    const auto storage = app->read(tokenStorageProvider);
    const bool storedSwitch = co_await storage->getAutoSourceSwitch();
    // Both values are read before m_autoLoaded is set, because autoSwitchShown() combines that
    // flag with m_autoMultiScreen.
    const bool storedMultiScreen = co_await storage->getAllowMultiScreen();
    if (!self)
        co_return;
    m_autoSwitch = storedSwitch;
    m_autoMultiScreen = storedMultiScreen;
    m_autoLoaded = true;
    emit autoSwitchChanged();
    // With one counter per switch, a change to one drops only its half of the reply.
    const int multiScreenChanges = m_multiScreenChanges;
    const int autoSwitchChanges = m_autoSwitchChanges;
    try {
        if (!app)
            co_return;
        // Until the reply is in, m_activeSources is 0, so the row may be visible but cannot be
        // changed. It stays so if the profile or the request fails.
        const Profile profile = co_await app->future(currentProfileProvider);
        if (!self || !app)
            co_return;
        // Kept for changeAutoSwitch(), which sends it along with the change.
        m_profileId = profile.id();
        std::vector<std::pair<QString, QString>> query;
        query.emplace_back(QString::fromLatin1("profile_id"), profile.id());
        const HttpResponse reply = co_await app->read(dioProvider)->get(kSettingsPath, std::move(query));
        const QJsonObject settings = settingsObject(reply.json);
        const bool autoSwitch = flag(settings, "auto_source_switch", false);
        const bool allow = flag(settings, "allow_multi_screen", true);
        const QJsonValue count = settings.value(QLatin1String("active_source_count"));
        // Missing or null counts as 0, but a text such as "2" fails the whole read before either
        // setting is saved.
        if (!count.isUndefined() && !count.isNull() && !count.isDouble())
            throw FormatError(QString::fromLatin1("active_source_count is not a number"));
        const double number = count.toDouble(0);
        // The clamp comes before the cast because converting a double outside the range of int is
        // undefined. 2.9 gives 2, 5e12 gives 1000000000.
        const int active = std::isfinite(number) ? int(std::clamp(std::trunc(number), -1e9, 1e9)) : 0;
        if (!self)
            co_return;
        // What the user changed while the read ran stays as they set it.
        if (m_autoSwitchChanges == autoSwitchChanges) {
            co_await storage->saveAutoSourceSwitch(autoSwitch);
            if (self && m_autoSwitchChanges == autoSwitchChanges)
                m_autoSwitch = autoSwitch;
        }
        // self is checked again because the save above may have suspended. Only this row's copy is
        // updated; m_multiScreen is left to loadMultiScreen().
        if (self && m_multiScreenChanges == multiScreenChanges) {
            co_await storage->saveAllowMultiScreen(allow);
            if (self && m_multiScreenChanges == multiScreenChanges)
                m_autoMultiScreen = allow;
        }
        if (!self)
            co_return;
        m_activeSources = active;
        emit autoSwitchChanged();
    } catch (...) {
        readFailed("auto source switch", std::current_exception());
    }
}

// Refused until the stored value is in, because loadMultiScreen() assigns that value without
// looking at the counter and would overwrite an earlier change.
void PlaybackPreferencesController::setMultiScreen(bool allow)
{
    if (m_multiScreenLoaded)
        changeMultiScreen(allow);
}

void PlaybackPreferencesController::setAutoSwitch(bool enabled)
{
    if (autoSwitchShown() && autoSwitchEnabled())
        changeAutoSwitch(enabled);
}

// Shows and stores the change, then sends it, and undoes both on failure. The previous value is
// not kept but taken as !allow, so the caller must pass a value that differs from the current one.
QCoro::Task<> PlaybackPreferencesController::changeMultiScreen(bool allow)
{
    QPointer<PlaybackPreferencesController> self(this);
    QPointer<Container> app(m_container);
    if (!app)
        co_return;
    const auto storage = app->read(tokenStorageProvider);
    // Counted before the first await, so a load in flight sees the change at its next comparison.
    ++m_multiScreenChanges;
    showMultiScreen(allow);
    co_await storage->saveAllowMultiScreen(allow);
    bool failed = false;
    try {
        // The container may have gone during the save; throwing sends that case through the same
        // rollback as a failed request.
        if (!app)
            throw ContainerDisposed();
        QJsonObject body;
        body.insert(QLatin1String("allow_multi_screen"), allow);
        co_await app->read(dioProvider)->patch(kSettingsPath, body);
    } catch (...) {
        readFailed("multi-screen change reverted;", std::current_exception());
        // Only noted here, because C++ does not allow co_await inside a catch handler and the
        // rollback has to await a save.
        failed = true;
    }
    if (!failed)
        co_return;
    if (self)
        showMultiScreen(!allow);
    // Outside the self check on purpose: the store is put back even when the controller is gone.
    co_await storage->saveAllowMultiScreen(!allow);
}

// Takes the same steps as changeMultiScreen() with its own counter. It carries on after the
// controller is destroyed, so each later use of a member is guarded by self.
QCoro::Task<> PlaybackPreferencesController::changeAutoSwitch(bool enabled)
{
    QPointer<PlaybackPreferencesController> self(this);
    QPointer<Container> app(m_container);
    if (!app)
        co_return;
    const auto storage = app->read(tokenStorageProvider);
    ++m_autoSwitchChanges;
    m_autoSwitch = enabled;
    emit autoSwitchChanged();
    co_await storage->saveAutoSourceSwitch(enabled);
    bool failed = false;
    try {
        if (!app)
            throw ContainerDisposed();
        QJsonObject body;
        body.insert(QLatin1String("auto_source_switch"), enabled);
        if (self && m_profileId)
            body.insert(QLatin1String("profile_id"), *m_profileId);
        co_await app->read(dioProvider)->patch(kSettingsPath, body);
    } catch (...) {
        readFailed("auto source switch change reverted;", std::current_exception());
        failed = true;
    }
    if (!failed)
        co_return;
    if (self) {
        m_autoSwitch = !enabled;
        emit autoSwitchChanged();
    }
    co_await storage->saveAutoSourceSwitch(!enabled);
}

}  // namespace velto

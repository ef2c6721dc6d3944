/*
 * Reads and writes the account's tokens in a SecureStore and everything else as text in QSettings,
 * both opened on first use. Preference calls go through getPref, setPref and removePref, which
 * first wait for a one-time move of older keys out of the secure storage; token calls skip that
 * wait. The typed getters and savers convert to and from text on top of those three. Coroutines
 * that touch members after a wait hold shared_from_this(), so the object has to be owned by a
 * shared_ptr.
 */
#include "storage/TokenStorage.h"

#include "storage/SecureStore.h"

#include <QDateTime>
#include <QDebug>
#include <QFuture>
#include <QPromise>
#include <QTimeZone>

#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

// Entries are looked up by this name and the key together, so changing it would make tokens saved
// earlier unreachable.
constexpr auto kKeychainService = "Velto Player";

// Keys an older layout kept in the secure storage; moved to the preferences once.
const char* const kLegacyKeys[] = {
    prefs::kDisclaimerAccepted,  prefs::kDefaultProfileId,         prefs::kThemeMode,
    prefs::kPreferredAudioLang,  prefs::kPreferredSubtitleLang,    prefs::kPreferredQuality,
    prefs::kBufferLevel,         prefs::kNextEpisodeTriggerPercent, prefs::kHomeSectionOrder,
    prefs::kDeviceId,            prefs::kAllowMultiScreen,          prefs::kAutoSourceSwitch,
    prefs::kDownloadsManifest,
};

constexpr int kAllowedTriggerPercents[] = {0, 90, 95, 96, 97, 98, 99};

// QSettings keeps changes in memory and returns no error from setValue or remove; sync writes them
// out, and the status then shows whether that worked.
void checkStatus(QSettings& settings, const char* action)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw PreferenceStoreError(QStringLiteral("Could not %1 the preferences").arg(QLatin1String(action)));
}

// One migration under way, finished however it ends.
struct MigrationRun {
    QPromise<void> promise;
    std::shared_ptr<QFuture<void>> future;
    std::shared_ptr<QFuture<void>>& running;
    // Puts the future in the caller's slot, where later callers find it. The slot is held by
    // reference, so its owner must outlive this object.
    explicit MigrationRun(std::shared_ptr<QFuture<void>>& slot) : running(slot)
    {
        promise.start();
        future = std::make_shared<QFuture<void>>(promise.future());
        running = future;
    }
    // Runs on a normal return and on an exception alike, so waiting callers are woken either way
    // and the slot does not keep a finished run.
    ~MigrationRun()
    {
        promise.finish();
        if (running == future)
            running.reset();
    }
};

QString base36(quint64 value)
{
    return QString::number(value, 36);
}

}  // namespace

const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider(QStringLiteral("tokenStorageProvider"),
                                                                   [](Ref) { return std::make_shared<TokenStorage>(); });

// A secure store given here is shared by the storages made from this override, while each of them
// calls the preference factory for itself on first use.
Override tokenStorageWith(std::shared_ptr<SecureStore> secure, TokenStorage::PreferenceFactory preferences)
{
    return Override::with(tokenStorageProvider, [secure = std::move(secure), preferences = std::move(preferences)](Ref) {
        return std::make_shared<TokenStorage>(secure, preferences);
    });
}

TokenStorage::TokenStorage(std::shared_ptr<SecureStore> secure, PreferenceFactory preferences)
    : m_secure(std::move(secure)), m_factory(std::move(preferences))
{
}

// Coroutines hold these handles, so the store stays valid for them while they wait.
std::shared_ptr<SecureStore> TokenStorage::secureHandle()
{
    if (!m_secure)
        m_secure = std::make_shared<KeychainSecureStore>(QString::fromLatin1(kKeychainService));
    return m_secure;
}

std::shared_ptr<QSettings> TokenStorage::prefsHandle()
{
    // Without a factory, QSettings picks its location from the organisation and application names
    // set on QCoreApplication, so these must be set before the first call.
    if (!m_prefs)
        m_prefs = m_factory ? std::shared_ptr<QSettings>(m_factory()) : std::make_shared<QSettings>();
    return m_prefs;
}

SecureStore& TokenStorage::secureStore()
{
    return *secureHandle();
}

QSettings& TokenStorage::sharedPrefs()
{
    return *prefsHandle();
}

// --- tokens ---

QCoro::Task<> TokenStorage::saveTokens(QString access, QString refresh)
{
    const auto store = secureHandle();
    co_await store->write(QString::fromLatin1(secure::kAccessToken), access);
    co_await store->write(QString::fromLatin1(secure::kRefreshToken), refresh);
}

QCoro::Task<std::optional<QString>> TokenStorage::getAccessToken()
{
    const auto store = secureHandle();
    co_return co_await store->read(QString::fromLatin1(secure::kAccessToken));
}

QCoro::Task<std::optional<QString>> TokenStorage::getRefreshToken()
{
    const auto store = secureHandle();
    co_return co_await store->read(QString::fromLatin1(secure::kRefreshToken));
}

QCoro::Task<bool> TokenStorage::hasTokens()
{
    const auto token = co_await getAccessToken();
    co_return token && !token->isEmpty();
}

QCoro::Task<> TokenStorage::clearAuth()
{
    const auto store = secureHandle();
    co_await store->remove(QString::fromLatin1(secure::kAccessToken));
    co_await store->remove(QString::fromLatin1(secure::kRefreshToken));
}

// --- migration ---

// Coroutines that use the storage after they waited hold it: its container may go meanwhile.
QCoro::Task<> TokenStorage::migrateIfNeeded()
{
    // This handle is declared before run, so it is destroyed after it: the destructor of run still
    // writes to m_migrating.
    const auto self = shared_from_this();
    if (m_migrated)
        co_return;
    const auto prefsHandle = TokenStorage::prefsHandle();
    QSettings& prefs = *prefsHandle;
    if (prefs.value(QString::fromLatin1(prefs::kMigratedMarker)).toString() == QLatin1String("true")) {
        m_migrated = true;
        co_return;
    }
    if (m_migrating) {
        co_await QFuture<void>(*m_migrating);
        co_return;
    }
    const MigrationRun run(m_migrating);
    const auto store = secureHandle();
    for (const char* key : kLegacyKeys) {
        const QString k = QString::fromLatin1(key);
        try {
            const auto legacy = co_await store->read(k);
            // A preference already set wins over the older value, which is then just deleted. The
            // new copy is synced before the secure one is removed, and a failure in between skips
            // the removal, so the older value stays where it was.
            if (legacy && !prefs.contains(k)) {
                prefs.setValue(k, *legacy);
                checkStatus(prefs, "write");
            }
            co_await store->remove(k);
        } catch (const std::exception& e) {
            // One key failing must not stop the others; nothing is reported.
            qDebug().noquote() << "[STORAGE] migration skipped" << k << ":" << e.what();
        }
    }
    // Written after the loop, so a run cut off midway starts over next time; keys moved before
    // that read as none and are passed over.
    prefs.setValue(QString::fromLatin1(prefs::kMigratedMarker), QStringLiteral("true"));
    checkStatus(prefs, "write");
    m_migrated = true;
}

// --- generic preferences ---

QCoro::Task<std::optional<QString>> TokenStorage::getPref(QString key)
{
    const auto self = shared_from_this();
    co_await migrateIfNeeded();
    QSettings& prefs = sharedPrefs();
    const QVariant v = prefs.value(key);
    // An invalid variant means the key is absent; an empty stored text is still returned as a
    // value.
    if (!v.isValid())
        co_return std::nullopt;
    co_return v.toString();
}

QCoro::Task<> TokenStorage::setPref(QString key, QString value)
{
    const auto self = shared_from_this();
    co_await migrateIfNeeded();
    QSettings& prefs = sharedPrefs();
    prefs.setValue(key, value);
    checkStatus(prefs, "write");
}

QCoro::Task<> TokenStorage::removePref(QString key)
{
    const auto self = shared_from_this();
    // The wait matters here: a removal made before the move would be undone when the move brings
    // the older value back.
    co_await migrateIfNeeded();
    QSettings& prefs = sharedPrefs();
    prefs.remove(key);
    checkStatus(prefs, "write");
}

// --- typed pairs ---

#define VELTO_TEXT_PREF(getter, saver, key)                                                         \
    QCoro::Task<std::optional<QString>> TokenStorage::getter() { co_return co_await getPref(QString::fromLatin1(key)); } \
    QCoro::Task<> TokenStorage::saver(QString value) { co_await setPref(QString::fromLatin1(key), value); }

VELTO_TEXT_PREF(getDefaultProfile, saveDefaultProfile, prefs::kDefaultProfileId)
VELTO_TEXT_PREF(getThemeMode, saveThemeMode, prefs::kThemeMode)
VELTO_TEXT_PREF(getAudioLanguage, saveAudioLanguage, prefs::kPreferredAudioLang)
VELTO_TEXT_PREF(getSubtitleLanguage, saveSubtitleLanguage, prefs::kPreferredSubtitleLang)
VELTO_TEXT_PREF(getBufferLevel, saveBufferLevel, prefs::kBufferLevel)
VELTO_TEXT_PREF(getHomeSections, saveHomeSections, prefs::kHomeSectionOrder)
VELTO_TEXT_PREF(getDownloadLocation, saveDownloadLocation, prefs::kDownloadLocation)
#undef VELTO_TEXT_PREF

QCoro::Task<> TokenStorage::clearDefaultProfile()
{
    co_await removePref(QString::fromLatin1(prefs::kDefaultProfileId));
}

QCoro::Task<std::optional<QString>> TokenStorage::getPreferredQuality()
{
    co_return co_await getPref(QString::fromLatin1(prefs::kPreferredQuality));
}

QCoro::Task<> TokenStorage::savePreferredQuality(std::optional<QString> label)
{
    if (label)
        co_await setPref(QString::fromLatin1(prefs::kPreferredQuality), *label);
    else
        co_await removePref(QString::fromLatin1(prefs::kPreferredQuality));
}

// toInt rejects text such as abc, and the list rejects numbers outside it: 95 stays 95, while 93
// becomes 0. It is applied on reading as well as on saving, so a value changed in the store by
// other means cannot get past it.
int TokenStorage::normaliseTriggerPercent(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    bool ok = false;
    const int value = text->toInt(&ok);
    if (!ok)
        return 0;
    for (int allowed : kAllowedTriggerPercents)
        if (allowed == value)
            return value;
    return 0;
}

QCoro::Task<int> TokenStorage::getNextEpisodeTriggerPercent()
{
    co_return normaliseTriggerPercent(co_await getPref(QString::fromLatin1(prefs::kNextEpisodeTriggerPercent)));
}

QCoro::Task<> TokenStorage::saveNextEpisodeTriggerPercent(int percent)
{
    const int value = normaliseTriggerPercent(QString::number(percent));
    co_await setPref(QString::fromLatin1(prefs::kNextEpisodeTriggerPercent), QString::number(value));
}

QCoro::Task<bool> TokenStorage::getAllowMultiScreen()
{
    const auto v = co_await getPref(QString::fromLatin1(prefs::kAllowMultiScreen));
    // An absent key gives true here and false in getAutoSourceSwitch, so the two settings start
    // out opposite.
    co_return !(v && *v == QLatin1String("false"));
}

QCoro::Task<> TokenStorage::saveAllowMultiScreen(bool allow)
{
    co_await setPref(QString::fromLatin1(prefs::kAllowMultiScreen), allow ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<bool> TokenStorage::getAutoSourceSwitch()
{
    const auto v = co_await getPref(QString::fromLatin1(prefs::kAutoSourceSwitch));
    co_return v && *v == QLatin1String("true");
}

QCoro::Task<> TokenStorage::saveAutoSourceSwitch(bool enabled)
{
    co_await setPref(QString::fromLatin1(prefs::kAutoSourceSwitch), enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

// --- device id ---

QCoro::Task<QString> TokenStorage::getOrCreateDeviceId()
{
    const auto self = shared_from_this();
    const auto stored = co_await getPref(QString::fromLatin1(prefs::kDeviceId));
    if (stored && !stored->isEmpty())
        co_return *stored;
    const auto now = QDateTime::currentDateTime();
    // The clock gives milliseconds, so the number ends in 000: 1700000000123 becomes
    // 1700000000123000.
    const qint64 micros = now.toMSecsSinceEpoch() * 1000;
    // Mix the local time and a fresh object's identity, as the id only has to be unlikely to repeat.
    const auto marker = std::make_unique<int>(0);
    // The fixed seed adds no randomness; the variation comes from the time text and the address of
    // marker.
    const quint64 hash = qHashMulti(0x9e3779b9u, now.toString(Qt::ISODateWithMs), quintptr(marker.get()));
    const QString id = QString::number(micros) + QLatin1Char('-') + base36(hash);
    // Stored before it is returned: when the write fails, this throws and no id is handed out that
    // the next run would not know.
    co_await setPref(QString::fromLatin1(prefs::kDeviceId), id);
    co_return id;
}

// --- forgetting ---

QCoro::Task<> TokenStorage::clear()
{
    const auto self = shared_from_this();
    // Tokens go first: if the secure storage fails, this throws and the preferences stay as they
    // were.
    co_await clearAuth();
    const auto handle = prefsHandle();
    QSettings& prefs = *handle;
    // allKeys returns a list of its own, so removing keys does not disturb the loop.
    for (const QString& key : prefs.allKeys()) {
        if (key == QLatin1String(prefs::kDisclaimerAccepted) || key == QLatin1String(prefs::kDeviceId))
            continue;
        prefs.remove(key);
    }
    // The marker went too: the next start runs the (by then empty) move again.
    checkStatus(prefs, "write");
}

}  // namespace velto

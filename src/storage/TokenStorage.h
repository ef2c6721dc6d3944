// The one place that keeps local state between runs: the account's tokens in the protected
// storage, and every preference (device id, download list...) in the preference store.
// Every access is asynchronous. Each container has one (tokenStorageProvider).
#pragma once

#include "base/Errors.h"
#include "state/Container.h"

#include <QFuture>
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

class SecureStore;

class PreferenceStoreError : public AppException {
public:
    using AppException::AppException;
};

namespace prefs {
inline constexpr auto kDisclaimerAccepted = "disclaimer_accepted";
inline constexpr auto kDefaultProfileId = "default_profile_id";
inline constexpr auto kThemeMode = "theme_mode";
inline constexpr auto kPreferredAudioLang = "preferred_audio_lang";
inline constexpr auto kPreferredSubtitleLang = "preferred_subtitle_lang";
inline constexpr auto kPreferredQuality = "preferred_quality";
inline constexpr auto kBufferLevel = "buffer_level";
inline constexpr auto kNextEpisodeTriggerPercent = "next_episode_trigger_percent";
inline constexpr auto kHomeSectionOrder = "home_section_order";
inline constexpr auto kDeviceId = "device_id";
inline constexpr auto kAllowMultiScreen = "allow_multi_screen";
inline constexpr auto kAutoSourceSwitch = "auto_source_switch";
inline constexpr auto kDownloadsManifest = "downloads_manifest";
inline constexpr auto kDownloadLocation = "download_location";
inline constexpr auto kMigratedMarker = "_prefs_migrated_v1";
}  // namespace prefs

namespace secure {
inline constexpr auto kAccessToken = "access_token";
inline constexpr auto kRefreshToken = "refresh_token";
}  // namespace secure

class TokenStorage : public std::enable_shared_from_this<TokenStorage> {
public:
    using PreferenceFactory = std::function<std::unique_ptr<QSettings>()>;
    // Without backends, the first use opens the system keyring and the platform's preference store.
    TokenStorage() = default;
    TokenStorage(std::shared_ptr<SecureStore> secure, PreferenceFactory preferences);

    SecureStore& secureStore();
    // The same, as a handle that stays valid for a coroutine while the storage goes.
    std::shared_ptr<SecureStore> secureHandle();

    // Tokens: straight on the secure storage, without waiting for the migration.
    QCoro::Task<> saveTokens(QString access, QString refresh);
    QCoro::Task<std::optional<QString>> getAccessToken();
    QCoro::Task<std::optional<QString>> getRefreshToken();
    QCoro::Task<bool> hasTokens();
    QCoro::Task<> clearAuth();

    // Generic preference access, open to every feature for keys without a typed pair.
    QCoro::Task<std::optional<QString>> getPref(QString key);
    QCoro::Task<> setPref(QString key, QString value);
    QCoro::Task<> removePref(QString key);

    QCoro::Task<std::optional<QString>> getDefaultProfile();
    QCoro::Task<> saveDefaultProfile(QString profileId);
    QCoro::Task<> clearDefaultProfile();
    QCoro::Task<std::optional<QString>> getThemeMode();
    QCoro::Task<> saveThemeMode(QString mode);
    QCoro::Task<std::optional<QString>> getAudioLanguage();
    QCoro::Task<> saveAudioLanguage(QString language);
    QCoro::Task<std::optional<QString>> getSubtitleLanguage();
    QCoro::Task<> saveSubtitleLanguage(QString language);
    QCoro::Task<std::optional<QString>> getPreferredQuality();
    // Saving none removes the key.
    QCoro::Task<> savePreferredQuality(std::optional<QString> label);
    QCoro::Task<std::optional<QString>> getBufferLevel();
    QCoro::Task<> saveBufferLevel(QString level);
    // 0 (off), 90, 95, 96, 97, 98 or 99; any other value reads and saves as 0.
    QCoro::Task<int> getNextEpisodeTriggerPercent();
    QCoro::Task<> saveNextEpisodeTriggerPercent(int percent);
    QCoro::Task<std::optional<QString>> getHomeSections();
    QCoro::Task<> saveHomeSections(QString order);
    // False only for the exact text "false".
    QCoro::Task<bool> getAllowMultiScreen();
    QCoro::Task<> saveAllowMultiScreen(bool allow);
    // True only for the exact text "true".
    QCoro::Task<bool> getAutoSourceSwitch();
    QCoro::Task<> saveAutoSourceSwitch(bool enabled);
    QCoro::Task<std::optional<QString>> getDownloadLocation();
    QCoro::Task<> saveDownloadLocation(QString folder);

    // This installation's opaque id towards the backend, created on first use; survives clear().
    QCoro::Task<QString> getOrCreateDeviceId();

    // Forgets the tokens and every preference but the accepted disclaimer and the device id.
    QCoro::Task<> clear();

    // The preference store handle (opened on first use, kept while the storage lives).
    QSettings& sharedPrefs();

private:
    std::shared_ptr<QSettings> prefsHandle();
    QCoro::Task<> migrateIfNeeded();
    static int normaliseTriggerPercent(const std::optional<QString>& text);

    std::shared_ptr<SecureStore> m_secure;
    PreferenceFactory m_factory;
    std::shared_ptr<QSettings> m_prefs;
    bool m_migrated = false;
    // The migration under way: readers that come meanwhile wait for it instead of running their own.
    std::shared_ptr<QFuture<void>> m_migrating;
};

// The container's token storage, made on first read: the system keyring and the platform's
// preference store, unless an override gives other backends (tokenStorageWith).
extern const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider;
// Gives each container that takes it a token storage of its own over these backends (the
// application's options, tests).
Override tokenStorageWith(std::shared_ptr<SecureStore> secure, TokenStorage::PreferenceFactory preferences = {});

}  // namespace velto

// The one place that keeps local state between runs: the account's tokens in the protected
// storage, and every preference (device id, download list...) in the preference store.
// Every member is static and asynchronous.
#pragma once

#include "base/Errors.h"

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

class TokenStorage {
public:
    TokenStorage() = delete;

    // The backends. The application sets them once at start; tests set their own. Without a
    // call, the first use opens the system keyring and the platform's preference store.
    using PreferenceFactory = std::function<std::unique_ptr<QSettings>()>;
    static void configure(std::shared_ptr<SecureStore> secure, PreferenceFactory preferences);
    // Forgets the backends and the process-wide state (the open store, the migration flag).
    static void reset();
    static SecureStore& secureStore();
    // The same, as a handle that stays valid for a coroutine while the store is replaced.
    static std::shared_ptr<SecureStore> secureHandle();

    // Tokens: straight on the secure storage, without waiting for the migration.
    static QCoro::Task<> saveTokens(QString access, QString refresh);
    static QCoro::Task<std::optional<QString>> getAccessToken();
    static QCoro::Task<std::optional<QString>> getRefreshToken();
    static QCoro::Task<bool> hasTokens();
    static QCoro::Task<> clearAuth();

    // Generic preference access, open to every feature for keys without a typed pair.
    static QCoro::Task<std::optional<QString>> getPref(QString key);
    static QCoro::Task<> setPref(QString key, QString value);
    static QCoro::Task<> removePref(QString key);

    static QCoro::Task<std::optional<QString>> getDefaultProfile();
    static QCoro::Task<> saveDefaultProfile(QString profileId);
    static QCoro::Task<> clearDefaultProfile();
    static QCoro::Task<std::optional<QString>> getThemeMode();
    static QCoro::Task<> saveThemeMode(QString mode);
    static QCoro::Task<std::optional<QString>> getAudioLanguage();
    static QCoro::Task<> saveAudioLanguage(QString language);
    static QCoro::Task<std::optional<QString>> getSubtitleLanguage();
    static QCoro::Task<> saveSubtitleLanguage(QString language);
    static QCoro::Task<std::optional<QString>> getPreferredQuality();
    // Saving none removes the key.
    static QCoro::Task<> savePreferredQuality(std::optional<QString> label);
    static QCoro::Task<std::optional<QString>> getBufferLevel();
    static QCoro::Task<> saveBufferLevel(QString level);
    // 0 (off), 90, 95, 96, 97, 98 or 99; any other value reads and saves as 0.
    static QCoro::Task<int> getNextEpisodeTriggerPercent();
    static QCoro::Task<> saveNextEpisodeTriggerPercent(int percent);
    static QCoro::Task<std::optional<QString>> getHomeSections();
    static QCoro::Task<> saveHomeSections(QString order);
    // False only for the exact text "false".
    static QCoro::Task<bool> getAllowMultiScreen();
    static QCoro::Task<> saveAllowMultiScreen(bool allow);
    // True only for the exact text "true".
    static QCoro::Task<bool> getAutoSourceSwitch();
    static QCoro::Task<> saveAutoSourceSwitch(bool enabled);
    static QCoro::Task<std::optional<QString>> getDownloadLocation();
    static QCoro::Task<> saveDownloadLocation(QString folder);

    // This installation's opaque id towards the backend, created on first use; survives clear().
    static QCoro::Task<QString> getOrCreateDeviceId();

    // Forgets the tokens and every preference but the accepted disclaimer and the device id.
    static QCoro::Task<> clear();

    // The shared preference store handle (opened on first use, kept for the process).
    static QSettings& sharedPrefs();

private:
    static std::shared_ptr<QSettings> prefsHandle();
    static QCoro::Task<> migrateIfNeeded();
    static int normaliseTriggerPercent(const std::optional<QString>& text);
};

}  // namespace velto

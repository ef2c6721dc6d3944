// The player over libmpv. Commands go to the engine as argument arrays only (never as one command
// line), property writes have their status read, and the engine's events are read on the UI
// thread: libmpv's wake-up is posted to this object's event loop.
//
// libmpv cannot load an item before the video view has created its render context (the picture
// would be lost), so an open() issued earlier waits for that moment; stop() or a later open()
// replaces it.
//
// Addresses come from providers, and libmpv opens far more than streams (local files, devices,
// filter graphs, edit lists, memory): open() hands libmpv only what isOpenableAddress() accepts,
// and fails every other address as a load error, with nothing opened.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

struct mpv_handle;
struct mpv_event_property;
struct mpv_event_log_message;

namespace velto {

class MpvSession;

class MediaKitPlayer final : public UnifiedPlayer {
    Q_OBJECT

public:
    // Throws MediaEngineError when libmpv cannot start.
    explicit MediaKitPlayer(QObject* parent = nullptr);
    ~MediaKitPlayer() override;

    QCoro::Task<> open(QString url, OpenOptions options = {}) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> playOrPause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(Duration position) override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> setAudioTrack(UnifiedAudioTrack track) override;
    QCoro::Task<> setSubtitleTrack(UnifiedSubtitleTrack track) override;
    QCoro::Task<> applyConfiguration(PropertyMap properties) override;
    QQuickItem* buildVideoWidget(QQuickItem* parent, const QString& key = {}) override;
    QCoro::Task<> dispose() override;

    bool isDisposed() const override { return !m_player; }
    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }
    Duration position() const override { return m_position; }
    Duration duration() const override { return m_duration; }
    std::optional<int> width() const override { return m_size.width; }
    std::optional<int> height() const override { return m_size.height; }
    UnifiedTracks tracks() const override { return m_tracks; }
    UnifiedActiveTrack activeTrack() const override { return m_activeTrack; }
    QString subtitleText() const override { return m_subtitleText; }

    // The libmpv engine, or null once disposed.
    mpv_handle* nativePlayer() const;
    // The engine as the video view holds it; null once disposed.
    std::shared_ptr<MpvSession> session() const { return m_player; }
    // Whether an open() waits for the video view's render context.
    bool hasPendingLoad() const { return m_pendingLoad.has_value(); }

    // How often `position` is told to QML at most.
    static constexpr int kPositionNotifyIntervalMs = 250;
    // How long the engine must stay idle while playing before it counts as waiting for data.
    static constexpr int kIdleIsWaitMs = 150;

private:
    struct Load {
        QString url;
        OpenOptions options;
    };

    void ensureUsable() const;
    void release();
    void readEvents();
    void onRenderContext(bool ready);
    void issueLoad(Load load);
    void refuseLoad(const QString& url);
    void handleProperty(uint64_t id, const mpv_event_property& property);
    void handleLog(const mpv_event_log_message& message);
    void handleLoadHook(uint64_t hookId);
    void handleEndOfItem();

    int command(std::initializer_list<const char*> args);
    bool setProperty(const char* name, const QString& value);
    void resetEngineSelection();

    void publishPlaying(bool playing);
    void publishBuffering();
    void publishPosition(Duration position);
    void publishDuration(Duration duration);
    void publishSize(VideoSize size);
    void publishTracks(UnifiedTracks tracks);
    void publishActiveTrack(UnifiedActiveTrack track);
    void publishPositionToQml();
    void updateSubtitleRendering(const QVariant& trackList);
    // libmpv's own selection, for the kinds the user has not chosen in this item.
    void publishEngineSelection(const UnifiedActiveTrack& selected);
    void forgetChosenTracks();

    std::shared_ptr<MpvSession> m_player;  // the engine, shared with the video view

    std::optional<Load> m_pendingLoad;  // waits for the render context
    int64_t m_loadingEntryId = -1;      // libmpv's playlist entry of the last load
    std::optional<HttpHeaders> m_loadingHeaders;
    bool m_loadingLive = false;
    bool m_loadingDownloadedFile = false;
    bool m_itemStarted = false;  // libmpv began the item loaded last
    bool m_selectionResetPending = false;
    bool m_hasItem = false;  // an item was opened and is neither stopped nor replaced by nothing

    bool m_paused = false;
    bool m_pausedForCache = false;
    bool m_coreIdle = false;
    bool m_coreIdleLasted = false;
    bool m_awaitingRestart = false;  // a load or a seek has not restarted playback yet
    QTimer m_coreIdleTimer;
    bool m_playing = false;
    bool m_buffering = false;
    Duration m_position{0};
    Duration m_duration{0};
    VideoSize m_size;
    UnifiedTracks m_tracks;
    UnifiedActiveTrack m_activeTrack;
    // Set through setAudioTrack / setSubtitleTrack since the item was loaded.
    bool m_audioChosen = false;
    bool m_subtitleChosen = false;
    QString m_subtitleText;
    bool m_pictureSubtitles = false;

    QTimer m_positionThrottle;
    bool m_positionDirty = false;
};

// The log text with every URL cut down to its scheme, host and last path segment: stream
// addresses carry user names and passwords in their paths and queries.
QString redactUrls(const QString& text);

// Whether a libmpv log message of level "error" is one of the player's error texts.
bool isPlayerErrorMessage(const QString& module, const QString& text);

// The network streams providers send: the web, RTMP and RTSP with their secure forms, RTP and UDP.
inline constexpr const char* kStreamSchemes[] = {"http", "https", "rtmp", "rtmps", "rtsp", "rtsps", "rtp", "srtp", "udp"};
// Whether the engine opens the address: a stream in one of kStreamSchemes (any case), or, for a
// downloaded item only, a local file (an absolute path or a "file://" address).
bool isOpenableAddress(const QString& address, bool downloadedFile);

}  // namespace velto

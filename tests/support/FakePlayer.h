// A scripted player for logic tests (screens, presets) that need no engine: it records every call
// as a line of text and publishes what the test tells it, with the same rules as the real player
// (values told only when they change, open tells playing, stop returns the selection to "auto",
// track choices only among the current tracks).
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QStringList>

namespace velto::test {

class FakePlayer final : public UnifiedPlayer {
    Q_OBJECT

public:
    using UnifiedPlayer::UnifiedPlayer;

    // "open <url>", "open <url> live", "open <url> headers User-Agent=x", "play", "pause",
    // "playOrPause", "stop", "seek <ms>", "rate <r>", "aid <id>", "sid <id>", "set <name>=<value>",
    // "dispose".
    QStringList calls;
    // Every applyConfiguration call, as given.
    QList<PropertyMap> configurations;
    // What the engine would report; track choices look among the published tracks.
    void publishPlaying(bool playing);
    void publishBuffering(bool buffering);
    void publishPosition(Duration position);
    void publishDuration(Duration duration);
    void publishTracks(const UnifiedTracks& tracks);
    void publishError(const QString& error) { emit errorStream(error); }
    void publishAudioParams(const UnifiedAudioParams& params) { emit audioParamsStream(params); }
    void publishSize(std::optional<int> width, std::optional<int> height);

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

    bool isDisposed() const override { return m_disposed; }
    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }
    Duration position() const override { return m_position; }
    Duration duration() const override { return m_duration; }
    std::optional<int> width() const override { return m_width; }
    std::optional<int> height() const override { return m_height; }
    UnifiedTracks tracks() const override { return m_tracks; }
    UnifiedActiveTrack activeTrack() const override { return m_activeTrack; }
    QString subtitleText() const override { return {}; }

signals:
    // Each call as it is recorded: what a test keeps of a player that is deleted meanwhile.
    void called(const QString& call);

private:
    void record(const QString& call)
    {
        calls << call;
        emit called(call);
    }
    void ensureUsable() const;
    void publishActiveTrack(const UnifiedActiveTrack& track);

    bool m_disposed = false;
    bool m_playing = false;
    bool m_buffering = false;
    Duration m_position{0};
    Duration m_duration{0};
    std::optional<int> m_width;
    std::optional<int> m_height;
    UnifiedTracks m_tracks;
    UnifiedActiveTrack m_activeTrack;
};

}  // namespace velto::test

// The settings' playback rows: three local preferences (the default quality, the buffer level,
// the next-episode trigger) and two settings of the backend mirrored in the preference store
// (multi-screen for the account, the automatic source switch for the profile). Every row shows
// nothing until its stored value is read; the backend rows then replace it with the backend's.
// Changes show at once; a backend change that fails puts the previous value back, silently.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace velto {

class PlaybackPreferencesController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // "Auto" then the quality labels; the index of the stored label, 0 for none, -1 for a label
    // that is none of these (the detail page stores whatever variant the user picked).
    Q_PROPERTY(QStringList qualityOptions READ qualityOptions CONSTANT)
    Q_PROPERTY(int qualityIndex READ qualityIndex NOTIFY qualityChanged)
    Q_PROPERTY(bool qualityLoaded READ qualityLoaded NOTIFY qualityChanged)
    Q_PROPERTY(QStringList bufferOptions READ bufferOptions CONSTANT)
    Q_PROPERTY(int bufferIndex READ bufferIndex NOTIFY bufferChanged)
    Q_PROPERTY(bool bufferLoaded READ bufferLoaded NOTIFY bufferChanged)
    Q_PROPERTY(QStringList triggerOptions READ triggerOptions CONSTANT)
    Q_PROPERTY(int triggerIndex READ triggerIndex NOTIFY triggerChanged)
    Q_PROPERTY(bool triggerLoaded READ triggerLoaded NOTIFY triggerChanged)
    Q_PROPERTY(bool multiScreen READ multiScreen NOTIFY multiScreenChanged)
    Q_PROPERTY(bool multiScreenLoaded READ multiScreenLoaded NOTIFY multiScreenChanged)
    // The automatic switch row exists only once loaded and while multi-screen is off; it can be
    // changed only with at least two active sources, and shows off otherwise.
    Q_PROPERTY(bool autoSwitchShown READ autoSwitchShown NOTIFY autoSwitchChanged)
    Q_PROPERTY(bool autoSwitchEnabled READ autoSwitchEnabled NOTIFY autoSwitchChanged)
    Q_PROPERTY(bool autoSwitchChecked READ autoSwitchChecked NOTIFY autoSwitchChanged)
    Q_PROPERTY(int activeSourceCount READ activeSourceCount NOTIFY autoSwitchChanged)

public:
    // The stored values of the lists, in their order.
    static const QStringList kQualities;   // "" (Auto), "4K", "HEVC", "1080p", "720p", "SD"
    static const QStringList kBufferLevels;  // "low", "medium", "high", "max"
    static const QList<int> kTriggerPercents;  // 0, 90, 95, 96, 97, 98, 99

    explicit PlaybackPreferencesController(QObject* parent = nullptr);

    QStringList qualityOptions() const;
    int qualityIndex() const;
    bool qualityLoaded() const { return m_qualityLoaded; }
    QStringList bufferOptions() const;
    int bufferIndex() const { return int(kBufferLevels.indexOf(m_buffer)); }
    bool bufferLoaded() const { return m_bufferLoaded; }
    QStringList triggerOptions() const;
    int triggerIndex() const { return int(kTriggerPercents.indexOf(m_trigger)); }
    bool triggerLoaded() const { return m_triggerLoaded; }
    bool multiScreen() const { return m_multiScreen; }
    bool multiScreenLoaded() const { return m_multiScreenLoaded; }
    bool autoSwitchShown() const { return m_autoLoaded && !m_autoMultiScreen; }
    bool autoSwitchEnabled() const { return m_activeSources > 1; }
    bool autoSwitchChecked() const { return autoSwitchEnabled() && m_autoSwitch; }
    int activeSourceCount() const { return m_activeSources; }

    Q_INVOKABLE void chooseQuality(int index);
    Q_INVOKABLE void chooseBuffer(int index);
    Q_INVOKABLE void chooseTrigger(int index);
    Q_INVOKABLE void setMultiScreen(bool allow);
    Q_INVOKABLE void setAutoSwitch(bool enabled);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void qualityChanged();
    void bufferChanged();
    void triggerChanged();
    void multiScreenChanged();
    void autoSwitchChanged();

private:
    QCoro::Task<> loadQuality();
    QCoro::Task<> loadBuffer();
    QCoro::Task<> loadTrigger();
    QCoro::Task<> loadMultiScreen();
    QCoro::Task<> loadAutoSwitch();
    QCoro::Task<> changeMultiScreen(bool allow);
    QCoro::Task<> changeAutoSwitch(bool enabled);
    // The multi-screen value as both backend rows show it.
    void showMultiScreen(bool allow);

    QPointer<Container> m_container;
    std::optional<QString> m_quality;
    bool m_qualityLoaded = false;
    QString m_buffer = QStringLiteral("medium");
    bool m_bufferLoaded = false;
    int m_trigger = 0;
    bool m_triggerLoaded = false;
    bool m_multiScreen = true;
    bool m_multiScreenLoaded = false;
    bool m_autoSwitch = false;
    bool m_autoMultiScreen = true;
    int m_activeSources = 0;
    bool m_autoLoaded = false;
    // Bumped by each change the user makes: a read begun before it no longer overwrites it.
    int m_multiScreenChanges = 0;
    int m_autoSwitchChanges = 0;
    std::optional<QString> m_profileId;
};

}  // namespace velto

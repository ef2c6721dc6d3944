// What a poster card shows of its title and how it reads the remote's Select key: the effective
// progress (a live channel's programme before the host's value), the rating and NEW badges, the
// programme line, the spoken label, the poster's decode width, and the 550 ms Select hold that
// tells a press (activation on release) from a hold (the quick actions, no activation).
#pragma once

#include "features/catalogue/ProgrammeClock.h"
#include "records/Channel.h"
#include "ui/widgets/SelectHold.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ChannelCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velto::Channel channel READ channel WRITE setChannel NOTIFY changed)
    // A fraction from 0 to 1, or undefined.
    Q_PROPERTY(QVariant progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(bool isWatched READ isWatched WRITE setWatched NOTIFY changed)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY changed)
    Q_PROPERTY(int holdInterval READ holdInterval WRITE setHoldInterval NOTIFY holdIntervalChanged)

    Q_PROPERTY(QVariant effectiveProgress READ effectiveProgressValue NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY changed)
    Q_PROPERTY(bool showsRating READ showsRating NOTIFY changed)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
    Q_PROPERTY(bool isComingSoon READ isComingSoon NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString programmeTitle READ programmeTitle NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    // Whether the shared programme clock redraws the card (a live channel with a guide).
    Q_PROPERTY(bool followsClock READ followsClock NOTIFY changed)

public:
    static constexpr int kHoldMs = SelectHold::kHoldMs;
    static constexpr int kDefaultDecodeWidth = 260;
    static constexpr qint64 kNewForSeconds = 172800;

    explicit ChannelCardController(QObject* parent = nullptr);

    const Channel& channel() const { return m_channel; }
    void setChannel(const Channel& channel);
    QVariant progress() const;
    void setProgress(const QVariant& progress);
    bool isWatched() const { return m_watched; }
    void setWatched(bool watched);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    int holdInterval() const { return m_hold.holdInterval(); }
    void setHoldInterval(int ms);

    std::optional<double> effectiveProgress() const;
    bool showsProgress() const;
    double progressFraction() const;
    bool showsRating() const;
    QString ratingText() const;
    bool isNew() const;
    bool isComingSoon() const { return m_channel.isComingSoon(); }
    QString title() const { return m_channel.localizedTitle(m_languageCode); }
    QString programmeTitle() const;
    QString accessibleLabel() const;
    bool followsClock() const { return bool(m_clockWatch); }

    // Twice the card's width in whole pixels; 260 without a width.
    Q_INVOKABLE static int posterDecodeWidth(const QVariant& width);
    // A Select or Enter event (the television layout): true when consumed, false for other keys.
    Q_INVOKABLE bool selectKey(int key, bool pressed, bool autoRepeat);

signals:
    void changed();
    void holdIntervalChanged();
    // A press shorter than the hold ended.
    void activated();
    // The key was held for the whole hold; its release activates nothing.
    void held();

private:
    QVariant effectiveProgressValue() const;
    // A live channel whose guide has a programme now or later follows the clock.
    void followClock();

    Channel m_channel;
    std::optional<double> m_progress;
    bool m_watched = false;
    QString m_languageCode = QStringLiteral("en");
    SelectHold m_hold;
    ProgrammeClock::Watch m_clockWatch;
};

}  // namespace velto

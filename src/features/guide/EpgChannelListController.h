// The guide's channel list: the two-hour window (from the last full or half hour of the time last
// read, re-read every minute while at the live position, moved forward 30 minutes at a time), the
// focused row and programme of the recycled list, the remote-control keys with the 550 ms hold of
// Select, and the request for more channels near the end.
#pragma once

#include "features/guide/EpgPrograms.h"
#include "features/guide/TvEpgGuideController.h"
#include "ui/widgets/SelectHold.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace velto {

class EpgChannelListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velto::TvEpgGuideController* guide READ guide WRITE setGuide NOTIFY guideChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY windowChanged)
    Q_PROPERTY(QDateTime windowStart READ windowStart NOTIFY windowChanged)
    Q_PROPERTY(QDateTime windowEnd READ windowEnd NOTIFY windowChanged)
    Q_PROPERTY(bool atLivePosition READ atLivePosition NOTIFY windowChanged)
    Q_PROPERTY(QString nowText READ nowText WRITE setNowText NOTIFY windowChanged)
    Q_PROPERTY(QStringList rulerLabels READ rulerLabels NOTIFY windowChanged)
    Q_PROPERTY(double nowFraction READ nowFraction NOTIFY windowChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY focusChanged)
    Q_PROPERTY(int focusedProgramIndex READ focusedProgramIndex NOTIFY focusChanged)
    Q_PROPERTY(int holdInterval READ holdInterval WRITE setHoldInterval NOTIFY timingChanged)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval NOTIFY timingChanged)

public:
    static constexpr int kHoldMs = SelectHold::kHoldMs;
    static constexpr int kTickMs = 60000;
    // Within this many rows of the end, a focus move asks for more channels.
    static constexpr int kLoadMoreRows = 5;

    explicit EpgChannelListController(QObject* parent = nullptr);

    TvEpgGuideController* guide() const { return m_guide; }
    void setGuide(TvEpgGuideController* guide);
    const QDateTime& now() const { return m_now; }
    const QDateTime& windowStart() const { return m_windowStart; }
    QDateTime windowEnd() const { return m_windowStart.addMSecs(epg::kWindowMs); }
    bool atLivePosition() const;
    const QString& nowText() const { return m_nowText; }
    void setNowText(const QString& text);
    QStringList rulerLabels() const;
    // -1 outside the window.
    double nowFraction() const;
    int focusedIndex() const { return m_focusedIndex; }
    int focusedProgramIndex() const { return m_focusedProgramIndex; }
    int holdInterval() const { return m_hold.holdInterval(); }
    void setHoldInterval(int ms);
    int tickInterval() const { return m_tickTimer.interval(); }
    void setTickInterval(int ms);

    // The keys of the focused row; each returns whether it consumed the key.
    Q_INVOKABLE bool up();
    Q_INVOKABLE bool down();
    Q_INVOKABLE bool right();
    Q_INVOKABLE bool left();
    Q_INVOKABLE bool escape();
    Q_INVOKABLE void selectPressed(int key);
    Q_INVOKABLE void selectReleased(int key);
    // A row took the focus (keys, or the list taking it again).
    Q_INVOKABLE void rowFocused(int index);
    // The list takes the focus: on the row last focused.
    Q_INVOKABLE void takeFocus() { rowFocused(m_focusedIndex); }
    // The minute tick, by hand (tests).
    Q_INVOKABLE void tick();

signals:
    void guideChanged();
    void windowChanged();
    void focusChanged();
    void timingChanged();
    // The view brings row `index` to the middle.
    void scrollRequested(int index);
    // The same at once, without scrolling: the list is another entry's, which starts at its top
    // whatever the last one's position was.
    void positionRequested(int index);
    // The hold of Select (or the pointer's secondary press) on row `index`.
    void quickActionsRequested(int index);

private:
    void updateWindow();
    void shiftWindowForward();
    void resetToLive();
    void notifyFocusedProgram();
    void onChannelsReplaced(bool anotherEntry);
    std::optional<Channel> focusedChannel() const;
    qint64 nowMs() const { return m_now.toMSecsSinceEpoch(); }

    QPointer<TvEpgGuideController> m_guide;
    QDateTime m_now;
    QDateTime m_windowStart;
    QString m_nowText = QStringLiteral("Now");
    int m_focusedIndex = 0;
    int m_focusedProgramIndex = -1;
    QTimer m_tickTimer;
    SelectHold m_hold;
};

}  // namespace velto

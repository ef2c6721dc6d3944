// The order of channel switches of the live-TV player. Requests within the switch delay of each
// other make one, to the last target asked for; switches run one at a time: a request while one
// runs is kept (the latest wins) and carried out once the running switch has ended, and after a
// switch that changed the channel only once the settling time is over. A target outside the
// list or equal to the channel shown is no switch.
#pragma once

#include "features/livetv/LiveTvTimings.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

class ChannelZapper : public QObject {
    Q_OBJECT

public:
    // Carries out one switch; true when the channel changed (then the settling time follows).
    using Perform = std::function<QCoro::Task<bool>(int target)>;

    // `current` and `count` give the channel shown and the length of the list.
    ChannelZapper(const LiveTvTimings& timings, std::function<int()> current, std::function<int()> count, Perform perform,
                  QObject* parent = nullptr);

    void setTimings(const LiveTvTimings& timings);

    // A switch to `target` after the switch delay; a later request within it replaces this one.
    void request(int target);

    bool isSwitching() const { return m_switching; }
    std::optional<int> pending() const { return m_pending; }
    // Nothing is carried out any more (the page leaves or closed); a running switch ends by itself.
    void close();

signals:
    void switchingChanged();

private:
    bool isSwitchTarget(int target) const;
    QCoro::Task<> run(int target);
    // The switch itself, while switching.
    QCoro::Task<> carryOut(int target);
    void finish();
    void setSwitching(bool switching);

    const std::function<int()> m_current;
    const std::function<int()> m_count;
    const Perform m_perform;
    QTimer m_delay;
    QTimer m_settle;
    int m_requested = -1;
    std::optional<int> m_pending;
    bool m_switching = false;
    bool m_closed = false;
};

}  // namespace velto

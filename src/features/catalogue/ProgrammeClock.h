// The one clock behind every live programme line: a 30 s tick that runs only while some card
// shows a channel with a guide, so all lines move on together and idle cards cost no timer.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace velto {

class ProgrammeClock : public QObject {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 30000;

    // Keeps the clock running while it lives and calls its function on every tick.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept;
        Watch& operator=(Watch&& other) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { reset(); }
        explicit operator bool() const { return bool(m_connection); }
        void reset();

    private:
        friend class ProgrammeClock;
        explicit Watch(QMetaObject::Connection connection) : m_connection(connection) {}
        QMetaObject::Connection m_connection;
    };

    static ProgrammeClock& instance();

    // `context` ends the calls when it goes, as a connection does.
    Watch watch(QObject* context, std::function<void()> onTick);
    int watchCount() const { return m_watches; }
    bool isRunning() const { return m_timer.isActive(); }
    // Tests shorten the period.
    void setInterval(int ms) { m_timer.setInterval(ms); }
    int interval() const { return m_timer.interval(); }

signals:
    void ticked();

private:
    ProgrammeClock();
    void release();

    QTimer m_timer;
    int m_watches = 0;
};

}  // namespace velto

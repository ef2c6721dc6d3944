// Waiting in a coroutine for a signal, with a time limit. QCoro's own wait with a time-out leaves
// the signal's queued call behind when the time-out wins, and that call then runs against the
// finished wait (a crash under load); here every call goes to an object of the wait's own, and
// the calls still queued go with it.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace velto {

class SignalLatch : public QObject {
    Q_OBJECT
public:
    // The first call counts.
    void open(bool bySignal)
    {
        if (m_open)
            return;
        m_open = true;
        m_bySignal = bySignal;
        emit opened();
    }
    bool bySignal() const { return m_bySignal; }

signals:
    void opened();

private:
    bool m_open = false;
    bool m_bySignal = false;
};

// True when the signal came first; false when the time ran out or the sender went.
template <class Sender, class Signal>
QCoro::Task<bool> waitForSignal(Sender* sender, Signal signal, std::chrono::milliseconds timeout)
{
    const auto latch = std::make_unique<SignalLatch>();
    SignalLatch* l = latch.get();
    QObject::connect(sender, signal, l, [l] { l->open(true); });
    QObject::connect(sender, &QObject::destroyed, l, [l] { l->open(false); });
    QTimer::singleShot(timeout, l, [l] { l->open(false); });
    co_await qCoro(l, &SignalLatch::opened);
    co_return l->bySignal();
}

}  // namespace velto

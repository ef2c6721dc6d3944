// A call queued on its object's thread once, however often it is asked for before it runs: the
// changes of one turn of the event loop are handled together.
#pragma once

#include <QObject>
#include <functional>

namespace velto {

class CoalescedCall {
public:
    // The call runs on `context`'s thread; it is dropped if `context` goes first.
    CoalescedCall(QObject* context, std::function<void()> call);
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    // Queues the call, unless it is queued already.
    void schedule();
    // A call is queued and has not run yet.
    bool pending() const { return m_pending; }

private:
    QObject* m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};

}  // namespace velto

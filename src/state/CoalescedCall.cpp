#include "state/CoalescedCall.h"

namespace velto {

CoalescedCall::CoalescedCall(QObject* context, std::function<void()> call) : m_context(context), m_call(std::move(call)) {}

void CoalescedCall::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    // Cleared before the call: what the call itself changes is handled by a call of its own.
    QMetaObject::invokeMethod(m_context, [this] {
        m_pending = false;
        m_call();
    }, Qt::QueuedConnection);
}

}  // namespace velto

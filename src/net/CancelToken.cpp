/*
 * Makes a cancel happen once and for good, and lets a coroutine wait on a timer that a cancel
 * fires early.
 */
#include "net/CancelToken.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace velto {

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

QCoro::Task<> pause(Milliseconds delay, std::shared_ptr<CancelToken> token)
{
    QTimer timer;
    timer.setSingleShot(true);
    if (token) {
        if (token->isCancelled())
            co_return;
        // Ends the wait from the event loop, not inside cancel().
        QObject::connect(token.get(), &CancelToken::cancelled, &timer, [&timer] { timer.start(0); });
    }
    timer.start(delay);
    co_await qCoro(timer).waitForTimeout();
}

}  // namespace velto

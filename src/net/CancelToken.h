// A cancel token shared by a caller and its requests, and a pause that such a token cuts short.
#pragma once

#include <QObject>
#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace velto {

using Milliseconds = std::chrono::milliseconds;

// Cancels the requests that carry it; shared by the caller and the requests.
class CancelToken : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// Waits `delay`, but returns at once when `token` (if any) is or becomes cancelled.
QCoro::Task<> pause(Milliseconds delay, std::shared_ptr<CancelToken> token);

}  // namespace velto

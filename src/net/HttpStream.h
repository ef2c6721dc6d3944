// The body of a streamed reply (ResponseType::Stream), handed to its reader once the headers are
// in. The transfer fills it; a full buffer holds the transfer back until the reader catches up.
#pragma once

#include "net/HttpException.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

// next() yields the bytes that arrived since the last call (waiting for some), none at the clean
// end, and throws the transfer's failure (time-out, dropped connection, cancel).
class HttpStream : public QObject {
    Q_OBJECT
public:
    ~HttpStream() override;
    QCoro::Task<std::optional<QByteArray>> next();
    // Stops the transfer; later next() calls yield none.
    void close();

signals:
    void progressed();

private:
    friend class HttpTransfer;
    friend class HttpClient;
    HttpStream() = default;
    QByteArray m_buffer;
    bool m_finished = false;
    std::optional<HttpException> m_error;
    QPointer<QObject> m_transfer;
};

}  // namespace velto

/*
 * Hands a streamed body to its reader piece by piece: the transfer fills the buffer and signals,
 * next() drains it and lets a held-back transfer go on.
 */
#include "net/HttpStream.h"

#include "net/HttpTransfer.h"

#include <qcoro/qcorosignal.h>

namespace velto {

namespace {

// The most one next() hands out: Qt may deliver more than its read buffer in one go.
constexpr qsizetype kStreamChunkBytes = 512 << 10;

}  // namespace

HttpStream::~HttpStream()
{
    delete m_transfer.data();
}

QCoro::Task<std::optional<QByteArray>> HttpStream::next()
{
    QPointer<HttpStream> self(this);
    while (m_buffer.isEmpty() && !m_finished) {
        co_await qCoro(this, &HttpStream::progressed);
        // The stream may be destroyed during the wait; its members are gone then.
        if (!self)
            co_return std::nullopt;
    }
    if (!m_buffer.isEmpty()) {
        QByteArray chunk;
        if (m_buffer.size() > kStreamChunkBytes) {
            chunk = m_buffer.first(kStreamChunkBytes);
            m_buffer.remove(0, kStreamChunkBytes);
        } else {
            chunk = std::move(m_buffer);
            m_buffer.clear();
        }
        // Only once the chunk is out of the buffer: resuming can append to it before returning.
        if (auto* t = qobject_cast<HttpTransfer*>(m_transfer.data()))
            t->resumeReading();
        co_return chunk;
    }
    // Bytes that came before the failure are handed out first.
    if (m_error)
        throw *m_error;
    co_return std::nullopt;
}

void HttpStream::close()
{
    if (auto* t = qobject_cast<HttpTransfer*>(m_transfer.data()))
        t->closeStream();
    m_buffer.clear();
    // Aborting a running transfer stores a cancel failure here; cleared afterwards, it never
    // reaches next().
    m_error.reset();
    m_finished = true;
}

}  // namespace velto

// One request of the HTTP client on the wire, the client's own (HttpClient.cpp and the stream
// it hands out include it): the phases that pick the time-out in force, the cancel token, the body
// as it arrives and its limit, and what the end of the reply means.
#pragma once

#include "net/BodyDecoding.h"
#include "net/HttpClient.h"

#include <QFutureWatcher>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace velto {

// Runs one QNetworkReply: its time-outs, its cancel token, its body, and what its end means.
class HttpTransfer : public QObject {
    Q_OBJECT
public:
    HttpTransfer(const HttpRequest& request, const QUrl& url, const HttpClientOptions& options);
    ~HttpTransfer() override;

    // The client is going away: end the transfer as cancelled (its waiter resumes later).
    void cancelForClient();

    void start(QNetworkAccessManager* network, const QNetworkRequest& qreq, const QByteArray& body);

    bool isSettled() const { return m_settled; }
    const std::optional<HttpException>& error() const { return m_error; }
    HttpResponse takeResponse() { return std::move(m_response); }
    void attachStream(HttpStream* stream);
    void closeStream();
    // The stream's reader took its bytes: read on where the transfer was held back.
    void resumeReading();

signals:
    void settled();

private:
    enum class Phase { Connecting, Sending, Receiving, Done };

    // A request with a body sends it through a device of ours, which Qt asks before sending again.
    void sendWithBody(QNetworkAccessManager* network, const QNetworkRequest& qreq, const QByteArray& body);
    // Whether Qt may send the request again: not once the reply began, which is then cut unless
    // the close was its end.
    bool mayStartOver();
    void onTimer();
    void onUploadProgress(qint64 sent, qint64 total);
    void enterReceiving();
    void onMetaData();
    void onReadyRead();
    // Bytes of a streamed body that its reader has not taken yet.
    qint64 unreadStreamBytes() const;
    void readAvailable(bool all);
    void abortWith(HttpException::Type reason);
    // The body passed its limit: the transfer ends with that failure, whatever comes after.
    void failOverLimit(const QString& why);
    // A body held whole (not a stream handed to its reader) counts against the limit.
    bool holdsBody() const { return !m_streamSettled; }
    bool expectsBody() const;
    bool isAccepted(int status) const;
    void onFinished();
    // The body's length as the reply declares it; none when it does not (chunked, or a body Qt
    // decompresses, whose declared length Qt drops).
    qint64 declaredLength() const;
    bool endedEarly() const;
    HttpException transportFailure(QNetworkReply::NetworkError error) const;
    void decodeBody(bool strict);
    // The body inflated and read on a worker thread; the transfer concludes when it is done.
    void decodeOffThread();
    HttpException badResponse() const;
    // The reply and its body are in: the stream, the waiter or the failure is told.
    void conclude(const std::optional<HttpException>& failure);
    void finishStream();
    // The reader resumes on a later turn of the event loop, never inside the reply's signals.
    void queueStreamProgress();
    void fail(HttpException error);
    // Always told on a later turn of the event loop, so the waiter never resumes inside a
    // signal of the reply (or inside the client's destructor).
    void settle();

    HttpRequest m_request;
    QUrl m_url;
    Milliseconds m_connectTimeout{};
    Milliseconds m_receiveTimeout{};
    std::optional<Milliseconds> m_sendTimeout;
    QTimer m_timer;
    QPointer<QNetworkReply> m_reply;
    Phase m_phase = Phase::Connecting;
    std::optional<qint64> m_bodyLimit;
    // The failure of an abort this transfer made itself (a time-out, a cancel, the body limit).
    std::optional<HttpException> m_abortFailure;
    bool m_truncated = false;
    bool m_replyCut = false;
    bool m_heldBack = false;
    qint64 m_received = 0;
    bool m_done = false;
    bool m_settled = false;
    bool m_progressQueued = false;
    std::optional<HttpException> m_error;
    HttpResponse m_response;
    QPointer<HttpStream> m_stream;
    bool m_streamSettled = false;
    std::optional<HttpException> m_streamError;
    QPointer<QFutureWatcher<http::DecodedBody>> m_decoding;
};

}  // namespace velto

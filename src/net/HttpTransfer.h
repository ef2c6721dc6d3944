// One request of the HTTP client on the wire, the client's own (HttpClient.cpp and the stream
// it hands out include it): the phases that pick the time-out in force, the cancel token, the body
// as it arrives and its limit, and what the end of the reply means.
#pragma once

#include "net/BodyDecoding.h"
#include "net/CurlSession.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace velto {

// What the client hands a transfer to send: the header lines, the body, and whether the transfer
// inflates the reply as it arrives (else it comes as sent, to be inflated on a worker or not at all).
struct TransferStart {
    QList<QByteArray> headers;
    QByteArray body;
    bool inflates = false;
};

// Runs one curl transfer: its time-outs, its cancel token, its body, and what its end means.
class HttpTransfer : public QObject, public CurlTransfer {
    Q_OBJECT
public:
    HttpTransfer(const HttpRequest& request, const QUrl& url, const HttpClientOptions& options);
    ~HttpTransfer() override;

    // The client is going away: end the transfer as cancelled (its waiter resumes later).
    void cancelForClient();

    void start(CurlSession* session, TransferStart what);

    bool isSettled() const { return m_settled; }
    const std::optional<HttpException>& error() const { return m_error; }
    HttpResponse takeResponse() { return std::move(m_response); }
    const HttpResponse& response() const { return m_response; }
    void attachStream(HttpStream* stream);
    void closeStream();
    // The stream's reader took its bytes: read on where the transfer was held back.
    void resumeReading();

    CURL* easyHandle() const override { return m_easy; }
    void curlStarted() override;
    void curlDone(CURLcode result) override;

signals:
    void settled();

private:
    enum class Phase { Waiting, Connecting, Sending, Receiving, Done };

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded);
    static int onRequestReady(void* self, char*, char*, int, int);
    size_t headerLine(QByteArray line);
    size_t bodyBytes(const char* data, size_t size);
    // Pauses the transfer until the event loop has had its turn.
    size_t pauseForTheTurn();
    // Plain bytes of the body; false when the transfer is to stop (its limit, a probe's end).
    bool take(QByteArrayView bytes);
    // The last block of headers is in (not a 1xx, not a redirect curl follows).
    bool headersEnded();
    // Lifts curl's pause of the transfer.
    void goOn();
    void onTimer();
    void checkRate();
    void onDeadline();
    void enterReceiving();
    // Bytes of a streamed body that its reader has not taken yet.
    qint64 unreadStreamBytes() const;
    // Ends the transfer from outside curl (a time-out, a cancel, the rate): its handle leaves the
    // session, which closes a connection cut mid-reply.
    void abortWith(HttpException failure);
    // A body held whole (not a stream handed to its reader) counts against the limit.
    bool holdsBody() const { return !m_streamSettled; }
    bool expectsBody() const;
    bool isAccepted(int status) const;
    // The body's length as the reply declares it; none when it does not (chunked, or close-delimited).
    qint64 declaredLength() const;
    HttpException curlFailure(CURLcode result) const;
    // The reply has ended, with a failure or without: decode, judge the status, tell the waiter.
    void finish(std::optional<HttpException> failure);
    void decodeBody(bool strict);
    // The body inflated and read on a worker thread; the transfer concludes when it is done.
    void decodeOffThread();
    HttpException badResponse() const;
    // The reply was whole but its body is unusable: its connection is closed, not kept (only
    // while curl has not handed the connection to another transfer, so only as the reply ends).
    void dropConnection();
    // The reply and its body are in: the stream, the waiter or the failure is told.
    void conclude(const std::optional<HttpException>& failure);
    void finishStream();
    // The reader resumes on a later turn of the event loop, never inside the reply's signals.
    void queueStreamProgress();
    void fail(HttpException error);
    // Always told on a later turn of the event loop, so the waiter never resumes inside a
    // curl callback (or inside the client's destructor).
    void settle();

    HttpRequest m_request;
    QUrl m_url;
    Milliseconds m_connectTimeout{};
    Milliseconds m_receiveTimeout{};
    std::optional<Milliseconds> m_sendTimeout;
    BodyRate m_rate;
    CURL* m_easy = nullptr;
    curl_slist* m_headerList = nullptr;
    QByteArray m_upload;
    char m_curlError[CURL_ERROR_SIZE] = {};
    QPointer<CurlSession> m_session;
    bool m_onWire = false;
    bool m_inflates = false;
    // How much of the piece curl holds paused was inflated already, and whether the pause is ours.
    qsizetype m_inflatedOfPiece = 0;
    bool m_inflatePaused = false;
    // What was inflated since the event loop last had its turn.
    qint64 m_inflatedThisTurn = 0;
    bool m_turnEndQueued = false;
    std::unique_ptr<http::Inflater> m_inflater;
    QTimer m_timer;
    QElapsedTimer m_lastBytes;
    QTimer m_rateTimer;
    // The whole reply's end, for a body read whole: the receive limit from the request's going out.
    QTimer m_deadline;
    qint64 m_rateMark = 0;
    Phase m_phase = Phase::Waiting;
    std::optional<qint64> m_bodyLimit;
    // The failure that a callback of ours made curl stop with (the body limit).
    std::optional<HttpException> m_stopFailure;
    bool m_headersEnded = false;
    QByteArray m_reason;
    qint64 m_uploaded = 0;
    bool m_truncated = false;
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

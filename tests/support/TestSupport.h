// Helpers shared by the tests: awaiting coroutines, gates that release a pending computation,
// and the folders tests write to.
#pragma once

#include "support/TestMain.h"

#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

class QAbstractItemModel;
class QJsonArray;

namespace velto {
class Container;
class Override;
class TokenStorage;
}  // namespace velto

namespace velto::test {

// A gate that suspended computations wait on until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    QCoro::Task<> wait()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }
    void open()
    {
        m_open = true;
        emit opened();
    }
    void close() { m_open = false; }

signals:
    void opened();

private:
    bool m_open = false;
};

// Runs the event loop until the task settles; rethrows its failure (QCoro::waitFor would hang).
template <class T>
T await(QCoro::Task<T> task, int timeoutMs = 10000)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner();
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        throw std::runtime_error("the awaited task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Runs the event loop until the predicate holds or the time-out passes.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// The "channelId" of each row of a channel list model, in order.
QStringList modelIds(QAbstractItemModel* model);
// The id of each record of a list (channels, sources), in order.
template <class List>
    requires requires(const List& list) { list.begin()->id(); }
QStringList modelIds(const List& list)
{
    QStringList ids;
    for (const auto& item : list)
        ids << item.id();
    return ids;
}
// The "id" of each object of a JSON list, in order.
QStringList modelIds(const QJsonArray& list);

// The message of what run throws; empty when it throws nothing.
QString failureOf(const std::function<void()>& run);

// Starts a stand-in server that prints "listening on <port>" first (its errors appended to
// <test output>/<logName>) and returns that port, or 0 when it did not start or report one.
int startPeer(QProcess& process, const QString& program, const QStringList& arguments, const QString& logName, const char* label);

// A GET, DELETE or POST (of a JSON body) to a stand-in server's control path: the reply body, or
// nothing (with a warning naming the label) when there was no reply or it failed.
QByteArray peerControl(int port, const char* method, const QString& path, const QByteArray& body, int readTimeoutSeconds, const char* label);

// Every message logged while it lives (messages still reach the previous handler).
class LogCapture {
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            s_lines->append(message);
            if (s_previous)
                s_previous(type, context, message);
        });
        s_previous = m_previous;
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        s_previous = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    QStringList matching(const QRegularExpression& pattern) const { return m_lines.filter(pattern); }
    int count(const QString& fragment) const { return int(m_lines.filter(fragment).size()); }

private:
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
    static inline QStringList* s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// The application's storage for a test: secrets in memory, preferences in that INI file (a new
// file gives a first start).
std::shared_ptr<TokenStorage> memoryStorage(const QString& preferencesFile);
// The same as an override: each container that takes it has a storage of its own over one set of
// secrets and that file.
Override useMemoryStorage(const QString& preferencesFile);
// Opens the container's response cache in that folder, with its key in the container's secure
// storage, as the application does at start.
void openCache(Container& container, const QString& folder);

// Folder for files a test leaves behind (screenshots, logs): <build>/test-output/<test name>.
QString outputDir();

}  // namespace velto::test

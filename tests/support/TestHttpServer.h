// A real HTTP server on 127.0.0.1 inside the test process (cpp-httplib on its own thread), for
// tests of the HTTP layer. Handlers run on the server's threads: share state through atomics or
// the mutex-guarded log.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace velto::test {

class TestHttpServer {
public:
    struct Logged {
        std::string method;
        std::string path;
        std::string query;  // raw, as sent
        httplib::Headers headers;
        std::string body;
    };

    TestHttpServer();
    ~TestHttpServer();

    httplib::Server& server() { return m_server; }
    // Binds a free port and starts serving; returns the port.
    int start();
    void stop();
    int port() const { return m_port; }
    QString url(const QString& path = {}) const;

    std::vector<Logged> log() const;
    void clearLog();

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Logged> m_log;
};

}  // namespace velto::test

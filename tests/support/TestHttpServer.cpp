/*
 * Serves HTTP from a thread of its own and records each request through the server's logger. That
 * logger runs on the server's threads while tests read the log, so both sides take the mutex and
 * log() hands out a copy.
 */
#include "support/TestHttpServer.h"

namespace velto::test {

TestHttpServer::TestHttpServer()
{
    m_server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::string query;
        const auto q = req.target.find('?');
        if (q != std::string::npos)
            query = req.target.substr(q + 1);
        std::lock_guard lock(m_mutex);
        m_log.push_back({req.method, req.path, query, req.headers, req.body});
    });
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

int TestHttpServer::start()
{
    // Binding before the thread starts makes the port known here.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

void TestHttpServer::stop()
{
    // Not joinable means never started or already stopped, so repeated calls do nothing.
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

QString TestHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

std::vector<TestHttpServer::Logged> TestHttpServer::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void TestHttpServer::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

}  // namespace velto::test

/*
 * Runs the server as a child process and learns about it through two channels: its standard
 * output, where start() reads the line with the port, and a log in a temporary folder, from which
 * the requests are read back. The port passed is 0, so the system picks a free one, and url() is
 * of use only after start() returned true. Downloads are checked against bytes made here by the
 * generator, without asking the server.
 */
#include "support/MediaServer.h"

#include "peers/media/GeneratedMedia.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace velto::test {

MediaServer::MediaServer(QString root) : m_root(std::move(root)) {}

MediaServer::~MediaServer()
{
    // The process is stopped before the members are destroyed, among them the temporary folder
    // that holds its log.
    stop();
}

bool MediaServer::start(const QStringList& extraArguments)
{
    m_process.setProgram(QStringLiteral(VELTO_MEDIA_SERVER));
    const QStringList arguments = {QStringLiteral("--root"), m_root, QStringLiteral("--log"), m_state.filePath(QStringLiteral("requests.jsonl")),
                                   QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")};
    m_process.setArguments(arguments + extraArguments);
    // The child's errors show up in the test's own output, while its standard output stays
    // readable here for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        qWarning() << "the media server did not start:" << m_process.errorString();
        return false;
    }
    // The server tells its port once it accepts connections.
    if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.state() != QProcess::Running; }, 5000)) {
        qWarning() << "the media server did not tell its port";
        return false;
    }
    // A process that quit without a word leaves an empty line, which fails the prefix check below.
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("port ")) {
        qWarning() << "the media server said" << line;
        return false;
    }
    // "port 45123" gives 45123; text that is no number gives 0, and start() then reports failure.
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

// Asks the process to end and kills it if it is still running after 3 s. A repeated call, such as
// the destructor's after an explicit one, returns at once.
void MediaServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QUrl MediaServer::url(const QString& path) const
{
    // The path starts with its own slash and is filled in last: put in first, an escape such as
    // %20 in it would be taken for a placeholder by the next arg().
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QByteArray MediaServer::generatedBytes(qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    media::fillGenerated(quint64(offset), bytes.data(), size_t(length));
    return bytes;
}

bool MediaServer::matchesGenerated(const QString& file, qint64 size)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() != size)
        return false;
    constexpr qint64 kBlock = 1 << 20;
    for (qint64 at = 0; at < size; at += kBlock) {
        const QByteArray read = f.read(kBlock);
        if (read != generatedBytes(at, read.size()))
            return false;
    }
    return true;
}

// Reads the whole log anew at each call, so the list is a snapshot; without a log it is empty.
QList<MediaServer::Request> MediaServer::requests() const
{
    QList<Request> requests;
    QFile log(m_state.filePath(QStringLiteral("requests.jsonl")));
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    while (!log.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(log.readLine()).object();
        // A blank line, or one that does not parse as a JSON object, comes out empty and is passed
        // over.
        if (line.isEmpty())
            continue;
        Request request{line.value(QStringLiteral("method")).toString(), line.value(QStringLiteral("path")).toString(), {}, {}};
        const QJsonObject query = line.value(QStringLiteral("query")).toObject();
        for (auto it = query.begin(); it != query.end(); ++it)
            request.query.insert(it.key(), it.value().toString());
        const QJsonObject headers = line.value(QStringLiteral("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            request.headers.insert(it.key().toLower(), it.value().toString());
        requests.append(request);
    }
    return requests;
}

QList<MediaServer::Request> MediaServer::requestsFor(const QString& path) const
{
    QList<Request> matching;
    for (const Request& r : requests())
        if (r.path == path)
            matching.append(r);
    return matching;
}

}  // namespace velto::test

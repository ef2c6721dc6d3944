// Runs the stand-in media server (tests/peers/media) over a folder, on a free port of 127.0.0.1
// with its own state folder, and reads back the requests it received. The process stops with the
// object. Its switches (faults, rate, the generated file's size) are listed in media_server.cpp.
#pragma once

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace velto::test {

class MediaServer {
public:
    struct Request {
        QString method;
        QString path;
        QMap<QString, QString> query;
        QMap<QString, QString> headers;  // names in lower case
    };

    // The generated test media by default.
    explicit MediaServer(QString root = QStringLiteral(VELTO_TEST_MEDIA_DIR));
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // False (with a warning) when the server did not come up. `extraArguments` are more of its
    // switches (for example {"--rate", "500000"}).
    bool start(const QStringList& extraArguments = {});
    void stop();
    int port() const { return m_port; }
    QUrl url(const QString& path) const;

    // The bytes of the server's generated file ("/generated.bin"), and whether a file holds
    // exactly its first `size` bytes.
    static QByteArray generatedBytes(qint64 offset, qint64 length);
    static bool matchesGenerated(const QString& file, qint64 size);

    // Every request so far, oldest first; or those of one path.
    QList<Request> requests() const;
    QList<Request> requestsFor(const QString& path) const;

private:
    QString m_root;
    QTemporaryDir m_state;
    QProcess m_process;
    int m_port = 0;
};

}  // namespace velto::test

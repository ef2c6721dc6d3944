// Starts the stand-in avatar image service (tests/peers/images) as a process on a free port of
// 127.0.0.1, steers it through its control paths, and stops it by its PID. start() also points
// the application at it (VELTO_AVATAR_SERVICE_URL, and VELTO_TMDB_IMAGE_URL for the platforms'
// logos), so no test reaches the real services.
#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <memory>

namespace velto::test {

class StandinImages {
public:
    StandinImages() = default;
    ~StandinImages();
    StandinImages(const StandinImages&) = delete;
    StandinImages& operator=(const StandinImages&) = delete;

    bool start();
    void stop();
    int port() const { return m_port; }
    QString url(const QString& path = {}) const;

    // Picture requests since the last clear, oldest first: {method, path, query}.
    QJsonArray requests() const;
    void clearRequests();
    // Every picture waits delayMs, and is answered with status instead when it is not 0.
    void setBehaviour(int delayMs, int status = 0);

    // The pictures under "/held/": while held they send their first bytes only.
    struct HeldCounts {
        int waiting = 0;   // stopped now
        int finished = 0;  // sent whole
        int dropped = 0;   // left by their client
    };
    void holdPictures(bool held);
    HeldCounts heldPictures() const;

private:
    QByteArray control(const char* method, const QString& path, const QByteArray& body = {}) const;

    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

}  // namespace velto::test

#include "support/StandinImages.h"

#include "support/TestSupport.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace velto::test {

StandinImages::~StandinImages()
{
    stop();
}

bool StandinImages::start()
{
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    m_process = std::make_unique<QProcess>();
    m_port = startPeer(*m_process, QStringLiteral(VELTO_STANDIN_IMAGES), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-with-parent")}, QStringLiteral("standin-images.log"), "the stand-in image service");
    if (m_port <= 0) {
        stop();
        return false;
    }
    qputenv("VELTO_AVATAR_SERVICE_URL", url().toUtf8());
    qputenv("VELTO_TMDB_IMAGE_URL", url().toUtf8());
    return true;
}

void StandinImages::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
    m_port = 0;
}

QString StandinImages::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QByteArray StandinImages::control(const char* method, const QString& path, const QByteArray& body) const
{
    return peerControl(m_port, method, path, body, 10, "stand-in image service");
}

QJsonArray StandinImages::requests() const
{
    return QJsonDocument::fromJson(control("GET", QStringLiteral("/__control/requests"))).array();
}

void StandinImages::clearRequests()
{
    control("DELETE", QStringLiteral("/__control/requests"));
}

void StandinImages::setBehaviour(int delayMs, int status)
{
    const QJsonObject body{{QStringLiteral("delay_ms"), delayMs}, {QStringLiteral("status"), status}};
    control("POST", QStringLiteral("/__control/behaviour"), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void StandinImages::holdPictures(bool held)
{
    control("POST", QStringLiteral("/__control/held"), QJsonDocument(QJsonObject{{QStringLiteral("held"), held}}).toJson(QJsonDocument::Compact));
}

StandinImages::HeldCounts StandinImages::heldPictures() const
{
    const QJsonObject counts = QJsonDocument::fromJson(control("GET", QStringLiteral("/__control/held"))).object();
    return {counts.value(QStringLiteral("waiting")).toInt(), counts.value(QStringLiteral("finished")).toInt(),
            counts.value(QStringLiteral("dropped")).toInt()};
}

}  // namespace velto::test

#include "support/StandinProvider.h"

#include "support/TestSupport.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QUrlQuery>

namespace velto::test {

StandinProvider::StandinProvider(Options options) : m_options(std::move(options)) {}

StandinProvider::~StandinProvider()
{
    stop();
}

// While the process runs this changes nothing, so its rules and log stay. A process that ended by
// itself is replaced by a new one, whose port is read anew.
bool StandinProvider::start()
{
    if (isRunning())
        return true;
    m_process = std::make_unique<QProcess>();
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--seed"), QString::number(m_options.seed),
                     QStringLiteral("--movies"), QString::number(m_options.movies),
                     QStringLiteral("--series"), QString::number(m_options.series),
                     QStringLiteral("--live"), QString::number(m_options.live),
                     QStringLiteral("--malformed-every"), QString::number(m_options.malformedEvery),
                     QStringLiteral("--username"), m_options.username,
                     QStringLiteral("--password"), m_options.password};
    if (!m_options.mediaBase.isEmpty())
        args << QStringLiteral("--media-base") << m_options.mediaBase;
    if (!m_options.liveClip.isEmpty())
        args << QStringLiteral("--live-clip") << m_options.liveClip;
    args << m_options.extraArguments;
    m_port = startPeer(*m_process, QStringLiteral(VELTO_STANDIN_PROVIDER), args, QStringLiteral("standin-provider.log"), "the stand-in provider");
    // The process may be up without having reported a port, so it is ended here and isRunning() is
    // false after a failure.
    if (m_port <= 0) {
        stop();
        return false;
    }
    return true;
}

void StandinProvider::stop()
{
    if (!m_process)
        return;
    // A polite end comes first and a kill follows after three seconds, so the call blocks for
    // about six seconds at most.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();  // SIGTERM to its PID
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
    m_port = 0;
}

bool StandinProvider::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 StandinProvider::pid() const
{
    return m_process ? m_process->processId() : 0;
}

// The path is inserted last, so percent escapes in it, as in "/a%20b", are not taken for place
// markers.
QString StandinProvider::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QByteArray StandinProvider::control(const char* method, const QString& path, const QByteArray& body) const
{
    return peerControl(m_port, method, path, body, 30, "stand-in provider");
}

int StandinProvider::addRule(const QJsonObject& rule)
{
    const QByteArray reply = control("POST", QStringLiteral("/__control/rules"), QJsonDocument(rule).toJson(QJsonDocument::Compact));
    return QJsonDocument::fromJson(reply).object().value(QStringLiteral("id")).toInt();
}

void StandinProvider::clearRules()
{
    control("DELETE", QStringLiteral("/__control/rules"));
}

// The options keep the credentials of the constructor: a stop() and start() bring those back.
void StandinProvider::setAccount(const QString& username, const QString& password, const QJsonObject& userInfo)
{
    const QJsonObject body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password},
                           {QStringLiteral("user_info"), userInfo}};
    control("POST", QStringLiteral("/__control/account"), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void StandinProvider::setCatchupForms(const QStringList& forms)
{
    const QJsonObject body{{QStringLiteral("forms"), QJsonArray::fromStringList(forms)}};
    control("POST", QStringLiteral("/__control/catchup"), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void StandinProvider::liveEvent(const QString& event)
{
    const QJsonObject body{{QStringLiteral("event"), event}};
    control("POST", QStringLiteral("/__control/live"), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// An empty optional is sent as a JSON null, which clears the failure. The path is the one
// liveEvent() posts to; the key in the body tells the two apart.
void StandinProvider::setLiveFailure(std::optional<int> status)
{
    const QJsonObject body{{QStringLiteral("fail"), status ? QJsonValue(*status) : QJsonValue(QJsonValue::Null)}};
    control("POST", QStringLiteral("/__control/live"), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

int StandinProvider::liveConnections() const
{
    return QJsonDocument::fromJson(control("GET", QStringLiteral("/__control/live"))).object().value(QStringLiteral("open")).toInt();
}

QJsonArray StandinProvider::requestLog() const
{
    return QJsonDocument::fromJson(control("GET", QStringLiteral("/__control/log"))).array();
}

// The whole log is fetched and filtered here, in its order. The path must match exactly; an empty
// action lets any query through, while "x" keeps "action=x&id=1" and drops "action=y".
QJsonArray StandinProvider::requests(const QString& path, const QString& action) const
{
    QJsonArray out;
    for (const QJsonValue& entry : requestLog()) {
        const QJsonObject e = entry.toObject();
        if (e.value(QStringLiteral("path")).toString() != path)
            continue;
        if (!action.isEmpty() && QUrlQuery(e.value(QStringLiteral("query")).toString()).queryItemValue(QStringLiteral("action")) != action)
            continue;
        out.append(e);
    }
    return out;
}

void StandinProvider::clearLog()
{
    control("DELETE", QStringLiteral("/__control/log"));
}

void StandinProvider::reset()
{
    control("POST", QStringLiteral("/__control/reset"));
}

}  // namespace velto::test

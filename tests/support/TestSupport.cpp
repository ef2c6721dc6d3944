#include "support/TestSupport.h"

#include "net/CacheService.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>

#include <httplib.h>

namespace velto::test {

// Only exceptions derived from std::exception are turned into text; others pass on to the caller.
QString failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

// Blocks without running the event loop. Any method but GET and DELETE is sent as a POST, and only
// a POST carries the body. The warning shows -1 when there was no reply at all.
QByteArray peerControl(int port, const char* method, const QString& path, const QByteArray& body, int readTimeoutSeconds, const char* label)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(readTimeoutSeconds);
    const std::string p = path.toStdString();
    const std::string m = method;
    httplib::Result result = m == "GET" ? client.Get(p) : m == "DELETE" ? client.Delete(p) : client.Post(p, body.toStdString(), "application/json");
    if (!result || result->status >= 400) {
        qWarning() << label << "control" << method << path << "failed" << (result ? result->status : -1);
        return {};
    }
    return QByteArray::fromStdString(result->body);
}

// VELTO_TEST_NAME wins over the application's name, and the folder is created when absent.
QString outputDir()
{
    QString name = qEnvironmentVariable("VELTO_TEST_NAME", QCoreApplication::applicationName());
    QString dir = QStringLiteral(VELTO_TEST_OUTPUT) + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    return dir;
}

// On failure the process is left as it is, for the caller to end.
int startPeer(QProcess& process, const QString& program, const QStringList& arguments, const QString& logName, const char* label)
{
    process.setStandardErrorFile(outputDir() + QLatin1Char('/') + logName, QIODevice::Append);
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        qWarning() << label << "did not start:" << process.errorString();
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // Output may come in pieces, so it is gathered until a line is complete, ten seconds pass or
    // the process ends.
    while (!out.contains('\n') && clock.elapsed() < 10000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("listening on ")) {
        qWarning() << label << "did not report its port:" << line;
        return 0;
    }
    // The prefix has 13 characters, so "listening on 8123" gives 8123; text that is no number
    // gives 0.
    return line.mid(13).toInt();
}

namespace {

// Each call of the factory opens its own QSettings over the same file.
TokenStorage::PreferenceFactory iniFile(const QString& file)
{
    return [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
}

}  // namespace

std::shared_ptr<TokenStorage> memoryStorage(const QString& preferencesFile)
{
    return std::make_shared<TokenStorage>(std::make_shared<MemorySecureStore>(), iniFile(preferencesFile));
}

Override useMemoryStorage(const QString& preferencesFile)
{
    return tokenStorageWith(std::make_shared<MemorySecureStore>(), iniFile(preferencesFile));
}

void openCache(Container& container, const QString& folder)
{
    await(container.read(cacheServiceProvider)->init(folder, container.read(tokenStorageProvider)->secureHandle()));
}

QStringList modelIds(QAbstractItemModel* model)
{
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data(model->roleNames().key("channelId")).toString();
    return ids;
}

// An entry without a string "id" adds an empty string, so positions still match the list.
QStringList modelIds(const QJsonArray& list)
{
    QStringList ids;
    for (const QJsonValue& item : list)
        ids << item.toObject().value(QLatin1String("id")).toString();
    return ids;
}

}  // namespace velto::test

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

namespace velto::test {

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

QString outputDir()
{
    QString name = qEnvironmentVariable("VELTO_TEST_NAME", QCoreApplication::applicationName());
    QString dir = QStringLiteral(VELTO_TEST_OUTPUT) + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    return dir;
}

}  // namespace velto::test

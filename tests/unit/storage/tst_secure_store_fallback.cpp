// Without any secret service the tokens stay in memory for the run: never on disk, and the user
// is told once that the sign-in will not be remembered.
#include "storage/SecureStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::await;

class TestSecureStoreFallback : public QObject {
    Q_OBJECT
private slots:
    void secretsStayInMemoryWithoutAService()
    {
        QVERIFY2(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QLatin1String("nonexistent")),
                 "this test runs without a reachable session bus");
        KeychainSecureStore store(QStringLiteral("Velto Player fallback test"));
        QSignalSpy told(&store, &KeychainSecureStore::persistenceUnavailable);
        await(store.write(QStringLiteral("access_token"), QStringLiteral("secret-token-value")));
        QVERIFY(!store.isPersistent());
        QCOMPARE(told.count(), 1);
        QCOMPARE(await(store.read(QStringLiteral("access_token"))), QStringLiteral("secret-token-value"));
        await(store.write(QStringLiteral("refresh_token"), QStringLiteral("r")));
        QCOMPARE(told.count(), 1);  // once per run
        await(store.remove(QStringLiteral("access_token")));
        QCOMPARE(await(store.read(QStringLiteral("access_token"))), std::nullopt);

        // Nothing under the home folder holds the secret.
        QDirIterator it(QDir::homePath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.size() < 10'000'000 && f.open(QIODevice::ReadOnly))
                QVERIFY2(!f.readAll().contains("secret-token-value"), qPrintable(f.fileName()));
        }
    }
};

VELTO_CORE_TEST_MAIN(TestSecureStoreFallback)
#include "tst_secure_store_fallback.moc"

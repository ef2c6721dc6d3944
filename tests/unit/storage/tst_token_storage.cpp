// TokenStorage: the reading rules of the preferences, the one-time migration out of the secure
// storage, clear() and the device id, on a memory secure store and a real preference file; and
// the tokens in the session's real keyring.
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>
#include <QUuid>

using namespace velto;
using velto::test::await;

namespace {

// A secure store that answers a little later, as a real keyring does, and counts its reads.
class SlowSecureStore : public MemorySecureStore {
public:
    // Counts calls to read() only; writes and removals go straight to the base class and leave it
    // alone.
    int reads = 0;
    // The key is taken by value because a coroutine copies its parameters into its frame; a
    // reference could dangle once the wait below suspends.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counted before the first suspension, so a read counts as soon as it is asked for, even
        // if its answer is still out.
        ++reads;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(2);
        // The suspension is the point of the class: it gives other readers a chance to run while a
        // migration is halfway, which a store that answers at once would not.
        co_await qCoro(timer).waitForTimeout();
        co_return co_await MemorySecureStore::read(key);
    }
};

// Starts count reads before awaiting the first. A QCoro task runs from the moment it is called up
// to its first suspension, so the reads overlap rather than follow one another. The storage is
// held by value to keep it alive until the last one ends.
QCoro::Task<QList<std::optional<QString>>> readTogether(std::shared_ptr<TokenStorage> storage, int count)
{
    // A task can be moved but not copied, hence std::vector and the std::move at each co_await.
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    for (int i = 0; i < count; ++i)
        reads.push_back(storage->getThemeMode());
    QList<std::optional<QString>> values;
    for (auto& read : reads)
        values.append(co_await std::move(read));
    co_return values;
}

}  // namespace

class TestTokenStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with m_storage, so a test can plant legacy values behind its back and look at what is
    // left after a migration.
    std::shared_ptr<MemorySecureStore> m_secure;
    QString m_prefsFile;
    std::shared_ptr<TokenStorage> m_storage;

    // Opens the same file without going through TokenStorage, so a test can prepare or check the
    // stored keys themselves. The object is returned in place, as QSettings cannot be copied.
    QSettings rawPrefs() { return QSettings(m_prefsFile, QSettings::IniFormat); }

private slots:
    // Runs before each test function and each data row. The folder is shared by the whole run, so
    // a fresh file name is what keeps the preferences of one case out of the next.
    void init()
    {
        m_prefsFile = m_dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".ini"));
        m_secure = std::make_shared<MemorySecureStore>();
        // The lambda captures a copy of the path, so a storage keeps its own file whatever
        // m_prefsFile is set to later.
        m_storage = std::make_shared<TokenStorage>(m_secure, [file = m_prefsFile] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
    }

    void freshInstallationMigratesOnce()
    {
        // This first access runs the migration; with nothing to move it still leaves the marker
        // checked below.
        QCOMPARE(await(m_storage->getPref(QStringLiteral("theme_mode"))), std::nullopt);
        QCOMPARE(m_storage->sharedPrefs().value(QStringLiteral("_prefs_migrated_v1")).toString(), QStringLiteral("true"));
        // A legacy value that appears now is not moved: this run already migrated.
        await(m_secure->write(QStringLiteral("theme_mode"), QStringLiteral("light")));
        QCOMPARE(await(m_storage->getThemeMode()), std::nullopt);
    }

    // Readers that come while the migration runs wait for it: one migration, and each of them
    // sees the moved value.
    void concurrentReadersShareOneMigration()
    {
        auto slow = std::make_shared<SlowSecureStore>();
        await(slow->write(QStringLiteral("theme_mode"), QStringLiteral("light")));
        // Replaces the storage from init() before anything was read through it, so the migration
        // is still to come and goes through the slow store.
        m_storage = std::make_shared<TokenStorage>(slow, [file = m_prefsFile] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
        const QList<std::optional<QString>> values = await(readTogether(m_storage, 5));
        QCOMPARE(values, QList<std::optional<QString>>(5, QStringLiteral("light")));
        // Were each of the five readers to migrate on its own, the count would be 65.
        QCOMPARE(slow->reads, 13);  // each legacy key once
    }

    // Covers three cases: theme_mode is only in the secure store and is moved, default_profile_id
    // is in both and the preference wins, and download_location is left alone.
    void migrationMovesLegacyValuesAndKeepsExistingPreferences()
    {
        await(m_secure->write(QStringLiteral("theme_mode"), QStringLiteral("light")));
        await(m_secure->write(QStringLiteral("default_profile_id"), QStringLiteral("legacy-profile")));
        await(m_secure->write(QStringLiteral("download_location"), QStringLiteral("/not/moved")));
        {
            // The block ends the life of this QSettings, which writes its changes out, before the
            // storage makes its first read and migrates.
            auto prefs = rawPrefs();
            prefs.setValue(QStringLiteral("default_profile_id"), QStringLiteral("current-profile"));
        }
        QCOMPARE(await(m_storage->getThemeMode()), QStringLiteral("light"));
        QCOMPARE(await(m_storage->getDefaultProfile()), QStringLiteral("current-profile"));
        QVERIFY(!m_secure->values().contains(QStringLiteral("theme_mode")));
        // The legacy copy goes even though its value lost to the existing preference.
        QVERIFY(!m_secure->values().contains(QStringLiteral("default_profile_id")));
        // Not one of the migrated keys: stays where it was.
        QVERIFY(m_secure->values().contains(QStringLiteral("download_location")));
        // The getter looks in the preferences only; it does not fall back to the value still in
        // the secure store.
        QCOMPARE(await(m_storage->getDownloadLocation()), std::nullopt);
    }

    void triggerPercentRules_data()
    {
        // A QVariant rather than a QString, so that a key never written (invalid variant) can be
        // told from one written with an empty text (valid variant).
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("95") << QVariant(QStringLiteral("95")) << 95;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("99") << QVariant(QStringLiteral("99")) << 99;
        // In range but not one of the allowed steps: it reads as 0 and is not rounded to a
        // neighbour such as 95.
        QTest::newRow("92 not allowed") << QVariant(QStringLiteral("92")) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("ninety")) << 0;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("absent") << QVariant() << 0;
    }
    void triggerPercentRules()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, read);
        // Only the "absent" row skips the write and so tests a missing key.
        if (stored.isValid())
            await(m_storage->setPref(QStringLiteral("next_episode_trigger_percent"), stored.toString()));
        QCOMPARE(await(m_storage->getNextEpisodeTriggerPercent()), read);
    }

    void triggerPercentSavesOnlyAllowedValues()
    {
        // A value that is not allowed is neither ignored nor kept: 0 is stored in its place, as
        // the raw preference shows.
        await(m_storage->saveNextEpisodeTriggerPercent(92));
        QCOMPARE(await(m_storage->getPref(QStringLiteral("next_episode_trigger_percent"))), QStringLiteral("0"));
        await(m_storage->saveNextEpisodeTriggerPercent(97));
        QCOMPARE(await(m_storage->getPref(QStringLiteral("next_episode_trigger_percent"))), QStringLiteral("97"));
    }

    // Each stored text is read through two settings with opposite defaults. Multi-screen is off
    // only for exactly "false" and source switching is on only for exactly "true", so "TRUE" and
    // "False" give each setting its default: true and false.
    void booleanRules_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("multiScreen");
        QTest::addColumn<bool>("autoSwitch");
        QTest::newRow("absent") << QVariant() << true << false;
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << true << true;
        QTest::newRow("false") << QVariant(QStringLiteral("false")) << false << false;
        QTest::newRow("TRUE") << QVariant(QStringLiteral("TRUE")) << true << false;
        QTest::newRow("False") << QVariant(QStringLiteral("False")) << true << false;
    }
    void booleanRules()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, multiScreen);
        QFETCH(bool, autoSwitch);
        if (stored.isValid()) {
            await(m_storage->setPref(QStringLiteral("allow_multi_screen"), stored.toString()));
            await(m_storage->setPref(QStringLiteral("auto_source_switch"), stored.toString()));
        }
        QCOMPARE(await(m_storage->getAllowMultiScreen()), multiScreen);
        QCOMPARE(await(m_storage->getAutoSourceSwitch()), autoSwitch);
    }

    void savingNoQualityRemovesTheKey()
    {
        await(m_storage->savePreferredQuality(QStringLiteral("1080p")));
        QCOMPARE(await(m_storage->getPreferredQuality()), QStringLiteral("1080p"));
        await(m_storage->savePreferredQuality(std::nullopt));
        QCOMPARE(await(m_storage->getPreferredQuality()), std::nullopt);
        // Checks the file itself: the key must be gone, not merely stored with an empty value.
        QVERIFY(!rawPrefs().contains(QStringLiteral("preferred_quality")));
    }

    void hasTokensLooksAtANonEmptyAccessToken()
    {
        QVERIFY(!await(m_storage->hasTokens()));
        // A refresh token alone does not count as being signed in.
        await(m_storage->saveTokens(QString(), QStringLiteral("refresh")));
        QVERIFY(!await(m_storage->hasTokens()));
        await(m_storage->saveTokens(QStringLiteral("access"), QStringLiteral("refresh")));
        QVERIFY(await(m_storage->hasTokens()));
        QCOMPARE(await(m_storage->getRefreshToken()), QStringLiteral("refresh"));
        await(m_storage->clearAuth());
        QCOMPARE(await(m_storage->getAccessToken()), std::nullopt);
        QCOMPARE(await(m_storage->getRefreshToken()), std::nullopt);
    }

    void clearKeepsTheDisclaimerAndTheDeviceId()
    {
        await(m_storage->saveTokens(QStringLiteral("a"), QStringLiteral("r")));
        await(m_storage->setPref(QStringLiteral("disclaimer_accepted"), QStringLiteral("true")));
        // Created before clear(), to be compared with the id read after it.
        const QString id = await(m_storage->getOrCreateDeviceId());
        await(m_storage->saveThemeMode(QStringLiteral("light")));
        await(m_storage->saveDefaultProfile(QStringLiteral("p1")));
        await(m_storage->saveHomeSections(QStringLiteral("hero,continue")));
        // Written directly into the preferences, past the setters of TokenStorage, to show that
        // clear() removes such a key as well.
        m_storage->sharedPrefs().setValue(QStringLiteral("preferred_video_app"), QStringLiteral("vlc"));

        await(m_storage->clear());

        QCOMPARE(await(m_storage->getAccessToken()), std::nullopt);
        QCOMPARE(await(m_storage->getRefreshToken()), std::nullopt);
        auto prefs = rawPrefs();
        // Compares the whole key list, so a key that clear() leaves behind by mistake fails here.
        // The migration marker is not among the survivors either.
        QCOMPARE(prefs.allKeys(), (QStringList{QStringLiteral("device_id"), QStringLiteral("disclaimer_accepted")}));
        QCOMPARE(await(m_storage->getOrCreateDeviceId()), id);
        QCOMPARE(await(m_storage->getPref(QStringLiteral("disclaimer_accepted"))), QStringLiteral("true"));
    }

    void deviceIdIsStableAndWellFormed()
    {
        const QString first = await(m_storage->getOrCreateDeviceId());
        const QString second = await(m_storage->getOrCreateDeviceId());
        QCOMPARE(first, second);
        // Digits, a hyphen, then lowercase letters or digits, as in "1700000000000000-a1b2".
        static const QRegularExpression form(QStringLiteral("^[0-9]+-[0-9a-z]+$"));
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        // Microseconds since the epoch: sixteen digits in this century.
        QCOMPARE(first.section(QLatin1Char('-'), 0, 0).size(), 16);
    }

    void tokensLiveInTheSystemKeyring()
    {
        // A service name of its own for each run keeps the test apart from real entries and from
        // those of other runs in the same keyring.
        const QString service = QStringLiteral("Velto Player test ") + QUuid::createUuid().toString();
        auto keychain = std::make_shared<KeychainSecureStore>(service);
        m_storage = std::make_shared<TokenStorage>(keychain, [file = m_prefsFile] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
        await(m_storage->saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        // Must hold before the next step: a store that is not persistent keeps the tokens in its
        // own memory, where a second store object could not find them.
        QVERIFY2(keychain->isPersistent(), "scripts/test provides an unlocked keyring");
        // Another store object reads them back from the keyring itself, not from memory.
        KeychainSecureStore again(service);
        QCOMPARE(await(again.read(QStringLiteral("access_token"))), QStringLiteral("access-1"));
        QCOMPARE(await(again.read(QStringLiteral("refresh_token"))), QStringLiteral("refresh-1"));
        QFile prefs(m_prefsFile);
        // Passes if the preference file does not exist yet, or exists without the token in it.
        QVERIFY(!prefs.open(QIODevice::ReadOnly) || !prefs.readAll().contains("access-1"));
        await(m_storage->clearAuth());
        // Asked of the second store, so the entry must have left the keyring and not just the
        // first store's memory.
        QCOMPARE(await(again.read(QStringLiteral("access_token"))), std::nullopt);
    }

    // Reads of one key at the same time share the keychain's answer; a read asked for after a
    // write gets the written value, even while an earlier read is still out.
    void readsTogetherAndAWriteBetween()
    {
        KeychainSecureStore store(QStringLiteral("Velto Player test ") + QUuid::createUuid().toString());
        const QString key = QStringLiteral("access_token");
        await(store.write(key, QStringLiteral("access-1")));
        QVERIFY2(store.isPersistent(), "scripts/test provides an unlocked keyring");
        // The captures live in the lambda object, not in the coroutine frame, so run has to
        // outlive the task it returns; as a named local awaited in this function it does.
        const auto run = [&]() -> QCoro::Task<QList<std::optional<QString>>> {
            std::vector<QCoro::Task<std::optional<QString>>> before;
            for (int i = 0; i < 4; ++i)
                before.push_back(store.read(key));
            // Nothing is awaited between the calls, so all four reads have been issued when the
            // write starts, and the write has been issued when the last read is.
            QCoro::Task<> write = store.write(key, QStringLiteral("access-2"));
            QCoro::Task<std::optional<QString>> after = store.read(key);
            QList<std::optional<QString>> values;
            // Results are gathered in the order of the calls, so the first four values belong to
            // the reads before the write and the fifth to the one after it.
            for (auto& read : before)
                values.append(co_await std::move(read));
            co_await std::move(write);
            values.append(co_await std::move(after));
            co_return values;
        };
        const QList<std::optional<QString>> values = await(run());
        QCOMPARE(values, (QList<std::optional<QString>>{QStringLiteral("access-1"), QStringLiteral("access-1"), QStringLiteral("access-1"),
                                                        QStringLiteral("access-1"), QStringLiteral("access-2")}));
        // Also leaves no entry of this run behind in the real keyring.
        await(store.remove(key));
        QCOMPARE(await(store.read(key)), std::nullopt);
    }
};

VELTO_CORE_TEST_MAIN(TestTokenStorage)
#include "tst_token_storage.moc"

// The downloads page and the download banner in the real application, against the stand-in
// media server: progress on the page and in the banner, the ring with and without a known size,
// the rows of every state and their actions (play offline through "/player", cancel, retry,
// swipe-delete with its confirmation), the storage used and the storage sheet, the banner under
// a player, a completed download after a restart, and the track picker over a played download.
// Screenshots of the page, the banner and the picker.
#include "app/AppRouter.h"
#include "features/auth/AuthProvider.h"
#include "features/auth/DisclaimerController.h"
#include "features/downloads/DownloadProvider.h"
#include "features/player/PlayerController.h"
#include "features/player/engine/MpvProperties.h"
#include "features/profiles/ProfileProviders.h"
#include "features/sources/SourceProviders.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/MediaServer.h"
#include "support/PlayerWindow.h"
#include "support/TestSupport.h"
#include "ui/format/Format.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::await;
using velto::test::engineProperty;
using velto::test::MediaServer;
using velto::test::waitUntil;

namespace {

constexpr qint64 MiB = 1 << 20;

}  // namespace

class TestDownloadsScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppHarness> m_app;
    MediaServer m_fast;
    MediaServer m_slow;
    MediaServer m_slowNoLength;
    // Serves the poster that one row shows.
    MediaServer m_images{m_dir.path()};

    Router& router() { return *m_app->container().read(routerProvider); }
    DownloadNotifier& engine() { return m_app->container().notifier(downloadProvider); }
    std::optional<DownloadItem> item(const QString& id) { return m_app->container().read(downloadItemProvider(id)); }
    QString folder() const { return m_dir.filePath(QStringLiteral("downloads")); }

    // The application, signed in (and staying so across a restart), on the given page.
    void startApp()
    {
        ApplicationOptions options;
        options.overrides.push_back(Override::value(disclaimerAcceptedProvider, true));
        // No backend runs here. A profile in use, so that a player page opened over the downloads
        // stays until it is closed (the watch history the root follows would otherwise fail it).
        options.overrides.push_back(Override::value(
            currentProfileProvider, Profile::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                                                                  {QStringLiteral("name"), QStringLiteral("Ana")},
                                                                  {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z")}})));
        // No sources either: the synchronisation banner and the automatic synchronisation,
        // reading them, would settle a failure ahead of the player, which would then close
        // before the test sees it.
        options.overrides.push_back(Override::value(sourcesProvider, SourceList{}));
        DownloadSettings settings;
        settings.attempts = 1;  // a failure shows at once
        options.overrides.push_back(Override::with(downloadProvider, [settings](Ref) { return std::make_unique<DownloadNotifier>(settings); }));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->start());
        await(m_app->container().read(tokenStorageProvider)->saveDownloadLocation(m_dir.path()));
        await(m_app->container().read(tokenStorageProvider)->saveTokens(QStringLiteral("access"), QStringLiteral("refresh")));
        QVERIFY(waitUntil([&] { return m_app->container().read(authProvider).status() != AuthStatus::Loading; }));
        m_app->container().notifier(authProvider).setAuthenticated();
        QVERIFY(m_app->waitForPath(QStringLiteral("/profiles")));
    }

    QCoro::Task<> start(QString id, QString title, QUrl url, std::optional<QString> poster = std::nullopt)
    {
        co_await engine().startDownload(id, title, url.toString(), poster, QStringLiteral("movie"));
    }

    // The page stack ignores the pointer while a page moves in or out.
    bool pageSettled()
    {
        return waitUntil([&] {
            auto* stack = m_app->find(QStringLiteral("routerStack"));
            return stack && !stack->property("busy").toBool();
        });
    }
    bool openDownloads()
    {
        router().push(QStringLiteral("/downloads"));
        return m_app->waitForPath(QStringLiteral("/downloads")) && pageSettled();
    }

    // The storage sheet has slid into place (a click lands where its rows are).
    bool sheetInPlace()
    {
        return waitUntil([&] {
            auto* sheet = m_app->find(QStringLiteral("storageSheetContent"));
            return sheet && sheet->property("inPlace").toBool();
        });
    }

    QQuickItem* tile(const QString& id) { return m_app->find(QStringLiteral("downloadTile_") + id); }
    QString tileText(const QString& id, const QString& name)
    {
        auto* found = childNamed(tile(id), name);
        return found ? found->property("text").toString() : QString();
    }
    void clickItem(QQuickItem* item) { QVERIFY(m_app->clickItem(item)); }
    void swipeLeft(QQuickItem* row)
    {
        QVERIFY(row);
        m_app->swipeLeft(row);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fast.start());
        QVERIFY(m_slow.start({QStringLiteral("--rate"), QString::number(MiB)}));
        QVERIFY(m_slowNoLength.start({QStringLiteral("--rate"), QString::number(MiB), QStringLiteral("--no-length")}));
        QImage poster(112, 160, QImage::Format_RGB32);
        for (int y = 0; y < poster.height(); ++y)
            for (int x = 0; x < poster.width(); ++x)
                poster.setPixel(x, y, qRgb(40 + x, 60 + y / 2, 160));
        QVERIFY(poster.save(m_dir.filePath(QStringLiteral("poster.png"))));
        QVERIFY(m_images.start());
    }
    void cleanup()
    {
        m_app.reset();
        QDir(folder()).removeRecursively();
    }

    void progressOnThePageAndInTheBanner()
    {
        startApp();
        // No banner while nothing runs.
        QVERIFY(!m_app->find(QStringLiteral("downloadBanner")));

        // First a download of unknown size, then one of known size.
        auto unknown = start(QStringLiteral("u1"), QStringLiteral("Live Recording of Unknown Length"), m_slowNoLength.url(QStringLiteral("/generated.bin")));
        QVERIFY(waitUntil([&] { return item(QStringLiteral("u1")).has_value(); }));
        auto known = start(QStringLiteral("k1"), QStringLiteral("Big Buck Bunny"), m_slow.url(QStringLiteral("/generated.bin")));
        QVERIFY(waitUntil([&] { return item(QStringLiteral("k1")) && item(QStringLiteral("k1"))->downloadedBytes() > 2 * MiB; }, 8000));

        QVERIFY(m_app->waitForItem(QStringLiteral("downloadBanner")));
        QCOMPARE(m_app->textOf(QStringLiteral("downloadBannerTitle")), QStringLiteral("Live Recording of Unknown Length"));
        QCOMPARE(m_app->textOf(QStringLiteral("downloadBannerDetail")), QStringLiteral("Downloading..."));
        QVERIFY(!m_app->find(QStringLiteral("downloadBannerPercent")));  // a spinning ring
        QCOMPARE(m_app->textOf(QStringLiteral("downloadBannerOthersText")), QStringLiteral("+1"));
        m_app->screenshot(QStringLiteral("banner-unknown-size"));

        // The banner's close button cancels the download it shows; the next one takes its place.
        const QString unknownFile = item(QStringLiteral("u1"))->localPath();
        QVERIFY(m_app->click(QStringLiteral("downloadBannerCancel")));
        await(std::move(unknown), 5000);
        QVERIFY(!item(QStringLiteral("u1")));
        QVERIFY(!QFile::exists(unknownFile));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("downloadBannerTitle")) == QStringLiteral("Big Buck Bunny"); }));
        QVERIFY(!m_app->find(QStringLiteral("downloadBannerOthers")));
        QVERIFY(m_app->find(QStringLiteral("downloadBannerPercent")));
        QVERIFY(m_app->textOf(QStringLiteral("downloadBannerPercent")).endsWith(QLatin1Char('%')));
        QVERIFY(m_app->textOf(QStringLiteral("downloadBannerDetail")).startsWith(QStringLiteral("Downloading... ")));
        QVERIFY(m_app->textOf(QStringLiteral("downloadBannerDetail")).endsWith(QStringLiteral(" / 48.0 MB")));
        m_app->screenshot(QStringLiteral("banner"));

        // A completion told meanwhile rises above the banner instead of covering it.
        await(start(QStringLiteral("s1"), QStringLiteral("Short Clip"), m_fast.url(QStringLiteral("/short.mp4"))));
        QVERIFY(m_app->waitForItem(QStringLiteral("snackBarTitle")));
        QCOMPARE(m_app->textOf(QStringLiteral("snackBarText")), QStringLiteral("Download complete"));
        auto* bar = m_app->find(QStringLiteral("snackBar"));
        auto* panel = m_app->find(QStringLiteral("downloadBanner"));
        QVERIFY(bar && panel);
        QVERIFY(waitUntil([&] { return bar->mapToScene(QPointF(0, bar->height())).y() <= panel->mapToScene(QPointF(0, 0)).y(); }));
        m_app->screenshot(QStringLiteral("banner-with-snack-bar"));
        await(engine().deleteDownload(QStringLiteral("s1")));

        // The banner opens the page, where the row shows the same progress.
        QVERIFY(m_app->click(QStringLiteral("downloadBannerTitle")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/downloads")));
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadTile_k1")));
        QVERIFY(childNamed(tile(QStringLiteral("k1")), QStringLiteral("downloadProgress")));
        const QString before = tileText(QStringLiteral("k1"), QStringLiteral("downloadSubtitle"));
        QVERIFY2(before.endsWith(QStringLiteral(" / 48.0 MB")), qPrintable(before));
        QVERIFY(waitUntil([&] { return tileText(QStringLiteral("k1"), QStringLiteral("downloadSubtitle")) != before; }, 3000));
        QVERIFY(!m_app->find(QStringLiteral("downloadsStorageUsed")));  // nothing completed yet
        m_app->screenshot(QStringLiteral("page-downloading"));

        // Hidden under a player, back when it closes.
        router().push(QStringLiteral("/player"), QVariantMap{{QStringLiteral("streamUrl"), m_fast.url(QStringLiteral("/short.mp4")).toString()}});
        QVERIFY(m_app->waitForPath(QStringLiteral("/player")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("downloadBanner")); }));
        router().pop();
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadBanner")));
        QVERIFY(pageSettled());

        // The row's close button cancels: the entry and its file go.
        const QString knownFile = item(QStringLiteral("k1"))->localPath();
        clickItem(childNamed(tile(QStringLiteral("k1")), QStringLiteral("downloadCancel")));
        await(std::move(known), 5000);
        QVERIFY(!item(QStringLiteral("k1")));
        QVERIFY(!QFile::exists(knownFile));
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadsEmpty")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("downloadBanner")); }));
        m_app->screenshot(QStringLiteral("page-empty"));
    }

    void completedAndFailedRows()
    {
        startApp();
        await(start(QStringLiteral("c1"), QStringLiteral("Short Clip"), m_fast.url(QStringLiteral("/short.mp4")),
                    m_images.url(QStringLiteral("/poster.png")).toString()));
        await(start(QStringLiteral("f1"), QStringLiteral("A Title That Failed"), m_fast.url(QStringLiteral("/missing.mkv"))));
        QCOMPARE(item(QStringLiteral("c1"))->status(), DownloadStatus::Completed);
        QCOMPARE(item(QStringLiteral("f1"))->status(), DownloadStatus::Failed);
        const QString clip = item(QStringLiteral("c1"))->localPath();
        const qint64 size = QFileInfo(clip).size();
        QVERIFY(size > 0);

        QVERIFY(openDownloads());
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadTile_c1")));
        QCOMPARE(tileText(QStringLiteral("c1"), QStringLiteral("downloadSubtitle")), formatBytes(size) + QStringLiteral(" - Available offline"));
        QCOMPARE(tileText(QStringLiteral("f1"), QStringLiteral("downloadSubtitle")), QStringLiteral("Download failed"));
        QVERIFY(childNamed(tile(QStringLiteral("c1")), QStringLiteral("downloadPlayIcon")));
        QVERIFY(childNamed(tile(QStringLiteral("f1")), QStringLiteral("downloadRetry")));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("downloadsStorageUsed")) == formatBytes(size) + QStringLiteral(" used"); }));
        QVERIFY(waitUntil([&] { return childNamed(tile(QStringLiteral("c1")), QStringLiteral("downloadPoster")) != nullptr; }));
        m_app->screenshot(QStringLiteral("page"));
        m_app->resize(400, 760);
        m_app->screenshot(QStringLiteral("page-phone"));
        m_app->resize(1280, 800);

        // A failed row does nothing when tapped; its retry turns it to downloading at once.
        clickItem(tile(QStringLiteral("f1")));
        QTest::qWait(200);
        QCOMPARE(m_app->routerPath(), QStringLiteral("/downloads"));
        QStringList seen;
        auto watching = m_app->container().listen(downloadProvider, [&] {
            if (const auto it = item(QStringLiteral("f1")))
                seen << it->statusName();
        });
        clickItem(childNamed(tile(QStringLiteral("f1")), QStringLiteral("downloadRetry")));
        QVERIFY(waitUntil([&] { return seen.contains(QStringLiteral("failed")); }));
        QCOMPARE(seen.first(), QStringLiteral("downloading"));

        // A completed row plays its file through the player page.
        clickItem(tile(QStringLiteral("c1")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/player")));
        const QVariantMap args = router().current()->args();
        QCOMPARE(args.value(QStringLiteral("streamUrl")).toString(), clip);
        QCOMPARE(args.value(QStringLiteral("title")).toString(), QStringLiteral("Short Clip"));
        QCOMPARE(args.value(QStringLiteral("channelId")).toString(), QStringLiteral("c1"));
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/downloads")));
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadTile_c1")));
        QVERIFY(pageSettled());

        // Swiped and answered "Cancel": the row springs back and the file stays.
        swipeLeft(tile(QStringLiteral("c1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadDeleteDialogMessage")));
        QCOMPARE(m_app->textOf(QStringLiteral("downloadDeleteDialogMessage")), QStringLiteral("Delete this downloaded file?"));
        m_app->screenshot(QStringLiteral("delete-confirmation"));
        QVERIFY(m_app->click(QStringLiteral("downloadDeleteDialogCancel")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("downloadDeleteDialogMessage")); }));
        QVERIFY(item(QStringLiteral("c1")));
        QVERIFY(QFile::exists(clip));
        QVERIFY(waitUntil([&] { return tile(QStringLiteral("c1")) && tile(QStringLiteral("c1"))->property("swipe").value<QObject*>()->property("position").toReal() == 0; }));

        // After a restart the completed download is still there; the failed one is not.
        QVERIFY(m_app->restart());
        QVERIFY(m_app->waitForPath(QStringLiteral("/profiles")));
        QVERIFY(openDownloads());
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadTile_c1")));
        QVERIFY(!tile(QStringLiteral("f1")));
        QCOMPARE(tileText(QStringLiteral("c1"), QStringLiteral("downloadSubtitle")), formatBytes(size) + QStringLiteral(" - Available offline"));
        clickItem(tile(QStringLiteral("c1")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/player")));
        QCOMPARE(router().current()->args().value(QStringLiteral("streamUrl")).toString(), clip);
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/downloads")));
        QVERIFY(pageSettled());

        // Swiped and confirmed: the row and the file go.
        swipeLeft(tile(QStringLiteral("c1")));
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadDeleteDialogConfirm")));
        QVERIFY(m_app->click(QStringLiteral("downloadDeleteDialogConfirm")));
        QVERIFY(waitUntil([&] { return !item(QStringLiteral("c1")); }));
        QVERIFY(!QFile::exists(clip));
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadsEmpty")));
        QVERIFY(!m_app->find(QStringLiteral("downloadsStorageUsed")));
    }

    // A completed download of a clip with two audio tracks and a subtitle track, played from its
    // row at 1000x800 while the completion's snack bar still lies over the bottom bar: the tracks
    // pill opens the picker with every track (on this machine without an audio device too), and
    // a choice reaches the engine.
    void theTracksOfAPlayedDownload()
    {
        startApp();
        m_app->resize(1000, 800);
        await(start(QStringLiteral("t1"), QStringLiteral("Two Languages"), m_fast.url(QStringLiteral("/clip.mkv"))));
        QCOMPARE(item(QStringLiteral("t1"))->status(), DownloadStatus::Completed);
        QVERIFY(openDownloads());
        QVERIFY(m_app->waitForItem(QStringLiteral("downloadTile_t1")));
        clickItem(tile(QStringLiteral("t1")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/player")));
        QVERIFY(pageSettled());
        auto* page = m_app->find(QStringLiteral("playerScreen"));
        QVERIFY(page);
        auto* controller = qobject_cast<PlayerController*>(page->property("controller").value<QObject*>());
        QVERIFY(controller);
        QVERIFY(waitUntil([&] { return controller->isPlaying() && controller->player()->tracks().audio().size() >= 2; }, 15000));

        QVERIFY(m_app->waitForItem(QStringLiteral("playerTracksPill"), 8000));
        QVERIFY(m_app->find(QStringLiteral("snackBar")));
        QVERIFY(m_app->click(QStringLiteral("playerTracksPill")));
        const auto rows = [&] {
            QList<QQuickItem*> found;
            if (m_app->window())
                found = velto::test::visibleNamed(m_app->window()->contentItem(), QStringLiteral("playerPickerRow"));
            return found;
        };
        const auto labels = [&] {
            QStringList out;
            for (QQuickItem* row : rows())
                out << row->property("label").toString();
            return out;
        };
        QVERIFY2(waitUntil([&] { return labels().size() == 4; }, 8000), qPrintable(labels().join(u',')));
        QCOMPARE(labels(), (QStringList{"English 5.1", "Français", "Off", "English"}));
        m_app->screenshot(QStringLiteral("download-tracks-picker"));

        QVERIFY(m_app->clickItem(rows().at(1)));
        QVERIFY(waitUntil([&] { return engineProperty(*controller->player(), mpv::kAudioTrack) == QStringLiteral("2"); }));
        QVERIFY(waitUntil([&] { return labels().isEmpty(); }));
    }

    void theStorageSheet()
    {
        startApp();
        QVERIFY(openDownloads());
        QVERIFY(m_app->click(QStringLiteral("downloadsStorageButton")));
        QVERIFY(m_app->waitForItem(QStringLiteral("storageOption")));
        QVERIFY(sheetInPlace());
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(m_app->textOf(QStringLiteral("storageOptionPath")), QDir::toNativeSeparators(documents));
        QVERIFY(!m_app->find(QStringLiteral("storageOptionFree")));  // free space is not reported here
        // The saved location is another folder, so the documents row is not marked.
        QVERIFY(!m_app->find(QStringLiteral("storageOptionCurrent")));
        m_app->screenshot(QStringLiteral("storage-sheet"));

        QVERIFY(m_app->click(QStringLiteral("storageOption")));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("storageOption")); }));
        QVERIFY(m_app->waitForItem(QStringLiteral("snackBarTitle")));
        QCOMPARE(m_app->textOf(QStringLiteral("snackBarTitle")), QStringLiteral("Download location updated"));
        QCOMPARE(m_app->textOf(QStringLiteral("snackBarText")), QStringLiteral("Existing downloads will remain in their current location"));
        QCOMPARE(await(m_app->container().read(tokenStorageProvider)->getDownloadLocation()), std::optional<QString>(documents));
        QCOMPARE(await(m_app->container().future(downloadLocationProvider)), documents);
        m_app->screenshot(QStringLiteral("location-updated"));

        // Now it is the current one, and choosing it again still saves and tells.
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("snackBarTitle")); }, 6000));
        QVERIFY(m_app->click(QStringLiteral("downloadsStorageButton")));
        QVERIFY(m_app->waitForItem(QStringLiteral("storageOptionCurrent")));
        QVERIFY(sheetInPlace());
        QVERIFY(m_app->click(QStringLiteral("storageOption")));
        QVERIFY(m_app->waitForItem(QStringLiteral("snackBarTitle")));

        // The page goes back to the one it was opened from.
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("storageOption")); }));
        QVERIFY(m_app->click(QStringLiteral("appBarBack")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/profiles")));
    }
};

VELTO_VIEW_TEST_MAIN(TestDownloadsScreen)
#include "tst_downloads_screen.moc"

/*
 * Parses a text strictly as a URL, lets only http and https pass and hands the address to the
 * replaceable opener or, if none is set, to Qt. An invalid text throws to the awaiting caller,
 * while a refused scheme or a failed launch leaves only a debug line.
 */
#include "platform/VideoLauncher.h"

#include "storage/TokenStorage.h"

#include <QDebug>
#include <QDesktopServices>

namespace velto {

namespace {

VideoLauncher::SystemOpener& opener()
{
    // Created on first use, so it can be set at any time; an empty function means the system's
    // handler.
    static VideoLauncher::SystemOpener current;
    return current;
}

// Qt's reason without the address it quotes.
QString reasonOf(const QUrl& url)
{
    QString reason = url.errorString();
    if (const qsizetype cut = reason.indexOf(QStringLiteral("; source was")); cut >= 0)
        reason.truncate(cut);
    return reason.isEmpty() ? QStringLiteral("empty address") : reason;
}

}  // namespace

void VideoLauncher::setSystemOpener(SystemOpener systemOpener)
{
    opener() = std::move(systemOpener);
}

QCoro::Task<> VideoLauncher::launch(QString text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw UrlFormatError(QStringLiteral("Not a valid URL: ") + reasonOf(url));
    const QString scheme = url.scheme().toLower();
    // A text such as "films/trailer" is a valid relative URL with an empty scheme, so it passes
    // the check above and stops here.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qDebug().noquote() << "[VideoLauncher] only web addresses are handed to the system, not" << (scheme.isEmpty() ? QStringLiteral("relative") : scheme)
                           << "ones";
        co_return;
    }
    const bool launched = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!launched)
        qDebug() << "[VideoLauncher] the system did not open the address";
    co_return;
}

QCoro::Task<> VideoLauncher::resetPreference(std::shared_ptr<TokenStorage> storage)
{
    QSettings& prefs = storage->sharedPrefs();
    prefs.remove(QString::fromLatin1(kPreferredVideoApp));
    // Writes the removal out now instead of leaving it to a later automatic save.
    prefs.sync();
    co_return;
}

}  // namespace velto

/*
 * Fills three row models from the videos, credits and similar-titles providers, and opens the row
 * a user picks. A changed input passes through setInput to subscribe, which listens to the
 * providers the inputs call for and then runs update; a later provider change runs update again by
 * itself. Nothing is listened to or read until componentComplete has found the container. The open
 * methods look up the row in the models and go to the router, or to launchVideo for a web address.
 */
#include "features/detail/DetailSectionsController.h"

#include "features/detail/DetailProviders.h"
#include "features/home/HomeFeeds.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "platform/VideoLauncher.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QUrl>

namespace velto {

namespace {

// Shown only with a value that is not a failure: a failed re-fetch hides the row.
template <class T>
QList<T> shownList(const AsyncValue<QList<T>>& value)
{
    return value.hasValue() && !value.hasError() ? value.value() : QList<T>();
}

// Not awaited by anyone: every failure ends here.
// With a storage, the preferred outside application is forgotten in it first.
QCoro::Task<> launchVideo(QPointer<DetailSectionsController> page, QString url, std::shared_ptr<TokenStorage> forgetPreferredAppIn)
{
    // The address and the storage are taken by value because the coroutine outlives the call that
    // started it.
    try {
        if (forgetPreferredAppIn)
            co_await VideoLauncher::resetPreference(forgetPreferredAppIn);
        // The page can be destroyed while the preference is being reset. The guarded pointer is
        // then null and no video opens for a page that has gone.
        if (!page)
            co_return;
        co_await VideoLauncher::launch(url);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DETAIL] the video did not open:" << e.what();
    }
}

}  // namespace

DetailSectionsController::DetailSectionsController(QObject* parent)
    : QObject(parent),
      m_videos([](const TmdbVideo& v) { return v.id(); }, this),
      m_cast([](const CastMember& m) { return QString::number(m.id()); }, this),
      m_similar(this)
{
}

template <class T>
void DetailSectionsController::setInput(T& field, const T& value)
{
    // An unchanged value neither signals nor replaces the subscriptions.
    if (field == value)
        return;
    field = value;
    emit inputsChanged();
    subscribe();
}

void DetailSectionsController::setChannelId(const QString& id) { setInput(m_channelId, id); }
void DetailSectionsController::setLanguageCode(const QString& code) { setInput(m_languageCode, code); }
void DetailSectionsController::setWithCredits(bool on) { setInput(m_withCredits, on); }
void DetailSectionsController::setWithSimilar(bool on) { setInput(m_withSimilar, on); }

void DetailSectionsController::componentComplete()
{
    // Until this flag is set the setters only store their values, so the inputs given at creation
    // lead to one round of subscriptions here instead of one for each input.
    m_complete = true;
    m_container = Container::of(this);
    subscribe();
}

void DetailSectionsController::subscribe()
{
    if (!m_complete || !m_container)
        return;
    const bool known = !m_channelId.isEmpty();
    const auto onChange = [this] { update(); };
    // The new listener is registered before the assignment replaces the old one. Without a channel
    // id, or with the row switched off, an empty subscription takes its place.
    m_videosSubscription = known && m_withCredits ? m_container->listen(videosProvider(VideosParams{m_channelId, m_languageCode}), onChange)
                                                  : Subscription();
    m_creditsSubscription = known && m_withCredits ? m_container->listen(creditsProvider(m_channelId), onChange) : Subscription();
    m_similarSubscription = known && m_withSimilar ? m_container->listen(similarChannelsProvider(m_channelId), onChange) : Subscription();
    // Listening alone does not fill the models here, and a row that was just switched off has no
    // provider left to report a change, so it is emptied by this call.
    update();
}

void DetailSectionsController::update()
{
    if (!m_container)
        return;
    const bool known = !m_channelId.isEmpty();
    // The conditions and the provider keys must stay the same as in subscribe. Otherwise a row
    // would be read from a provider whose changes do not reach it.
    m_videos.setRecords(known && m_withCredits ? shownList(m_container->read(videosProvider(VideosParams{m_channelId, m_languageCode})))
                                               : QList<TmdbVideo>());
    m_cast.setRecords(known && m_withCredits ? shownList(m_container->read(creditsProvider(m_channelId))) : QList<CastMember>());
    if (known && m_withSimilar) {
        const auto similar = m_container->read(similarChannelsProvider(m_channelId));
        m_similar.setChannels(shownList(similar));
        // A re-fetch that still holds its previous value does not count as loading, so the
        // placeholder does not replace rows already known.
        m_similarLoading = similar.isLoading() && !similar.hasValue();
    } else {
        m_similar.setChannels({});
        m_similarLoading = false;
    }
    // Comes after the models and the loading flag are set, because the count properties read them
    // when this signal arrives.
    emit changed();
}

void DetailSectionsController::openVideo(int row, bool forgetPreferredApp)
{
    // The row comes from the view, so a negative one or one past the end of the current model is
    // ignored.
    if (row < 0 || row >= m_videos.rowCount())
        return;
    const QString url = m_videos.recordAt(row).url();
    if (!isWebAddress(url)) {
        qDebug().noquote() << "[DETAIL] a video address that is not a web address stays closed";
        return;
    }
    // Without a container there is no storage to pass, and the video opens with the preference
    // left as it is.
    launchVideo(this, url, forgetPreferredApp && m_container ? m_container->read(tokenStorageProvider) : nullptr);
}

void DetailSectionsController::openCastMember(int row)
{
    if (row < 0 || row >= m_cast.rowCount() || !m_container)
        return;
    m_container->read(routerProvider)->push(routes::actor(m_cast.recordAt(row).id()));
}

void DetailSectionsController::openSimilar(int row)
{
    if (row < 0 || row >= m_similar.rowCount() || !m_container)
        return;
    // The size_t cast is valid because negative rows were turned away above.
    m_container->read(routerProvider)->push(routes::channel(m_similar.items()[size_t(row)].id()));
}

bool DetailSectionsController::isWebAddress(const QString& text)
{
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare path fails for want of a scheme, a local file for its scheme, and "https:" alone for
    // want of a host.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace velto

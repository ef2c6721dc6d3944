/*
 * Gives a page its container once QML has completed it, and does all navigation through that
 * container's router. Until the container is found, and when there is none, the navigation methods
 * do nothing and canGoBack() is false.
 */
#include "features/library/LibraryPage.h"

#include "nav/LiveTvNavigation.h"
#include "nav/Routes.h"

namespace velto {

void LibraryPage::componentComplete()
{
    m_container = Container::of(this);
    // Announced before start(), so canGoBack is read again before a derived page begins its own
    // work.
    emit containerChanged();
    if (m_container)
        start();
}

bool LibraryPage::canGoBack() const
{
    return m_container && m_container->read(routerProvider)->canPop();
}

void LibraryPage::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

void LibraryPage::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
}

void LibraryPage::openEntry(const Channel& channel, const QList<Channel>& zapList)
{
    if (!m_container)
        return;
    if (channel.isLive()) {
        // Titles that are not live are filtered out, keeping the order of the rest, so zapping
        // cannot land on one: film, news, series, sport with news and sport live leaves news,
        // sport.
        QList<Channel> live;
        for (const Channel& c : zapList)
            if (c.isLive())
                live.append(c);
        navigateToLiveTv(*m_container->read(routerProvider), *m_container, channel, live, channel.localizedTitle(m_languageCode));
        return;
    }
    push(routes::channel(channel.id()));
}

void LibraryPage::push(const RouteTarget& target)
{
    if (m_container)
        m_container->read(routerProvider)->push(target);
}

}  // namespace velto

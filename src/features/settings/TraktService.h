// The Trakt link of the current profile through the backend, which holds the Trakt application,
// exchanges the code and synchronises: the status (`traktStatusProvider`), and the service that
// connects with a code, switches the automatic synchronisation, synchronises on demand and
// unlinks. The application never talks to Trakt itself; it only shows the authorisation address.
#pragma once

#include "features/settings/TraktStatus.h"
#include "state/Container.h"

#include <QString>
#include <memory>

namespace velto {

// GET "/profiles/{p}/trakt/status", read again after another profile, a logout, or a successful
// connect, auto-sync change or disconnect.
extern const FutureProvider<TraktStatus> traktStatusProvider;

class TraktService {
public:
    explicit TraktService(Ref ref) : m_ref(std::move(ref)) {}

    // The out-of-band redirect: Trakt shows the user a code instead of redirecting.
    static constexpr auto kRedirectUri = "urn:ietf:wg:oauth:2.0:oob";
    // The Trakt authorisation page of this build's Trakt host, with the client id (empty when
    // none) and the redirect as they are, without percent-encoding.
    static QString authorizationUrl(const QString& clientId);

    // Each takes the profile in use at the moment of the call and lets the client's failure
    // through; after a successful reply the first three read the status again.
    // POST ".../trakt/connect" with {"code", "redirect_uri"}.
    QCoro::Task<> connect(QString code) const;
    // PUT ".../trakt/auto-sync" with {"auto_sync"}.
    QCoro::Task<> toggleAutoSync(bool value) const;
    // DELETE ".../trakt/disconnect".
    QCoro::Task<> disconnect() const;
    // POST ".../trakt/sync": the reply's "synced" (0 when null or absent).
    QCoro::Task<qint64> syncHistory() const;

private:
    Ref m_ref;
};

extern const Provider<std::shared_ptr<TraktService>> traktServiceProvider;

}  // namespace velto

/*
 * Moves the app between loading, signed in and signed out, and keeps the stored tokens and the
 * account-bound providers in step with the published AuthState. login() and registerAccount() both
 * run signIn(), which clears storage, posts the credentials, checks the reply, stores the tokens,
 * resets the providers and then publishes the result. logout() is the shared way out: the
 * force-logout hook, logoutAllDevices() and a refused renewal end there. The coroutines keep a
 * QPointer to the notifier and test it after suspending, before they touch its state again.
 */
#include "features/auth/AuthProvider.h"

#include "base/Clock.h"
#include "base/JsonReader.h"
#include "features/auth/JwtExpiry.h"
#include "l10n/Localization.h"
#include "net/ApiPaths.h"
#include "net/AuthInterceptor.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "storage/TokenStorage.h"
#include "ui/images/DecodedImageCache.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>

namespace velto {

const NotifierProvider<AuthNotifier> authProvider(QStringLiteral("authProvider"));

namespace {

// The notifier whose logout the force-logout hook runs.
AuthNotifier*& hookOwner()
{
    // Lets a dying notifier tell whether the installed hook is still its own.
    static AuthNotifier* owner = nullptr;
    return owner;
}

}  // namespace

QStringList AuthNotifier::invalidatedProviders()
{
    return taggedNames(Tag::Account);
}

AuthNotifier::~AuthNotifier()
{
    // A newer notifier may have run build() and taken the hook over; without this test the old
    // one's end would switch off force-logout for it.
    if (hookOwner() == this) {
        hookOwner() = nullptr;
        setOnForceLogout({});
    }
}

AuthState AuthNotifier::build()
{
    hookOwner() = this;
    // The hook is kept outside this object, so it captures a QPointer and does nothing once the
    // notifier is gone.
    setOnForceLogout([self = QPointer<AuthNotifier>(this)] {
        if (self)
            self->logout();
    });
    // Not awaited, since build() is no coroutine: Loading stands in until the storage has
    // answered.
    checkAuth();
    return AuthState(AuthStatus::Loading);
}

std::shared_ptr<HttpClient> AuthNotifier::dio() const
{
    return ref().read(dioProvider);
}

QCoro::Task<> AuthNotifier::checkAuth()
{
    QPointer<AuthNotifier> self(this);
    // Stays false when reading throws, so unreadable storage counts as signed out instead of
    // leaving the state at Loading.
    bool signedIn = false;
    try {
        signedIn = co_await ref().read(tokenStorageProvider)->hasTokens();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] reading the stored tokens failed:" << e.what();
    }
    if (self)
        setState(AuthState(signedIn ? AuthStatus::Authenticated : AuthStatus::Unauthenticated));
}

// --- sign-in ---

QCoro::Task<> AuthNotifier::login(QString email, QString password)
{
    co_await signIn(QString::fromLatin1(api::kLogin), std::move(email), std::move(password), contextlessLocalizations().loginFailed());
}

QCoro::Task<> AuthNotifier::registerAccount(QString email, QString password)
{
    co_await signIn(QString::fromLatin1(api::kRegister), std::move(email), std::move(password),
                    contextlessLocalizations().registrationFailed());
}

// The parameters are taken by value so that they live in the coroutine frame; references could
// dangle after the first co_await.
QCoro::Task<> AuthNotifier::signIn(QString path, QString email, QString password, QString fallback)
{
    QPointer<AuthNotifier> self(this);
    // Held locally because the clean-up after a failed save runs even when the notifier is gone.
    const auto storage = ref().read(tokenStorageProvider);
    setState(state().copyWith(AuthStatus::Loading));
    std::optional<QString> failure;
    std::optional<User> user;
    bool tokensWritten = false;
    try {
        // Before the request: a failed attempt leaves the previous account's state cleared too.
        co_await storage->clear();
        if (!self)
            co_return;
        const auto client = dio();
        QJsonObject body;  // not a braced list: g++ 12 miscompiles those inside coroutines
        body.insert(QStringLiteral("email"), email);
        body.insert(QStringLiteral("password"), password);
        const HttpResponse reply = co_await client->post(path, body);
        if (!self)
            co_return;
        // The whole reply is checked before anything is stored.
        const auto tokens = readTokenPair(reply.json);
        if (!tokens)
            throw FormatError(QStringLiteral("the sign-in reply carries no tokens"));
        user = User::fromJson(JsonReader::of(reply.json.toObject().value(QStringLiteral("user")), "User").object());
        // Set before the save, not after it: a save that throws halfway may have written one
        // token, and the flag is what triggers the clean-up below. A failed request or an
        // unreadable user leaves it false.
        tokensWritten = true;
        co_await storage->saveTokens(tokens->access, tokens->refresh);
    } catch (const HttpException& e) {
        qDebug().noquote() << "[AUTH] sign-in failed:" << e.message();
        const auto text = e.backendError();
        // An empty backend text counts as none, so the user sees the fallback and not a blank
        // error.
        failure = text && !text->isEmpty() ? *text : fallback;
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] sign-in failed:" << e.what();
        failure = fallback;
    }
    // Done here because co_await is not allowed inside a catch handler.
    if (failure && tokensWritten) {
        try {
            co_await storage->clearAuth();  // half a pair is no sign-in
        } catch (const std::exception&) {
        }
    }
    if (!self)
        co_return;
    if (failure) {
        setState(state().copyWith(AuthStatus::Unauthenticated, failure));
        co_return;
    }
    // Reset before publishing, so that whoever reacts to Authenticated does not find the previous
    // account's values.
    resetAccountProviders();
    setState(AuthState(AuthStatus::Authenticated, std::nullopt, user));
}

// --- logout ---

QCoro::Task<> AuthNotifier::logout()
{
    QPointer<AuthNotifier> self(this);
    const auto storage = ref().read(tokenStorageProvider);
    const auto cache = ref().read(cacheServiceProvider);
    // Each clearing has its own try block: a failure in the token storage must not keep the
    // response cache from being emptied. The notifier is tested only after all of them, so the
    // data goes even if the notifier does.
    try {
        co_await storage->clear();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] clearing the stored sign-in failed:" << e.what();
    }
    try {
        co_await cache->clear();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] clearing the response cache failed:" << e.what();
    }
    DecodedImageCache::clearAll();
    if (!self)
        co_return;
    resetAccountProviders();
    setState(AuthState(AuthStatus::Unauthenticated));
}

QCoro::Task<bool> AuthNotifier::logoutAllDevices()
{
    QPointer<AuthNotifier> self(this);
    bool everywhere = true;
    try {
        const auto client = dio();
        // Sent before logout(), which wipes the stored tokens of the session to be ended.
        co_await client->post(QString::fromLatin1(api::kLogoutAll));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] signing out every device failed:" << e.what();
        everywhere = false;
    }
    if (self)
        co_await logout();
    co_return everywhere;
}

void AuthNotifier::resetAccountProviders()
{
    Container* container = nullptr;
    try {
        // A disposed container throws here; nothing is left to reset then, and the callers go on.
        container = &ref().container();
    } catch (const ContainerDisposed&) {
        return;
    }
    container->reset(Tag::Account);
}

// --- renewal ahead of time ---

QCoro::Task<> AuthNotifier::proactivelyRefreshIfNeeded()
{
    // The window can come back many times in a row: one renewal at a time.
    if (m_renewing || state().status() != AuthStatus::Authenticated)
        co_return;
    QPointer<AuthNotifier> self(this);
    m_renewing = true;
    // Clears the flag on every way out, early co_return and exceptions included; a flag left set
    // would block all later renewals. The notifier may be gone by then, hence the QPointer.
    struct Done {
        QPointer<AuthNotifier> notifier;
        ~Done()
        {
            if (notifier)
                notifier->m_renewing = false;
        }
    } done{self};

    const auto storage = ref().read(tokenStorageProvider);
    std::optional<QString> access;
    std::optional<QString> refresh;
    try {
        access = co_await storage->getAccessToken();
        if (!access || access->isEmpty())
            co_return;
        const auto expiry = auth_detail::jwtExpiry(*access);
        // At 12:00:00 a token that expires at 12:05:01 is left alone, while one that expires at
        // 12:05:00 is renewed. A token without a readable expiry falls through and is renewed too.
        if (expiry && *expiry > clock::now().addSecs(kRenewAheadSeconds))
            co_return;
        refresh = co_await storage->getRefreshToken();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] reading the stored tokens failed:" << e.what();
        co_return;
    }
    if (!self)
        co_return;
    // The access token is due and nothing can renew it, so the session ends here.
    if (!refresh || refresh->isEmpty()) {
        co_await logout();
        co_return;
    }

    std::optional<TokenPair> renewed;
    bool refused = false;
    try {
        const HttpResponse reply = co_await requestTokenRefresh(dio()->options().baseUrl, *refresh);
        renewed = readTokenPair(reply.json);
    } catch (const HttpException& e) {
        // Only a refusal signs the user out. Other HTTP errors and exceptions leave both flags as
        // they are, so a passing network fault does not end the session.
        refused = isRefusedRenewal(e);
        qDebug().noquote() << "[AUTH] renewal ahead of time failed:" << e.message();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] renewal ahead of time failed:" << e.what();
    }
    if (!self)
        co_return;
    if (refused) {
        co_await logout();
        co_return;
    }
    // No usable reply: the old tokens stay, and the renewal on a 401 remains.
    if (!renewed || state().status() != AuthStatus::Authenticated)
        co_return;
    try {
        // Signed out (or in again) meanwhile: those tokens belong to no one now.
        if (co_await storage->getRefreshToken() == refresh)
            co_await storage->saveTokens(renewed->access, renewed->refresh);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] storing the renewed tokens failed:" << e.what();
    }
}

// --- form and television sign-in ---

void AuthNotifier::setError(const QString& message)
{
    // Also sets the status to Unauthenticated, so it fits only a page where nobody is signed in.
    setState(state().copyWith(AuthStatus::Unauthenticated, message));
}

void AuthNotifier::clearError()
{
    // Without an error nothing is published; otherwise a call while Loading or Authenticated would
    // turn the status into Unauthenticated.
    if (state().error())
        setState(state().copyWith(AuthStatus::Unauthenticated));
}

// Changes only the state: tokens are neither checked nor stored here. The providers are reset
// first, in the same order as in signIn(), and a user already in the state is kept.
void AuthNotifier::setAuthenticated()
{
    resetAccountProviders();
    setState(state().copyWith(AuthStatus::Authenticated));
}

}  // namespace velto

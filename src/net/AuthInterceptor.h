// The bearer token on every backend request, and its renewal when the backend answers 401:
// one refresh on a separate client, then one repetition of the request through the shared client.
// A refresh the backend refuses deletes the tokens and forces a logout; a refresh that gets no
// usable reply (time-out, throttling, server error) leaves everything as it was.
#pragma once

#include "net/HttpClient.h"

#include <QPointer>
#include <functional>

namespace velto {

// The process-wide logout that a refused renewal triggers; set by the sign-in state.
using ForceLogoutHook = std::function<void()>;
void setOnForceLogout(ForceLogoutHook hook);
const ForceLogoutHook& onForceLogout();

class AuthInterceptor : public HttpInterceptor {
public:
    // Marks a request as the repetition made after a renewal.
    static constexpr auto kRepetitionOption = "auth.repetition";

    explicit AuthInterceptor(HttpClient* client) : m_client(client) {}

    QCoro::Task<> onRequest(HttpRequest& request) override;
    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request, const HttpException& error) override;

    // Sign-in requests under "/auth/" go without a token, except the two that act for the
    // signed-in user (a device confirmation, the logout of all devices).
    static bool carriesToken(const QString& path);
    // A 401 on these is not a token problem: sign-in requests, and the profile unlock (wrong PIN).
    static bool mayRenewOn401(const QString& path);

private:
    QPointer<HttpClient> m_client;
};

}  // namespace velto

// The expiry ("exp") of an access token, read from its payload without checking its signature:
// only to renew the token ahead of time, never to trust it.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace velto::auth_detail {

// None unless the token has three dot-separated parts whose middle one is base64url (padded or
// not) of a UTF-8 JSON object with a whole-number "exp".
std::optional<QDateTime> jwtExpiry(const QString& token);

}  // namespace velto::auth_detail

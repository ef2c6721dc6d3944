// The expiry of an access token as the backend or the keyring gives it back. The first byte
// chooses: the rest as the whole token, or as the payload of a token (base64url without
// padding), whose "exp" the expiry must then be.

#include "FuzzSupport.h"

#include "base/JsonReader.h"
#include "features/auth/JwtExpiry.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace velto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        (void)auth_detail::jwtExpiry(QString::fromUtf8(rest));
        return 0;
    }
    const QByteArray payload = rest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const auto expiry = auth_detail::jwtExpiry(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.%1.c2ln").arg(QString::fromLatin1(payload)));
    if (!expiry)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(rest);
    VELTO_FUZZ_CHECK(document.isObject());
    const auto exp = jsonInteger(document.object().value(QLatin1String("exp")));
    VELTO_FUZZ_CHECK(exp && expiry->toMSecsSinceEpoch() == *exp * 1000);
    return 0;
}

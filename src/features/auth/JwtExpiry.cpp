/*
 * Reads the expiry out of a token's middle part through a chain of strict steps: split, pad,
 * base64url, UTF-8, JSON, whole number. The first step that fails ends it with no value, so
 * callers need no exception handling for malformed tokens.
 */
#include "features/auth/JwtExpiry.h"

#include "base/JsonReader.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QStringList>

namespace velto::auth_detail {

std::optional<QDateTime> jwtExpiry(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray payload = parts[1].toLatin1();
    // Missing padding is restored up to a multiple of four: 14 characters get "==" and 15 get "=",
    // both making 16. A part that is already padded has remainder 0 and stays unchanged.
    switch (payload.size() % 4) {
    case 1:
        return std::nullopt;  // no base64 text has that length
    case 2:
        payload += "==";
        break;
    case 3:
        payload += "=";
        break;
    default:
        break;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless: a character cut short at the end is an error too, not one kept for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const auto exp = jsonInteger(doc.object().value(QStringLiteral("exp")));
    if (!exp)
        return std::nullopt;
    // "exp" counts seconds and Qt wants milliseconds: 1700000000 becomes 1700000000000.
    return QDateTime::fromMSecsSinceEpoch(*exp * 1000, Qt::UTC);
}

}  // namespace velto::auth_detail

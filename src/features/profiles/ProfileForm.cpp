/*
 * Builds the request body from the form and holds the checks on either side of sending it.
 */
#include "features/profiles/ProfileForm.h"

#include <QJsonObject>
#include <algorithm>

namespace velto {

namespace {

constexpr qsizetype kPinLength = 4;

}  // namespace

OrderedJsonObject ProfileForm::body() const
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("name"), name.trimmed());
    body.insert(QStringLiteral("avatar_url"), avatarUrl);
    body.insert(QStringLiteral("is_kids"), isKids);
    // The age stays in the form: isKids false with kidsAge 7 sends null, not 7.
    body.insert(QStringLiteral("kids_age"), isKids ? QJsonValue(kidsAge) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("pin"), pinEnabled ? pin.trimmed() : QString());
    return body;
}

bool isValidProfilePin(const QString& pin)
{
    // The explicit range keeps out other scripts' digits, which QChar::isDigit would accept.
    return pin.size() == kPinLength && std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<QString> createdProfileId(const QJsonValue& reply)
{
    // A missing level reads as an empty object, so the string check below covers it.
    const QJsonValue id = reply.toObject().value(QStringLiteral("profile")).toObject().value(QStringLiteral("id"));
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

}  // namespace velto

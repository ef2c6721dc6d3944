// The profile form that onboarding's first profile and the create and edit dialogs share: its
// values, the body of the request they send, the PIN rule and the id a creation reply names.
#pragma once

#include "base/OrderedJson.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace velto {

struct ProfileForm {
    static constexpr int kDefaultKidsAge = 7;
    static constexpr int kMinKidsAge = 3;
    static constexpr int kMaxKidsAge = 17;

    QString name;
    QString avatarUrl = QStringLiteral("dicebear:lorelei:Felix");
    bool isKids = false;
    int kidsAge = kDefaultKidsAge;
    bool pinEnabled = false;
    QString pin;

    // The body of POST "/profiles" and PUT "/profiles/{id}", all five members in order: the name
    // and the PIN trimmed, the age only for a kids profile, the PIN only while it is on.
    OrderedJsonObject body() const;
};

// Exactly four ASCII digits.
bool isValidProfilePin(const QString& pin);

// The id of the created profile that a creation reply names ({"profile": {"id": ...}}).
std::optional<QString> createdProfileId(const QJsonValue& reply);

}  // namespace velto

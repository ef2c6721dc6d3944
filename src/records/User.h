// The signed-in account, as the sign-in and registration replies carry it.
#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

class User {
public:
    // Fails with a FormatError when "id" or "email" is not a text, or "created_at" is not an
    // ISO-8601 date-time text (read, not stored).
    static User fromJson(const QJsonObject& json);

    const QString& id() const { return m_id; }
    const QString& email() const { return m_email; }
    bool operator==(const User&) const = default;

private:
    User(QString id, QString email) : m_id(std::move(id)), m_email(std::move(email)) {}
    QString m_id;
    QString m_email;
};

}  // namespace velto

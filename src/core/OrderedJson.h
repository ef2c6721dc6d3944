// JSON objects written with their members in a given order (Qt's objects sort their keys), for
// request bodies whose key order is part of what the backend is sent.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace velto {

using OrderedJsonMembers = QList<std::pair<QString, QJsonValue>>;

// The compact JSON text of an object with these members, in this order.
QByteArray orderedJsonObject(const OrderedJsonMembers& members);

}  // namespace velto

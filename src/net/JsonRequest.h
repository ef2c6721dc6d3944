// A request whose JSON body lists its members in a fixed order (OrderedJsonObject), as the
// backend documents its bodies; without a body when none is given.
#pragma once

#include "base/OrderedJson.h"
#include "net/HttpMessages.h"

#include <optional>

namespace velto {

inline HttpRequest jsonRequest(QByteArray method, QString path, const std::optional<OrderedJsonObject>& body = std::nullopt)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    if (body) {
        request.headers.insert("Content-Type", "application/json");
        request.body = body->toJson();
    }
    return request;
}

}  // namespace velto

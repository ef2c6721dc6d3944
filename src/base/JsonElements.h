// Reading a large JSON reply list by list without holding it as one Qt document, which takes four
// to five times its text: simdjson walks the bytes, and each element of the list is handed over as
// a QJsonObject of its own, read by the usual records. An element may itself hold a long list (a
// category's titles): its elements are handed over one at a time too, and the element comes without
// that member's items. What fails is a FormatError with the messages of the JSON reading rules.
#pragma once

#include "base/JsonReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <functional>

namespace velto::json_elements {

// The spare room the reader needs after a body's bytes; a body that already has it (the HTTP
// layer leaves it) is read where it lies, shared or not.
inline constexpr qsizetype kReadPadding = 64;

using ElementFn = std::function<void(const QJsonObject& element)>;

struct Nested {
    // The member of each element whose list is read element by element; in the element handed
    // over it stands as an empty list (or as it was, when it is not a list).
    const char* key = nullptr;
    // The name its elements' errors carry.
    const char* record = "element";
    // Its elements, in order, before the element that holds them is handed over.
    ElementFn element;
};

// The list at the reply's member `key` (none: the reply itself is the list), one element at a
// time: an element that is not an object fails as "`record`: expected an object". A body without
// the spare room gets it (its block grows, or it is copied when shared).
void forEachElement(QByteArray& body, const char* key, const char* record, const ElementFn& element, const Nested& nested = {});

}  // namespace velto::json_elements

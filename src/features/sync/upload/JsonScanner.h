// The upload's own token walk over simdjson's structural index: the grammar of a JSON text, every
// scalar checked, and of a stream list each item's span and the group its "category_id" puts it in.
#pragma once

#include "features/sync/upload/JsonText.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velto::upload {

// An item of a stream list's root list that is not an object (counted from 1 in the text read).
struct NotAnObject {
    uint32_t item;
};

// An item of a stream list: its bytes (in the body, or a repaired copy) and its group.
struct ItemRef {
    const char* data;
    uint32_t length;
    uint32_t group;
};

// The grammar of one JSON text, checked token by token from its start, or from an item of its
// root list on (a piece of the list cut after a comma between two items); for a stream list also
// the span of each item of the root list and the group its "category_id" puts it in. Group names
// are views into the text, or into `owned` when they had to be made (unescaped, a number's text
// form, repaired): a plain name costs no string.
class JsonScanner {
public:
    JsonScanner(const char* data, bool collect, bool illFormedUtf8 = false, bool fromItem = false)
        : m_data(data), m_collect(collect), m_illFormedUtf8(illFormedUtf8)
    {
        if (fromItem) {
            m_frames[0] = {false, Expect::Value};
            m_depth = 1;
            m_rootDone = true;
            m_rootList = true;
        }
    }

    std::vector<ItemRef> items;
    // Group names in the order they first appear.
    std::vector<std::string_view> keys;
    std::deque<std::string> owned;

    bool rootIsList() const { return m_rootList; }
    uint32_t itemCount() const { return m_itemCount; }

    // The token at pos; the next one starts at `next`.
    void token(size_t pos, size_t next);

    // The tokens end at `end`: the text ends there (`last`), or a comma between two items of the
    // root list stands there, so a whole item must just have ended.
    void finish(size_t end, bool last) const;

private:
    enum class Expect : uint8_t { Value, ValueOrEnd, KeyOrEnd, Key, Colon, CommaOrEnd };
    struct Frame {
        bool object;
        Expect expect;
    };

    [[noreturn]] static void fail(size_t pos);
    // The scalar at pos, without the blanks before the next token.
    std::string_view scalar(size_t pos, size_t next) const;
    std::string_view own(std::string text);
    void value(char c, size_t pos, size_t next);
    void close(size_t pos);

    const char* m_data;
    bool m_collect;
    bool m_illFormedUtf8;
    Frame m_frames[kMaxDepth];
    size_t m_depth = 0;
    bool m_rootDone = false;
    bool m_rootList = false;
    uint32_t m_itemCount = 0;
    size_t m_itemStart = 0;
    bool m_pendingCategory = false;
    size_t m_captureStart = 0;
    size_t m_captureDepth = 0;
    std::string_view m_key;
    uint32_t m_lastGroup = 0;
    std::unordered_map<std::string_view, uint32_t> m_groups;
};

}  // namespace velto::upload

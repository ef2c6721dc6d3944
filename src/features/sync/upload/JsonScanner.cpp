/*
 * Checks JSON grammar with a stack of frames, each holding what its container expects next, so a
 * token is judged by the top frame alone. Scalars are validated as they pass, and keys of a root
 * list's items are watched for the category. The value after such a key becomes the current item's
 * group name, and the item is recorded when its closing brace arrives. Tokens must come in text
 * order, with finish called after the last one; faults leave as exceptions.
 */
#include "features/sync/upload/JsonScanner.h"

#include "features/sync/upload/Utf8Repair.h"

#include <QByteArray>

#include <simdjson.h>

namespace velto::upload {

namespace {

// The quotes are part of it because a string token's span includes them.
constexpr std::string_view kCategoryKey = "\"category_id\"";

// The token follows JSON's grammar of numbers.
bool validNumber(std::string_view t)
{
    size_t i = 0;
    const size_t n = t.size();
    // Moves past a run of digits; false when there is none.
    const auto digits = [&] {
        const size_t from = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < n && t[i] == '-')
        ++i;
    if (i >= n)
        return false;
    // Nothing but a fraction or exponent may follow a leading zero: "01" stops at index 1 and
    // fails the final comparison, while "0.5" passes.
    if (t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// The key of an item's member is "category_id", escaped or not.
bool isCategoryKey(std::string_view k)
{
    // An escape takes more bytes than the character it stands for, so an escaped spelling is
    // longer than the plain one; most other keys are refused without being unescaped.
    return k == kCategoryKey ||
           (k.size() > kCategoryKey.size() && k.find('\\') != std::string_view::npos &&
            unescape(k.substr(1, k.size() - 2)) == kCategoryKey.substr(1, kCategoryKey.size() - 2));
}

}  // namespace

void JsonScanner::token(size_t pos, size_t next)
{
    const char c = m_data[pos];
    if (m_depth == 0) {
        if (m_rootDone)
            fail(pos);
        m_rootDone = true;
        value(c, pos, next);
        return;
    }
    Frame& top = m_frames[m_depth - 1];
    switch (top.expect) {
    // Held just after an opening bracket. A comma leads to Value instead, so "[]" passes but
    // "[1,]" fails at the bracket.
    case Expect::ValueOrEnd:
        if (c == ']') {
            close(pos);
            return;
        }
        [[fallthrough]];
    case Expect::Value:
        // Set before the value is read, as that may push a new frame; when the nested container
        // closes, this one is already waiting for a comma or its end.
        top.expect = Expect::CommaOrEnd;
        value(c, pos, next);
        return;
    case Expect::KeyOrEnd:
        if (c == '}') {
            close(pos);
            return;
        }
        [[fallthrough]];
    case Expect::Key:
        if (c != '"')
            fail(pos);
        top.expect = Expect::Colon;
        // Depth 2 means a member of the item itself, so a "category_id" in an object nested deeper
        // does not count.
        if (m_collect && m_rootList && m_depth == 2)
            m_pendingCategory = isCategoryKey(scalar(pos, next));
        return;
    case Expect::Colon:
        if (c != ':')
            fail(pos);
        top.expect = Expect::Value;
        return;
    case Expect::CommaOrEnd:
        if (c == ',') {
            top.expect = top.object ? Expect::Key : Expect::Value;
            return;
        }
        if (c != (top.object ? '}' : ']'))
            fail(pos);
        close(pos);
        return;
    }
}

void JsonScanner::finish(size_t end, bool last) const
{
    if (last) {
        // An empty text fails here too, since no root value was ever seen.
        if (!m_rootDone || m_depth != 0)
            throw Malformed{QStringLiteral("the text ends inside a value (byte %1)").arg(end)};
    } else if (m_depth != 1 || m_frames[0].object || m_frames[0].expect != Expect::CommaOrEnd) {
        fail(end);
    }
}

void JsonScanner::fail(size_t pos)
{
    throw Malformed{QStringLiteral("the text is malformed near byte %1").arg(pos)};
}

inline std::string_view JsonScanner::scalar(size_t pos, size_t next) const
{
    // The next token's start may lie past blanks, which would otherwise end up in the scalar and
    // fail its check.
    while (next > pos && isSpace(m_data[next - 1]))
        --next;
    return std::string_view(m_data + pos, next - pos);
}

inline std::string_view JsonScanner::own(std::string text)
{
    // Views into these strings serve as keys of the group table, so they must not move; a deque
    // leaves them in place as it grows.
    owned.push_back(std::move(text));
    return owned.back();
}

void JsonScanner::value(char c, size_t pos, size_t next)
{
    // A stray comma or closing bracket is a fault of the text, not an item of another kind.
    if (c == ',' || c == ':' || c == ']' || c == '}')
        fail(pos);
    if (m_collect && m_rootList && m_depth == 1) {
        if (c != '{')
            throw NotAnObject{m_itemCount + 1};
        m_itemStart = pos;
        // Without this, an item lacking a category would take over the one before it.
        m_key = {};
    }
    // The mark is used up by the very next value, so values nested inside it are not captured in
    // turn. If the key occurs twice in an item, the later value replaces the earlier.
    const bool capture = m_pendingCategory;
    m_pendingCategory = false;
    switch (c) {
    case '{':
    case '[':
        if (m_depth >= kMaxDepth)
            fail(pos);
        m_frames[m_depth++] = {c == '{', c == '{' ? Expect::KeyOrEnd : Expect::ValueOrEnd};
        if (m_depth == 1 && c == '[')
            m_rootList = true;
        if (capture) {
            m_captureStart = pos;
            // The depth after the push identifies the container's own closing bracket. A category
            // of [[7]] opens at depth 3, so the inner bracket is passed over and the outer one
            // ends the capture.
            m_captureDepth = m_depth;
        }
        return;
    case '"':
        // Stage 1 has checked where the string ends and that it holds no control character;
        // its escapes are checked by one pass over the text.
        if (capture) {
            const std::string_view s = scalar(pos, next);
            const std::string_view content = s.substr(1, s.size() - 2);
            m_key = content.find('\\') == std::string_view::npos ? content : own(unescape(content));
        }
        return;
    case 't':
    case 'f':
    case 'n': {
        const std::string_view word = scalar(pos, next);
        if (word != (c == 't' ? "true" : c == 'f' ? "false" : "null"))
            fail(pos);
        // A null leaves the name empty, as an empty string does, and so the item is left out of
        // the groups.
        if (capture)
            m_key = c == 'n' ? std::string_view() : word;
        return;
    }
    default: {
        const std::string_view number = scalar(pos, next);
        if (!validNumber(number))
            fail(pos);
        if (capture)
            m_key = own(numberText(number));
        return;
    }
    }
}

void JsonScanner::close(size_t pos)
{
    const bool object = m_frames[--m_depth].object;
    if (m_captureDepth != 0 && m_depth + 1 == m_captureDepth) {
        // A category that is a list or an object is named by its raw text, brackets included.
        m_key = std::string_view(m_data + m_captureStart, pos + 1 - m_captureStart);
        m_captureDepth = 0;
    }
    if (m_collect && m_rootList && object && m_depth == 1) {
        // Counted before the category is looked at, so items left out still count in the number
        // NotAnObject reports.
        ++m_itemCount;
        if (m_key.empty())
            return;  // no category: left out
        // Repaired before the lookup, so that names which become equal by the repair share one
        // group.
        if (m_illFormedUtf8 && !simdjson::validate_utf8(m_key.data(), m_key.size()))
            m_key = own(repairUtf8(QByteArray::fromRawData(m_key.data(), qsizetype(m_key.size()))).toStdString());
        // Neighbours often share their category: the last group is tried before the table.
        if (keys.empty() || keys[m_lastGroup] != m_key) {
            auto [it, added] = m_groups.try_emplace(m_key, uint32_t(keys.size()));
            if (added)
                keys.push_back(m_key);
            m_lastGroup = it->second;
        }
        // Both ends are included: an item from byte 100 to its brace at byte 149 is 50 bytes long.
        items.push_back({m_data + m_itemStart, uint32_t(pos + 1 - m_itemStart), m_lastGroup});
    }
}

}  // namespace velto::upload

#include "features/sync/UploadPipeline.h"

#include "base/JsonReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <simdjson.h>
#include <zlib.h>

namespace velto {

namespace {

constexpr int kLevel = 6;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
constexpr size_t kWindow = size_t(1) << kWindowBits;
constexpr size_t kMaxDepth = 1024;

// --- UTF-8 ---------------------------------------------------------------------------------------

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the ill-formed part at p when the sequence there is ill-formed (its maximal
// subpart, at least 1), else 0; `size` is the length of a well-formed sequence there.
size_t illFormedAt(const unsigned char* p, size_t available, size_t& size)
{
    const unsigned char c = p[0];
    size_t need;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c < 0x80) {
        size = 1;
        return 0;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c == 0xE0) {
        need = 2;
        lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        need = 2;
    } else if (c == 0xED) {
        need = 2;
        hi = 0x9F;
    } else if (c == 0xF0) {
        need = 3;
        lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        need = 3;
    } else if (c == 0xF4) {
        need = 3;
        hi = 0x8F;
    } else {
        return 1;
    }
    size_t j = 1;
    for (; j <= need; ++j) {
        if (j >= available)
            return j;
        const unsigned char d = p[j];
        if (d < (j == 1 ? lo : 0x80) || d > (j == 1 ? hi : 0xBF))
            return j;
    }
    size = need + 1;
    return 0;
}


// --- the gzip frame ------------------------------------------------------------------------------

// The 10-byte header zlib itself writes for these settings (its OS byte included).
const std::string& gzipHeader()
{
    static const std::string header = [] {
        z_stream zs{};
        deflateInit2(&zs, kLevel, Z_DEFLATED, kWindowBits + 16, kMemLevel, Z_DEFAULT_STRATEGY);
        unsigned char out[64];
        zs.next_out = out;
        zs.avail_out = sizeof out;
        deflate(&zs, Z_FINISH);
        deflateEnd(&zs);
        return std::string(reinterpret_cast<const char*>(out), 10);
    }();
    return header;
}

// --- a small pool: the calling thread and threads - 1 helpers take tasks until none is left ----

// simdjson's stage-1 state (the structural index and the padded copy of a text's last window),
// kept by each thread and grown when a window needs more: its memory is touched once, not for
// every list or piece.
struct TokenIndex {
    size_t capacity = 0;
    std::unique_ptr<simdjson::internal::dom_parser_implementation> parser;
    std::string tail;
};

// What one thread keeps between its tasks: buffers, an index and a deflate state, made once.
struct Worker {
    TokenIndex index;
    std::unique_ptr<char[]> input;
    z_stream zs{};
    bool deflating = false;
    ~Worker()
    {
        if (deflating)
            deflateEnd(&zs);
    }
};

class TaskPool {
public:
    using Task = std::function<void(Worker&)>;
    // Reading goes first: the lists' reading is the chain every block waits on, and compressing
    // the blocks already made fills the threads in the meantime.
    enum class Kind { Read, Compress };

    void add(Task task, Kind kind)
    {
        {
            std::lock_guard lock(m_mutex);
            (kind == Kind::Read ? m_reads : m_compressions).push_back(std::move(task));
        }
        m_wake.notify_one();
    }

    void run(int threads)
    {
        // Starting a thread takes a while (first touches of its stack and its memory arena): one
        // helper starts the others while the calling thread already works. A thread that cannot
        // be started leaves its share to the others.
        std::vector<std::thread> helpers;
        std::thread starter;
        if (threads > 1) {
            helpers.reserve(size_t(threads - 2));
            try {
                starter = std::thread([this, threads, &helpers] {
                    try {
                        for (int i = 2; i < threads; ++i)
                            helpers.emplace_back([this] { work(); });
                    } catch (const std::system_error&) {
                    }
                    work();
                });
            } catch (const std::system_error&) {
            }
        }
        work();
        if (starter.joinable())
            starter.join();
        for (auto& t : helpers)
            t.join();
    }

private:
    bool idle() const { return m_reads.empty() && m_compressions.empty(); }

    void work()
    {
        Worker worker;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !idle() || m_running == 0; });
            if (idle()) {
                m_wake.notify_all();
                return;
            }
            std::deque<Task>& queue = m_reads.empty() ? m_compressions : m_reads;
            auto task = std::move(queue.front());
            queue.pop_front();
            ++m_running;
            lock.unlock();
            task(worker);
            lock.lock();
            --m_running;
            if (idle() && m_running == 0)
                m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_reads;
    std::deque<Task> m_compressions;
    int m_running = 0;
};

// --- JSON ----------------------------------------------------------------------------------------

struct Malformed {
    QString why;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Every escape of the text is well-formed. Backslashes stand only inside strings (anywhere else
// the structure check fails), so one pass over the whole body keeps in step with them.
bool validEscapes(const char* data, size_t size)
{
    const char* p = data;
    const char* end = data + size;
    while ((p = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)))) != nullptr) {
        if (p + 1 >= end)
            return false;
        switch (p[1]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            p += 2;
            break;
        case 'u':
            if (p + 6 > end)
                return false;
            for (int i = 2; i < 6; ++i)
                if (hexValue(p[i]) < 0)
                    return false;
            p += 6;
            break;
        default:
            return false;
        }
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The text of a string's content (escapes already checked); a lone surrogate reads as U+FFFD.
std::string unescape(std::string_view content)
{
    std::string out;
    out.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        const char e = content[++i];
        switch (e) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            auto hex4 = [&](size_t at) {
                uint32_t v = 0;
                for (size_t k = 0; k < 4; ++k)
                    v = v * 16 + uint32_t(hexValue(content[at + k]));
                return v;
            };
            uint32_t cp = hex4(i + 1);
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 6 < content.size() && content[i + 1] == '\\' && content[i + 2] == 'u') {
                    const uint32_t low = hex4(i + 3);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    } else {
                        cp = 0xFFFD;
                    }
                } else {
                    cp = 0xFFFD;
                }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            appendUtf8(out, cp);
            break;
        }
        default: out += e; break;  // '"', '\\', '/'
        }
    }
    return out;
}

// The text as a JSON string, escaped the way the object model writes member names.
std::string jsonName(std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

bool validNumber(std::string_view t)
{
    size_t i = 0;
    const size_t n = t.size();
    if (i < n && t[i] == '-')
        ++i;
    if (i >= n)
        return false;
    if (t[i] == '0') {
        ++i;
    } else if (t[i] >= '1' && t[i] <= '9') {
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
    } else {
        return false;
    }
    if (i < n && t[i] == '.') {
        ++i;
        const size_t digits = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == digits)
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        const size_t digits = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == digits)
            return false;
    }
    return i == n;
}

// A number's text form: integers in decimal, other numbers in their shortest form with a
// fraction ("12.5", "100.0"), as the object model writes them.
std::string numberText(std::string_view token)
{
    if (token.find_first_of(".eE") == std::string_view::npos) {
        long long value = 0;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (ec == std::errc() && end == token.data() + token.size())
            return std::to_string(value);
        unsigned long long uvalue = 0;
        auto [uend, uec] = std::from_chars(token.data(), token.data() + token.size(), uvalue);
        if (uec == std::errc() && uend == token.data() + token.size())
            return std::to_string(uvalue);
    }
    double d = std::strtod(std::string(token).c_str(), nullptr);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    std::string out(buffer, ec == std::errc() ? end : buffer);
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

bool isPunctuation(char c)
{
    return c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']';
}

// --- tokens, window by window --------------------------------------------------------------------

// simdjson's structural index (its stage 1, on the CPU's widest SIMD) over the text in windows.
// A window starts on a structural character, so outside any string; every token before its last
// punctuation is whole, and the next window starts on that punctuation. The window that reaches
// the end of the text is indexed strictly. Each window's tokens are handed over at once: the
// tokens are at offset + at[0 .. count), and `end` is where the one after them starts (the end of
// the text after the last window).
template <class OnWindow>
void forEachWindow(TokenIndex& state, const char* data, size_t size, size_t window, bool illFormedUtf8, OnWindow&& onWindow)
{
    size_t start = 0;
    while (start < size && isSpace(data[start]))
        ++start;
    size_t& capacity = state.capacity;
    auto& index = state.parser;
    std::string& tail = state.tail;
    while (start < size) {
        size_t length = size - start;
        const bool last = length <= window + simdjson::SIMDJSON_PADDING;
        if (!last)
            length = window;
        if (capacity < length + simdjson::SIMDJSON_PADDING) {
            // Room for a last window too (up to one padding longer), so the index is made once.
            capacity = std::max(length, window + simdjson::SIMDJSON_PADDING) + simdjson::SIMDJSON_PADDING;
            const auto error = simdjson::get_active_implementation()->create_dom_parser_implementation(capacity, kMaxDepth, index);
            if (error)
                throw Malformed{QString::fromUtf8(simdjson::error_message(error))};
        }
        const char* text = data + start;
        if (last) {
            tail.assign(text, length);
            tail.append(simdjson::SIMDJSON_PADDING, ' ');
            text = tail.data();
        }
        const auto error = index->stage1(reinterpret_cast<const uint8_t*>(text), length,
                                         last ? simdjson::stage1_mode::regular : simdjson::stage1_mode::streaming_partial);
        const uint32_t* at = index->structural_indexes.get();
        const uint32_t count = index->n_structural_indexes;
        if (last) {
            // Ill-formed UTF-8 that is repaired item by item is no error of the structure.
            if (error && !(illFormedUtf8 && error == simdjson::UTF8_ERROR))
                throw Malformed{QString::fromUtf8(simdjson::error_message(error))};
            onWindow(at, count, start, size);
            return;
        }
        // A cut window may end inside a string, a number or a character: those errors are not
        // the text's (UTF-8 is checked where it is used).
        if (error && error != simdjson::CAPACITY && error != simdjson::UTF8_ERROR && error != simdjson::EMPTY)
            throw Malformed{QString::fromUtf8(simdjson::error_message(error))};
        uint32_t cut = 0;
        if (count > 0 && at[0] == 0 && at[count - 1] < length) {
            for (uint32_t t = count; t-- > 1;) {
                if (isPunctuation(text[at[t]])) {
                    cut = t;
                    break;
                }
            }
        }
        if (cut == 0) {
            window *= 2;  // one token longer than the window: take a larger one
            continue;
        }
        onWindow(at, cut, start, start + at[cut]);
        start += at[cut];
    }
}

struct NotAnObject {
    uint32_t item;
};

// An item of a stream list: its bytes (in the body, or a repaired copy) and its group.
struct ItemRef {
    const char* data;
    uint32_t length;
    uint32_t group;
};

constexpr std::string_view kCategoryKey = "\"category_id\"";

// The grammar of one JSON text, checked token by token from its start, or from an item of its
// root list on (a piece of the list cut after a comma between two items); for a stream list also
// the span of each item of the root list and the group its "category_id" puts it in. Group names
// are views into the text, or into `owned` when they had to be made (unescaped, a number's text
// form, repaired): a plain name costs no string.
class Scanner {
public:
    Scanner(const char* data, bool collect, bool illFormedUtf8 = false, bool fromItem = false)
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

    void token(size_t pos, size_t next)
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
        case Expect::ValueOrEnd:
            if (c == ']') {
                close(pos);
                return;
            }
            [[fallthrough]];
        case Expect::Value:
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
            key(pos, next);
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

    // The tokens end at `end`: the text ends there (`last`), or a comma between two items of the
    // root list stands there, so a whole item must just have ended.
    void finish(size_t end, bool last) const
    {
        if (last) {
            if (!m_rootDone || m_depth != 0)
                throw Malformed{QStringLiteral("the text ends inside a value (byte %1)").arg(end)};
        } else if (m_depth != 1 || m_frames[0].object || m_frames[0].expect != Expect::CommaOrEnd) {
            fail(end);
        }
    }

private:
    enum class Expect : uint8_t { Value, ValueOrEnd, KeyOrEnd, Key, Colon, CommaOrEnd };
    struct Frame {
        bool object;
        Expect expect;
    };

    [[noreturn]] static void fail(size_t pos) { throw Malformed{QStringLiteral("the text is malformed near byte %1").arg(pos)}; }

    // The scalar at pos, without the blanks before the next token.
    std::string_view scalar(size_t pos, size_t next) const
    {
        while (next > pos && isSpace(m_data[next - 1]))
            --next;
        return std::string_view(m_data + pos, next - pos);
    }

    std::string_view own(std::string text)
    {
        owned.push_back(std::move(text));
        return owned.back();
    }

    void value(char c, size_t pos, size_t next)
    {
        // A stray comma or closing bracket is a fault of the text, not an item of another kind.
        if (c == ',' || c == ':' || c == ']' || c == '}')
            fail(pos);
        if (m_collect && m_rootList && m_depth == 1) {
            if (c != '{')
                throw NotAnObject{m_itemCount + 1};
            m_itemStart = pos;
            m_key = {};
        }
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

    void key(size_t pos, size_t next)
    {
        if (!m_collect || !m_rootList || m_depth != 2)
            return;
        const std::string_view k = scalar(pos, next);
        m_pendingCategory = k == kCategoryKey ||
                            (k.size() > kCategoryKey.size() && k.find('\\') != std::string_view::npos &&
                             unescape(k.substr(1, k.size() - 2)) == kCategoryKey.substr(1, kCategoryKey.size() - 2));
    }

    void close(size_t pos)
    {
        const bool object = m_frames[--m_depth].object;
        if (m_captureDepth != 0 && m_depth + 1 == m_captureDepth) {
            m_key = std::string_view(m_data + m_captureStart, pos + 1 - m_captureStart);
            m_captureDepth = 0;
        }
        if (m_collect && m_rootList && object && m_depth == 1) {
            ++m_itemCount;
            if (m_key.empty())
                return;  // no category: left out
            if (m_illFormedUtf8 && !simdjson::validate_utf8(m_key.data(), m_key.size()))
                m_key = own(repairUtf8(QByteArray::fromRawData(m_key.data(), qsizetype(m_key.size()))).toStdString());
            // Neighbours often share their category: the last group is tried before the table.
            if (keys.empty() || keys[m_lastGroup] != m_key) {
                auto [it, added] = m_groups.try_emplace(m_key, uint32_t(keys.size()));
                if (added)
                    keys.push_back(m_key);
                m_lastGroup = it->second;
            }
            items.push_back({m_data + m_itemStart, uint32_t(pos + 1 - m_itemStart), m_lastGroup});
        }
    }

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

// Ill-formed UTF-8 repaired (a copy only then); the text's length.
void prepareBody(QByteArray& body)
{
    if (!simdjson::validate_utf8(body.constData(), size_t(body.size())))
        body = repairUtf8(body);
}

// --- a stream list, read in pieces side by side --------------------------------------------------

// A run of whole items of a stream list's root list, [begin, end): the text's end or a comma
// between two items follows it.
struct Piece {
    size_t begin = 0;
    size_t end = 0;
    bool first = false;  // starts the text
    bool last = false;   // ends it

    // What reading it found: its items (groups numbered in the piece), or why it is not read.
    uint32_t itemCount = 0;
    std::vector<ItemRef> items;
    std::vector<std::string_view> keys;
    std::deque<std::string> owned;
    std::exception_ptr error;
};

struct StreamList {
    // A deque: the walk adds pieces while others are being read, and those must not move.
    std::deque<Piece> pieces;
    // The pieces being read, and the walk itself: the last one done groups the list.
    std::atomic<int> pending{1};
    // The walk's own failure, which comes after those of the pieces it cut.
    std::exception_ptr error;
};

// The piece indexed on its own (simdjson's stage 1 again, on this thread's warm index: cheaper
// than keeping the walk's index, a few bytes per byte of text, in fresh memory) and checked.
void readPiece(const char* data, size_t indexWindow, Piece& piece, TokenIndex& index)
{
    const char* text = data + piece.begin;
    const size_t length = piece.end - piece.begin;
    try {
        // A piece is cut outside any string and on an ASCII comma, so its escapes and its UTF-8
        // are checked on their own.
        if (!validEscapes(text, length))
            throw Malformed{QStringLiteral("an escape sequence is malformed")};
        const bool illFormed = !simdjson::validate_utf8(text, length);
        Scanner scanner(data, true, illFormed, !piece.first);
        scanner.items.reserve(length / 128 + 16);  // a generous guess: untouched capacity costs nothing
        forEachWindow(index, text, length, indexWindow, illFormed, [&](const uint32_t* at, uint32_t count, size_t offset, size_t end) {
            const size_t base = piece.begin + offset;
            for (uint32_t t = 0; t < count; ++t)
                scanner.token(base + at[t], t + 1 < count ? base + at[t + 1] : piece.begin + end);
        });
        scanner.finish(piece.end, piece.last);
        piece.itemCount = scanner.itemCount();
        piece.items = std::move(scanner.items);
        piece.keys = std::move(scanner.keys);
        piece.owned = std::move(scanner.owned);
        // Ill-formed UTF-8 is repaired in the items that hold it, not by copying the whole list.
        if (illFormed) {
            for (ItemRef& item : piece.items) {
                if (simdjson::validate_utf8(item.data, item.length))
                    continue;
                piece.owned.push_back(repairUtf8(QByteArray::fromRawData(item.data, qsizetype(item.length))).toStdString());
                item.data = piece.owned.back().data();
                item.length = uint32_t(piece.owned.back().size());
            }
        }
    } catch (...) {
        piece.error = std::current_exception();
    }
}

// How a token changes the depth of nesting.
constexpr auto kDepthChange = [] {
    std::array<int8_t, 256> change{};
    change[uint8_t('{')] = change[uint8_t('[')] = 1;
    change[uint8_t('}')] = change[uint8_t(']')] = -1;
    return change;
}();

// --- the document --------------------------------------------------------------------------------

// A run of the document's bytes, optionally followed by a ',' of its own.
struct Segment {
    const char* data;
    uint32_t size;
    uint32_t comma;
};

// A place in a part's document: a segment and a byte in it (its comma being the byte at size).
struct Cursor {
    size_t segment = 0;
    uint64_t offset = 0;
};

struct CompressedBlock {
    size_t size = 0;     // compressed bytes, in the part's slot (or in `spill` when they outgrew it)
    std::string spill;
    uLong crc = 0;
    size_t length = 0;   // document bytes
    size_t offset = 0;   // in the upload
};

// One of the three parts of the document that compress on their own: a category list and its
// grouped stream list (the last part also ends the document).
struct Section {
    const char* label = "";  // the list's action, for messages
    const char* lead = "";
    const char* middle = "";
    const char* tail = "";
    bool last = false;
    size_t indexWindow = 0;
    QByteArray categories;
    QByteArray streams;
    StreamList list;

    std::deque<std::string> literals;
    std::vector<Segment> segments;
    uint64_t size = 0;
    std::vector<CompressedBlock> blocks;
    // Where each block's input (its dictionary first) begins.
    std::vector<Cursor> cursors;
    // One slot per block, made at once: compressing allocates nothing (allocations from many
    // threads would queue on the process's memory map).
    std::unique_ptr<char[]> packed;
    size_t slot = 0;
    std::atomic<int> remaining{0};
    std::exception_ptr error;

    void add(const char* data, size_t length, bool comma = false)
    {
        segments.push_back({data, uint32_t(length), comma ? 1u : 0u});
        size += length + (comma ? 1 : 0);
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    const std::string& literal(std::string text)
    {
        literals.push_back(std::move(text));
        return literals.back();
    }

    // Copies the next n bytes from the cursor into out, and moves the cursor past them.
    void gather(Cursor& at, size_t n, char* out) const
    {
        while (n > 0) {
            const Segment& g = segments[at.segment];
            const size_t available = size_t(g.size + g.comma - at.offset);
            const size_t take = std::min(n, available);
            size_t copied = 0;
            if (at.offset < g.size) {
                copied = std::min<size_t>(take, size_t(g.size - at.offset));
                std::memcpy(out, g.data + at.offset, copied);
            }
            if (copied < take)
                out[copied] = ',';
            out += take;
            n -= take;
            if (take == available) {
                ++at.segment;
                at.offset = 0;
            } else {
                at.offset += take;
            }
        }
    }

    void release()
    {
        categories = QByteArray();
        streams = QByteArray();
        std::vector<Segment>().swap(segments);
        std::vector<Cursor>().swap(cursors);
        literals.clear();
        list.pieces.clear();
    }
};

struct Pipeline {
    TaskPool pool;
    int threads = 1;
    size_t blockSize = 0;
    size_t pieceSize = 0;
    Section* sections = nullptr;  // the three parts, in the document's order
    std::atomic<int> unfinished{3};
    QByteArray upload;
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::exception_ptr error;  // one of no part: writing the upload

    // The part's first error (or the pipeline's); every task still to start is skipped.
    void fail(Section* section, std::exception_ptr thrown)
    {
        std::lock_guard lock(errorMutex);
        std::exception_ptr& slot = section ? section->error : error;
        if (!slot)
            slot = std::move(thrown);
        failed = true;
    }
};

// The category list as received, or an empty list when the reply is not a JSON list.
void addCategories(Section& section, TokenIndex& index)
{
    QByteArray& body = section.categories;
    prepareBody(body);
    const char* data = body.constData();
    const size_t size = size_t(body.size());
    bool list = false;
    try {
        Scanner scanner(data, false);
        forEachWindow(index, data, size, section.indexWindow, false, [&](const uint32_t* at, uint32_t count, size_t offset, size_t end) {
            for (uint32_t t = 0; t < count; ++t)
                scanner.token(offset + at[t], t + 1 < count ? offset + at[t + 1] : end);
        });
        scanner.finish(size, true);
        list = scanner.rootIsList() && validEscapes(data, size);
    } catch (const Malformed&) {
    }
    if (!list) {
        section.add("[]");
        return;
    }
    size_t begin = 0;
    size_t end = size;
    while (begin < end && isSpace(data[begin]))
        ++begin;
    while (end > begin && isSpace(data[end - 1]))
        --end;
    section.add(data + begin, end - begin);
}

void pieceDone(Pipeline& pipeline, Section& section);

// Walks the stream list's structural index window by window and cuts its root list into pieces
// of about `pieceSize` bytes, each after a comma between two items (found by counting brackets:
// the index holds no character inside a string), which other threads read while the walk goes
// on. The pieces check the grammar in full: a malformed text cut in a wrong place fails in the
// piece that holds the fault.
void walkStreams(Pipeline& pipeline, Section& section, TokenIndex& index)
{
    StreamList& list = section.list;
    const char* data = section.streams.constData();
    const size_t size = size_t(section.streams.size());
    size_t begin = 0;
    while (begin < size && isSpace(data[begin]))
        ++begin;
    if (begin == size)
        return;  // a blank reply: no items
    bool first = true;
    auto dispatch = [&](size_t end, bool last) {
        Piece& piece = list.pieces.emplace_back();
        piece.begin = begin;
        piece.end = end;
        piece.first = first;
        piece.last = last;
        ++list.pending;
        pipeline.pool.add(
            [&pipeline, &section, &piece](Worker& worker) {
                if (!pipeline.failed)
                    readPiece(section.streams.constData(), section.indexWindow, piece, worker.index);
                pieceDone(pipeline, section);
            },
            TaskPool::Kind::Read);
    };

    // Only a root list is cut, each piece once a piece's worth of text is walked.
    size_t cutFrom = data[begin] == '[' ? begin + pipeline.pieceSize : std::numeric_limits<size_t>::max();
    int depth = 0;
    try {
        forEachWindow(index, data, size, section.indexWindow, true, [&](const uint32_t* at, uint32_t count, size_t offset, size_t) {
            const char* text = data + offset;
            for (uint32_t t = 0; t < count; ++t) {
                const char c = text[at[t]];
                if (offset + at[t] >= cutFrom && depth == 1 && c == ',') {
                    dispatch(offset + at[t], false);
                    begin = offset + at[t] + 1;
                    first = false;
                    cutFrom = begin + pipeline.pieceSize;
                    continue;
                }
                depth += kDepthChange[uint8_t(c)];
            }
        });
    } catch (const Malformed&) {
        list.error = std::current_exception();
        return;
    }
    dispatch(size, true);
}

// The first failure of a stream list, in the list's order, as the error the caller sees.
[[noreturn]] void throwListError(const Section& section, const std::exception_ptr& error, uint32_t itemsBefore)
{
    try {
        std::rethrow_exception(error);
    } catch (const Malformed& e) {
        throw FormatError(QStringLiteral("The provider's %1 reply is not valid JSON: %2").arg(QLatin1String(section.label), e.why));
    } catch (const NotAnObject& e) {
        throw FormatError(QStringLiteral("The provider's %1 list holds an item that is not an object (item %2)")
                              .arg(QLatin1String(section.label))
                              .arg(itemsBefore + e.item));
    }
}

// The items of the read stream list grouped by their category, as segments that point into the
// body (or the pieces' repaired copies).
void addGroupedStreams(Section& section)
{
    StreamList& list = section.list;
    uint32_t itemsBefore = 0;
    for (const Piece& piece : list.pieces) {
        if (piece.error)
            throwListError(section, piece.error, itemsBefore);
        itemsBefore += piece.itemCount;
    }
    if (list.error)
        throwListError(section, list.error, itemsBefore);

    // Groups in the order they first appear: the pieces' own, in the pieces' order.
    std::vector<std::string_view> keys;
    std::unordered_map<std::string_view, uint32_t> groups;
    for (Piece& piece : list.pieces) {
        std::vector<uint32_t> global(piece.keys.size());
        for (size_t k = 0; k < piece.keys.size(); ++k) {
            auto [it, added] = groups.try_emplace(piece.keys[k], uint32_t(keys.size()));
            if (added)
                keys.push_back(piece.keys[k]);
            global[k] = it->second;
        }
        for (ItemRef& item : piece.items)
            item.group = global[item.group];
    }
    if (keys.empty()) {
        section.add("{}");
        return;
    }

    // A counting sort puts each item straight into its segment: group g's name, then its items
    // in the provider's order, each followed by a comma but the last.
    std::vector<uint32_t> first(keys.size() + 1, 0);
    for (const Piece& piece : list.pieces)
        for (const ItemRef& item : piece.items)
            ++first[item.group + 1];
    for (size_t g = 1; g < first.size(); ++g)
        first[g] += first[g - 1];
    const size_t count = first.back();
    const size_t base = section.segments.size();
    section.segments.resize(base + keys.size() + count + 1);
    Segment* segments = section.segments.data() + base;
    for (size_t g = 0; g < keys.size(); ++g) {
        const std::string& name = section.literal((g > 0 ? "]," : "{") + jsonName(keys[g]) + ":[");
        segments[first[g] + g] = {name.data(), uint32_t(name.size()), 0};
        section.size += name.size();
    }
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (const Piece& piece : list.pieces) {
        for (const ItemRef& item : piece.items) {
            const uint32_t g = item.group;
            const uint32_t i = next[g]++;
            const bool comma = i + 1 < first[g + 1];
            segments[i + g + 1] = {item.data, item.length, comma ? 1u : 0u};
            section.size += item.length + (comma ? 1 : 0);
        }
    }
    segments[keys.size() + count] = {"]}", 2, 0};
    section.size += 2;
}

// Input is handed to deflate in runs of this size, gathered into a small buffer that stays warm.
constexpr size_t kGather = 64 * 1024;

// One block of a part: raw deflate primed with up to 32 KiB of the part before it, ended by a
// sync flush (the next block starts on a byte) or, for the document's last block, by the end.
void compressBlock(Section& section, size_t index, size_t blockSize, bool last, Worker& worker, CompressedBlock& out)
{
    const uint64_t start = uint64_t(index) * blockSize;
    const uint64_t end = std::min<uint64_t>(start + blockSize, section.size);
    const uint64_t from = start > kWindow ? start - kWindow : 0;
    if (!worker.input)
        worker.input.reset(new char[std::max(kGather, kWindow)]);
    char* input = worker.input.get();
    Cursor at = section.cursors[index];

    z_stream& zs = worker.zs;
    if (!worker.deflating) {
        if (deflateInit2(&zs, kLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        worker.deflating = true;
    } else {
        deflateReset(&zs);
    }
    if (start > from) {
        section.gather(at, size_t(start - from), input);
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(input), uInt(start - from));
    }

    // Into the block's slot; should the bound not hold, on into a buffer of its own.
    char* target = section.packed.get() + index * section.slot;
    size_t capacity = section.slot;
    zs.next_out = reinterpret_cast<Bytef*>(target);
    zs.avail_out = uInt(capacity);
    auto grow = [&] {
        const size_t used = capacity - zs.avail_out;
        if (out.spill.empty())
            out.spill.assign(target, used);
        out.spill.resize(used + section.slot);
        target = out.spill.data();
        capacity = out.spill.size();
        zs.next_out = reinterpret_cast<Bytef*>(target + used);
        zs.avail_out = uInt(capacity - used);
    };

    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t position = start; position < end;) {
        const size_t n = size_t(std::min<uint64_t>(kGather, end - position));
        section.gather(at, n, input);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(input), uInt(n));
        position += n;
        const int flush = position < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(input);
        zs.avail_in = uInt(n);
        for (;;) {
            const int rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error("deflate failed");
            if (zs.avail_in == 0 && zs.avail_out != 0 && (flush != Z_FINISH || rc == Z_STREAM_END))
                break;
            if (zs.avail_out == 0)
                grow();
        }
    }
    out.size = capacity - zs.avail_out;
    if (!out.spill.empty())
        out.spill.resize(out.size);
    out.crc = crc;
    out.length = size_t(end - start);
}

// Once every part is compressed: one gzip member, zlib's header, the blocks (copied side by side),
// the combined CRC and the length.
void writeUpload(Pipeline& pipeline)
{
    const std::string& header = gzipHeader();
    size_t total = header.size();
    uLong crc = crc32(0, nullptr, 0);
    uint64_t length = 0;
    for (int s = 0; s < 3; ++s) {
        for (auto& block : pipeline.sections[s].blocks) {
            block.offset = total;
            total += block.size;
            crc = crc32_combine(crc, block.crc, z_off_t(block.length));
            length += block.length;
        }
    }
    pipeline.upload = QByteArray(qsizetype(total + 8), Qt::Uninitialized);
    char* target = pipeline.upload.data();
    std::memcpy(target, header.data(), header.size());
    const uint32_t isize = uint32_t(length & 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        target[total + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
        target[total + 4 + size_t(i)] = char((isize >> (8 * i)) & 0xFF);
    }
    for (int s = 0; s < 3; ++s) {
        Section& section = pipeline.sections[s];
        for (size_t b = 0; b < section.blocks.size(); ++b) {
            pipeline.pool.add(
                [target, &section, b](Worker&) {
                    const CompressedBlock& block = section.blocks[b];
                    const char* from = block.spill.empty() ? section.packed.get() + b * section.slot : block.spill.data();
                    std::memcpy(target + block.offset, from, block.size);
                },
                TaskPool::Kind::Compress);
        }
    }
}

void sectionDone(Pipeline& pipeline)
{
    if (--pipeline.unfinished != 0 || pipeline.failed)
        return;
    try {
        writeUpload(pipeline);
    } catch (...) {
        pipeline.fail(nullptr, std::current_exception());
    }
}

// The part's blocks, queued to compress side by side.
void queueBlocks(Pipeline& pipeline, Section& section)
{
    const size_t blockSize = pipeline.blockSize;
    const size_t count = size_t((section.size + blockSize - 1) / blockSize);
    section.blocks.resize(count);
    // One walk over the segments finds where each block's input begins.
    section.cursors.resize(count);
    {
        Cursor at;
        uint64_t position = 0;  // where the segment at.segment begins
        for (size_t b = 0; b < count; ++b) {
            const uint64_t start = uint64_t(b) * blockSize;
            const uint64_t from = start > kWindow ? start - kWindow : 0;
            for (;;) {
                const Segment& g = section.segments[at.segment];
                if (from < position + g.size + g.comma)
                    break;
                position += g.size + g.comma;
                ++at.segment;
            }
            section.cursors[b] = {at.segment, from - position};
        }
    }
    section.slot = deflateBound(nullptr, uLong(blockSize)) + 64;
    section.packed.reset(new char[count * section.slot]);
    section.remaining = int(count);
    for (size_t b = 0; b < count; ++b) {
        pipeline.pool.add(
            [&pipeline, &section, b, count](Worker& worker) {
                if (!pipeline.failed) {
                    try {
                        compressBlock(section, b, pipeline.blockSize, section.last && b + 1 == count, worker, section.blocks[b]);
                    } catch (...) {
                        pipeline.fail(&section, std::current_exception());
                    }
                }
                if (--section.remaining == 0) {
                    section.release();  // its bodies are no longer needed
                    sectionDone(pipeline);
                }
            },
            TaskPool::Kind::Compress);
    }
}

// Once the stream list is read: the part's document, then its blocks.
void finishSection(Pipeline& pipeline, Section& section)
{
    if (!pipeline.failed) {
        try {
            addGroupedStreams(section);
            if (*section.tail)
                section.add(section.tail);
            queueBlocks(pipeline, section);
            return;
        } catch (...) {
            pipeline.fail(&section, std::current_exception());
        }
    }
    section.release();
    sectionDone(pipeline);
}

void pieceDone(Pipeline& pipeline, Section& section)
{
    if (--section.list.pending == 0)
        finishSection(pipeline, section);
}

void startSection(Pipeline& pipeline, Section& section, Worker& worker)
{
    try {
        section.add(section.lead);
        addCategories(section, worker.index);
        section.add(section.middle);
        walkStreams(pipeline, section, worker.index);
    } catch (...) {
        pipeline.fail(&section, std::current_exception());
    }
    pieceDone(pipeline, section);  // the walk's own count
}

}  // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    return simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()));
}

QByteArray repairUtf8(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    constexpr size_t kBlock = 64 * 1024;
    size_t i = 0;
    while (i < n) {
        // Well-formed blocks (most of them) are checked on SIMD and copied whole; a block ends
        // before a continuation byte, so no character is cut.
        size_t end = std::min(n, i + kBlock);
        while (end < n && end > i + 1 && (p[end] & 0xC0) == 0x80)
            --end;
        if (simdjson::validate_utf8(reinterpret_cast<const char*>(p + i), end - i)) {
            out.append(reinterpret_cast<const char*>(p + i), qsizetype(end - i));
            i = end;
            continue;
        }
        size_t run = i;  // start of the well-formed run being copied
        while (i < end) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            size_t size = 0;
            const size_t bad = illFormedAt(p + i, n - i, size);
            if (bad == 0) {
                i += size;
                continue;
            }
            out.append(reinterpret_cast<const char*>(p + run), qsizetype(i - run));
            out.append(kReplacement, 3);
            i += bad;
            run = i;
        }
        out.append(reinterpret_cast<const char*>(p + run), qsizetype(i - run));
    }
    return out;
}

QByteArray buildXtreamUpload(XtreamListBodies lists, UploadPipelineOptions options)
{
    Pipeline pipeline;
    pipeline.threads = options.threads > 0 ? options.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    pipeline.blockSize = size_t(std::max<qsizetype>(options.blockSize, 1024));
    pipeline.pieceSize = size_t(std::max<qsizetype>(options.pieceSize, 1));

    Section sections[3];
    for (Section& section : sections)
        section.indexWindow = size_t(std::max<qsizetype>(options.indexWindow, 256));
    sections[0].label = "get_vod_streams";
    sections[0].lead = "{\"vod_categories\":";
    sections[0].middle = ",\"vod_streams\":";
    sections[0].categories = std::move(lists.vodCategories);
    sections[0].streams = std::move(lists.vodStreams);
    sections[1].label = "get_series";
    sections[1].lead = ",\"series_categories\":";
    sections[1].middle = ",\"series_list\":";
    sections[1].categories = std::move(lists.seriesCategories);
    sections[1].streams = std::move(lists.seriesList);
    sections[2].label = "get_live_streams";
    sections[2].lead = ",\"live_categories\":";
    sections[2].middle = ",\"live_streams\":";
    sections[2].tail = lists.supportsHls ? ",\"supports_hls\":true}" : ",\"supports_hls\":false}";
    sections[2].last = true;
    sections[2].categories = std::move(lists.liveCategories);
    sections[2].streams = std::move(lists.liveStreams);

    // The largest list first: the others are read and compressed while it is walked.
    pipeline.sections = sections;
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return sections[a].streams.size() > sections[b].streams.size(); });
    for (int s : order)
        pipeline.pool.add([&pipeline, &section = sections[s]](Worker& worker) { startSection(pipeline, section, worker); },
                          TaskPool::Kind::Read);
    pipeline.pool.run(pipeline.threads);

    for (const Section& section : sections)
        if (section.error)
            std::rethrow_exception(section.error);
    if (pipeline.error)
        std::rethrow_exception(pipeline.error);
    return pipeline.upload;
}

}  // namespace velto

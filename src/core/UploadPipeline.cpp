#include "core/UploadPipeline.h"

#include "models/JsonReader.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

// What one thread keeps between its tasks: buffers and a deflate state, made once.
struct Worker {
    std::string input;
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

    void add(Task task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

    void run(int threads)
    {
        std::vector<std::thread> helpers;
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back([this] { work(); });
        work();
        for (auto& t : helpers)
            t.join();
    }

private:
    void work()
    {
        Worker worker;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_running == 0; });
            if (m_queue.empty()) {
                m_wake.notify_all();
                return;
            }
            auto task = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
            lock.unlock();
            task(worker);
            lock.lock();
            --m_running;
            if (m_queue.empty() && m_running == 0)
                m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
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
std::string jsonName(const std::string& text)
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
// the end of the text is indexed strictly. Each token is reported with the position where the
// next one starts (the end of the text for the last one).
template <class OnToken>
void forEachToken(const char* data, size_t size, size_t window, bool illFormedUtf8, OnToken&& onToken)
{
    size_t start = 0;
    while (start < size && isSpace(data[start]))
        ++start;
    size_t capacity = 0;
    std::unique_ptr<simdjson::internal::dom_parser_implementation> index;
    std::string tail;  // the last window, followed by simdjson's padding
    while (start < size) {
        size_t length = size - start;
        const bool last = length <= window + simdjson::SIMDJSON_PADDING;
        if (!last)
            length = window;
        if (capacity < length + simdjson::SIMDJSON_PADDING) {
            capacity = length + simdjson::SIMDJSON_PADDING;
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
            for (uint32_t t = 0; t < count; ++t)
                onToken(start + at[t], t + 1 < count ? start + at[t + 1] : size);
            return;
        }
        // A cut window may end inside a string, a number or a character: those errors are not
        // the text's (its UTF-8 was checked as a whole).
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
        for (uint32_t t = 0; t < cut; ++t)
            onToken(start + at[t], start + at[t + 1]);
        start += at[cut];
    }
}

struct NotAnObject {
    uint32_t item;
};

struct ItemRef {
    uint64_t offset;
    uint32_t length;
    uint32_t group;
};

constexpr std::string_view kCategoryKey = "\"category_id\"";

// The grammar of one JSON text, checked token by token; for a stream list also the span of each
// element of its root list and the text form of that element's "category_id".
class Scanner {
public:
    Scanner(const char* data, size_t size, bool collect, bool illFormedUtf8 = false)
        : m_data(data), m_collect(collect), m_illFormedUtf8(illFormedUtf8)
    {
        // A generous guess: untouched capacity costs nothing, a regrown list copies.
        if (collect)
            items.reserve(size / 64 + 16);
    }

    std::vector<ItemRef> items;
    // Group names in the order they first appear.
    std::vector<std::string> keys;

    bool rootIsList() const { return m_rootList; }

    void token(size_t pos, size_t next)
    {
        const char c = m_data[pos];
        if (m_stack.empty()) {
            if (m_rootDone)
                fail(pos);
            m_rootDone = true;
            value(c, pos, next);
            return;
        }
        Frame& top = m_stack.back();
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

    void finish(size_t size) const
    {
        if (!m_rootDone || !m_stack.empty())
            throw Malformed{QStringLiteral("the text ends inside a value (byte %1)").arg(size)};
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

    void value(char c, size_t pos, size_t next)
    {
        const size_t depth = m_stack.size();
        if (m_collect && m_rootList && depth == 1) {
            if (c != '{')
                throw NotAnObject{m_itemCount + 1};
            m_itemStart = pos;
            m_keyText.clear();
        }
        const bool capture = m_pendingCategory;
        m_pendingCategory = false;
        switch (c) {
        case '{':
        case '[':
            if (depth >= kMaxDepth)
                fail(pos);
            m_stack.push_back({c == '{', c == '{' ? Expect::KeyOrEnd : Expect::ValueOrEnd});
            if (depth == 0 && c == '[')
                m_rootList = true;
            if (capture) {
                m_captureStart = pos;
                m_captureDepth = m_stack.size();
            }
            return;
        case '"':
            if (capture) {
                const std::string_view s = scalar(pos, next);
                m_keyText = unescape(s.substr(1, s.size() - 2));
            }
            return;
        case 't':
        case 'f':
        case 'n': {
            const std::string_view word = scalar(pos, next);
            if (word != (c == 't' ? "true" : c == 'f' ? "false" : "null"))
                fail(pos);
            if (capture)
                m_keyText = c == 'n' ? std::string() : std::string(word);
            return;
        }
        default: {
            const std::string_view number = scalar(pos, next);
            if (!validNumber(number))
                fail(pos);
            if (capture)
                m_keyText = numberText(number);
            return;
        }
        }
    }

    void key(size_t pos, size_t next)
    {
        if (!m_collect || !m_rootList || m_stack.size() != 2)
            return;
        const std::string_view k = scalar(pos, next);
        m_pendingCategory = k == kCategoryKey ||
                            (k.size() >= 2 && k.find('\\') != std::string_view::npos &&
                             unescape(k.substr(1, k.size() - 2)) == kCategoryKey.substr(1, kCategoryKey.size() - 2));
    }

    void close(size_t pos)
    {
        const bool object = m_stack.back().object;
        m_stack.pop_back();
        if (m_captureDepth != 0 && m_stack.size() + 1 == m_captureDepth) {
            m_keyText.assign(m_data + m_captureStart, pos + 1 - m_captureStart);
            m_captureDepth = 0;
        }
        if (m_collect && m_rootList && object && m_stack.size() == 1) {
            ++m_itemCount;
            if (m_keyText.empty())
                return;  // no category: left out
            if (m_illFormedUtf8 && !simdjson::validate_utf8(m_keyText.data(), m_keyText.size()))
                m_keyText = repairUtf8(QByteArray::fromStdString(m_keyText)).toStdString();
            auto [it, added] = m_groups.try_emplace(m_keyText, uint32_t(keys.size()));
            if (added)
                keys.push_back(m_keyText);
            items.push_back({uint64_t(m_itemStart), uint32_t(pos + 1 - m_itemStart), it->second});
        }
    }

    const char* m_data;
    bool m_collect;
    bool m_illFormedUtf8;
    std::vector<Frame> m_stack;
    bool m_rootDone = false;
    bool m_rootList = false;
    uint32_t m_itemCount = 0;
    size_t m_itemStart = 0;
    bool m_pendingCategory = false;
    size_t m_captureStart = 0;
    size_t m_captureDepth = 0;
    std::string m_keyText;
    std::unordered_map<std::string, uint32_t> m_groups;
};

// Ill-formed UTF-8 repaired (a copy only then); the text's length.
void prepareBody(QByteArray& body)
{
    if (!simdjson::validate_utf8(body.constData(), size_t(body.size())))
        body = repairUtf8(body);
}

// --- the document --------------------------------------------------------------------------------

// A run of the document's bytes, optionally followed by a ',' of its own.
struct Segment {
    const char* data;
    uint32_t size;
    uint32_t comma;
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
    size_t indexWindow = 0;
    QByteArray categories;
    QByteArray streams;

    std::deque<std::string> literals;
    std::vector<Segment> segments;
    std::vector<uint64_t> starts;
    uint64_t size = 0;
    std::vector<CompressedBlock> blocks;
    // One slot per block, made at once: compressing allocates nothing (allocations from many
    // threads would queue on the process's memory map).
    std::unique_ptr<char[]> packed;
    size_t slot = 0;
    std::atomic<int> remaining{0};
    std::exception_ptr error;

    void add(const char* data, size_t length, bool comma = false)
    {
        starts.push_back(size);
        segments.push_back({data, uint32_t(length), comma ? 1u : 0u});
        size += length + (comma ? 1 : 0);
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    void addLiteral(std::string text)
    {
        literals.push_back(std::move(text));
        add(literals.back().data(), literals.back().size());
    }

    // Copies [from, to) of this part into out.
    void gather(uint64_t from, uint64_t to, char* out) const
    {
        size_t s = size_t(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
        uint64_t offset = from - starts[s];
        while (from < to) {
            const Segment& g = segments[s];
            const size_t n = size_t(std::min<uint64_t>(g.size + g.comma - offset, to - from));
            size_t copied = 0;
            if (offset < g.size) {
                copied = std::min<size_t>(n, size_t(g.size - offset));
                std::memcpy(out, g.data + offset, copied);
            }
            if (copied < n)
                out[copied] = ',';
            out += n;
            from += n;
            ++s;
            offset = 0;
        }
    }

    void release()
    {
        categories = QByteArray();
        streams = QByteArray();
        std::vector<Segment>().swap(segments);
        std::vector<uint64_t>().swap(starts);
        literals.clear();
    }
};

// The category list as received, or an empty list when the reply is not a JSON list.
void addCategories(Section& section)
{
    QByteArray& body = section.categories;
    prepareBody(body);
    const char* data = body.constData();
    const size_t size = size_t(body.size());
    bool list = false;
    try {
        Scanner scanner(data, size, false);
        forEachToken(data, size, section.indexWindow, false, [&](size_t pos, size_t next) { scanner.token(pos, next); });
        scanner.finish(size);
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

// The items of a stream list grouped by their category, as segments that point into the body.
void addGroupedStreams(Section& section)
{
    QByteArray& body = section.streams;
    // Ill-formed UTF-8 is repaired in the items that hold it, not by copying the whole list.
    const bool illFormed = !isValidUtf8(body);
    const char* data = body.constData();
    const size_t size = size_t(body.size());
    Scanner scanner(data, size, true, illFormed);
    try {
        if (!validEscapes(data, size))
            throw Malformed{QStringLiteral("an escape sequence is malformed")};
        size_t start = 0;
        while (start < size && isSpace(data[start]))
            ++start;
        if (start < size) {
            forEachToken(data, size, section.indexWindow, illFormed, [&](size_t pos, size_t next) { scanner.token(pos, next); });
            scanner.finish(size);
        }
    } catch (const Malformed& e) {
        throw FormatError(QStringLiteral("The provider's %1 reply is not valid JSON: %2").arg(QLatin1String(section.label), e.why));
    } catch (const NotAnObject& e) {
        throw FormatError(QStringLiteral("The provider's %1 list holds an item that is not an object (item %2)")
                              .arg(QLatin1String(section.label))
                              .arg(e.item));
    }
    const auto& items = scanner.items;
    const auto& keys = scanner.keys;

    // Items of each group in the provider's order, groups in the order they first appear.
    std::vector<uint32_t> first(keys.size() + 1, 0);
    for (const auto& item : items)
        ++first[item.group + 1];
    for (size_t g = 1; g < first.size(); ++g)
        first[g] += first[g - 1];
    std::vector<uint32_t> order(items.size());
    {
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (uint32_t i = 0; i < items.size(); ++i)
            order[next[items[i].group]++] = i;
    }
    section.segments.reserve(section.segments.size() + items.size() + keys.size() + 4);
    section.starts.reserve(section.segments.capacity());
    if (keys.empty()) {
        section.add("{}");
        return;
    }
    for (size_t g = 0; g < keys.size(); ++g) {
        section.addLiteral((g > 0 ? "]," : "{") + jsonName(keys[g]) + ":[");
        for (uint32_t i = first[g]; i < first[g + 1]; ++i) {
            const ItemRef& item = items[order[i]];
            if (illFormed && !simdjson::validate_utf8(data + item.offset, item.length)) {
                const QByteArray repaired = repairUtf8(QByteArray::fromRawData(data + item.offset, qsizetype(item.length)));
                section.literals.push_back(repaired.toStdString());
                section.add(section.literals.back().data(), section.literals.back().size(), i + 1 < first[g + 1]);
                continue;
            }
            section.add(data + item.offset, item.length, i + 1 < first[g + 1]);
        }
    }
    section.add("]}");
}

void buildSection(Section& section)
{
    section.add(section.lead);
    addCategories(section);
    section.add(section.middle);
    addGroupedStreams(section);
    if (*section.tail)
        section.add(section.tail);
}

// One block of a part: raw deflate primed with up to 32 KiB of the part before it, ended by a
// sync flush (the next block starts on a byte) or, for the document's last block, by the end.
void compressBlock(Section& section, size_t index, size_t blockSize, bool last, Worker& worker, CompressedBlock& out)
{
    const uint64_t start = uint64_t(index) * blockSize;
    const uint64_t end = std::min<uint64_t>(start + blockSize, section.size);
    const uint64_t from = start > kWindow ? start - kWindow : 0;
    worker.input.resize(size_t(end - from));
    section.gather(from, end, worker.input.data());
    const auto* dictionary = reinterpret_cast<const Bytef*>(worker.input.data());
    const auto* input = dictionary + (start - from);
    const uInt length = uInt(end - start);

    z_stream& zs = worker.zs;
    if (!worker.deflating) {
        if (deflateInit2(&zs, kLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        worker.deflating = true;
    } else {
        deflateReset(&zs);
    }
    if (start > from)
        deflateSetDictionary(&zs, dictionary, uInt(start - from));
    char* slot = section.packed.get() + index * section.slot;
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = length;
    zs.next_out = reinterpret_cast<Bytef*>(slot);
    zs.avail_out = uInt(section.slot);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = deflate(&zs, flush);
    if (rc == Z_STREAM_ERROR)
        throw std::runtime_error("deflate failed");
    out.size = section.slot - zs.avail_out;
    // The bound holds for these settings; should it not, the rest goes to a buffer of its own.
    while (zs.avail_in > 0 || zs.avail_out == 0 || (last && rc != Z_STREAM_END)) {
        if (out.spill.empty())
            out.spill.assign(slot, out.size);
        const size_t used = out.spill.size();
        out.spill.resize(used + section.slot);
        zs.next_out = reinterpret_cast<Bytef*>(out.spill.data() + used);
        zs.avail_out = uInt(section.slot);
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
            throw std::runtime_error("deflate failed");
        out.spill.resize(out.spill.size() - zs.avail_out);
        out.size = out.spill.size();
    }
    out.crc = crc32(0, input, length);
    out.length = length;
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
    const int threads = options.threads > 0 ? options.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    const size_t blockSize = size_t(std::max<qsizetype>(options.blockSize, 1024));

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
    sections[2].categories = std::move(lists.liveCategories);
    sections[2].streams = std::move(lists.liveStreams);

    std::atomic<bool> failed{false};
    TaskPool pool;
    // The largest list first: the others are read and compressed while it is.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return sections[a].streams.size() > sections[b].streams.size(); });
    for (int s : order) {
        pool.add([&, s](Worker&) {
            Section& section = sections[s];
            try {
                buildSection(section);
            } catch (...) {
                section.error = std::current_exception();
                failed = true;
                section.release();
                return;
            }
            const size_t count = size_t((section.size + blockSize - 1) / blockSize);
            section.blocks.resize(count);
            section.slot = deflateBound(nullptr, uLong(blockSize)) + 64;
            section.packed.reset(new char[count * section.slot]);
            section.remaining = int(count);
            for (size_t b = 0; b < count; ++b) {
                pool.add([&, s, b, count](Worker& worker) {
                    Section& part = sections[s];
                    if (!failed) {
                        try {
                            compressBlock(part, b, blockSize, s == 2 && b + 1 == count, worker, part.blocks[b]);
                        } catch (...) {
                            part.error = std::current_exception();
                            failed = true;
                        }
                    }
                    if (--part.remaining == 0)
                        part.release();  // its bodies are no longer needed
                });
            }
        });
    }
    pool.run(threads);

    for (const Section& section : sections)
        if (section.error)
            std::rethrow_exception(section.error);

    // One gzip member: zlib's header, the blocks, the combined CRC and the length.
    const std::string& header = gzipHeader();
    size_t total = header.size();
    uLong crc = crc32(0, nullptr, 0);
    uint64_t length = 0;
    for (Section& section : sections) {
        for (auto& block : section.blocks) {
            block.offset = total;
            total += block.size;
            crc = crc32_combine(crc, block.crc, z_off_t(block.length));
            length += block.length;
        }
    }
    QByteArray out(qsizetype(total + 8), Qt::Uninitialized);
    char* target = out.data();
    std::memcpy(target, header.data(), header.size());
    TaskPool copies;
    for (Section& section : sections) {
        for (size_t b = 0; b < section.blocks.size(); ++b) {
            copies.add([target, &section, b](Worker&) {
                const CompressedBlock& block = section.blocks[b];
                const char* from = block.spill.empty() ? section.packed.get() + b * section.slot : block.spill.data();
                std::memcpy(target + block.offset, from, block.size);
            });
        }
    }
    copies.run(threads);
    const uint32_t isize = uint32_t(length & 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        target[total + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
        target[total + 4 + size_t(i)] = char((isize >> (8 * i)) & 0xFF);
    }
    return out;
}

}  // namespace velto

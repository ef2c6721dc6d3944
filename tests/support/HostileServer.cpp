#include "support/HostileServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace velto::test {

namespace {

using namespace std::chrono_literals;

// No behaviour outlives this, whatever its client does.
constexpr auto kConnectionLife = 20s;
// How often a waiting connection looks at the server's stop flag.
constexpr int kPollMs = 50;
constexpr size_t kPieceBytes = 64 * 1024;
constexpr size_t kMaxHeadBytes = 64 * 1024;

qint64 numberOr(const std::map<std::string, std::string>& query, const std::string& name, qint64 fallback)
{
    const auto it = query.find(name);
    if (it == query.end())
        return fallback;
    qint64 value = fallback;
    std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    return value;
}

std::string valueOr(const std::map<std::string, std::string>& query, const std::string& name, std::string fallback)
{
    const auto it = query.find(name);
    return it == query.end() ? std::move(fallback) : it->second;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string hex(size_t n)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, n, 16).ptr;
    return std::string(digits, end);
}

constexpr unsigned char kGzipHeader[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};

// 2 GiB of zeros as one gzip member, made without deflating 2 GiB: a full flush leaves deflate as
// it began, so each MiB of zeros compresses to the same bytes, and the member repeats them.
struct Bomb {
    std::string block;  // one MiB of zeros, raw deflate, full flush
    std::string tail;   // the final empty block and the gzip trailer
    qint64 blocks = HostileServer::kBombBytes >> 20;

    Bomb()
    {
        const std::string zeros(size_t(1) << 20, '\0');
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&z, uLong(zeros.size())) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FULL_FLUSH);
        block.assign(out.data(), out.size() - z.avail_out);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        tail.assign(out.data(), out.size() - z.avail_out);
        deflateEnd(&z);

        const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size()));
        uLong crc = 0;
        for (qint64 i = 0; i < blocks; ++i)
            crc = crc32_combine(crc, blockCrc, z_off_t(zeros.size()));
        const auto size = quint32(quint64(HostileServer::kBombBytes) & 0xffffffffu);
        for (quint32 v : {quint32(crc), size})
            for (int i = 0; i < 4; ++i)
                tail.push_back(char((v >> (8 * i)) & 0xff));
    }
    qint64 length() const { return qint64(sizeof kGzipHeader) + blocks * qint64(block.size()) + qint64(tail.size()); }
};

const Bomb& bomb()
{
    static const Bomb made;
    return made;
}

// A gzip member of 4 MiB of varied text, cut at half its length: the header is valid, the
// deflate data stops mid-way.
const std::string& truncatedMember()
{
    static const std::string made = [] {
        std::string plain;
        for (int i = 0; plain.size() < (size_t(4) << 20); ++i)
            plain += "{\"id\":" + std::to_string(i) + ",\"name\":\"channel " + std::to_string(i * 7919 % 100003) + "\"}\n";
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        std::string packed(deflateBound(&z, uLong(plain.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(plain.data());
        z.avail_in = uInt(plain.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = uInt(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out / 2);
        deflateEnd(&z);
        return packed;
    }();
    return made;
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    const auto be32 = [&](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(char((v >> shift) & 0xff));
    };
    be32(quint32(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// A PNG of `width` x `height` black pixels, one bit each: its rows deflate to almost nothing, so
// 30,000 x 30,000 pixels fit in some 110 KB. Made once per size, a row at a time.
const std::string& blackPng(quint32 width, quint32 height)
{
    static std::mutex mutex;
    static std::map<std::pair<quint32, quint32>, std::string> made;
    std::lock_guard lock(mutex);
    auto& png = made[{width, height}];
    if (!png.empty())
        return png;
    png = "\x89PNG\r\n\x1a\n";
    std::string header;
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(char((v >> shift) & 0xff));
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);
    const std::string row(1 + (width + 7) / 8, '\0');  // filter byte 0, then the row's bits
    z_stream z{};
    deflateInit(&z, 9);
    std::string data;
    char out[64 * 1024];
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    return png;
}

// The bytes of a body in order, a piece at a time; an empty piece ends it.
using Pieces = std::function<std::string_view()>;

Pieces repeated(char byte, qint64 total)
{
    return [buffer = std::string(kPieceBytes, byte), left = total]() mutable -> std::string_view {
        const auto n = size_t(std::min<qint64>(left, qint64(buffer.size())));
        left -= qint64(n);
        return std::string_view(buffer.data(), n);
    };
}

// Several byte strings one after the other, each repeated a number of times.
Pieces sequence(std::vector<std::pair<std::string, qint64>> parts)
{
    return [parts = std::move(parts), index = size_t(0), done = qint64(0), offset = size_t(0)]() mutable -> std::string_view {
        while (index < parts.size()) {
            const auto& [bytes, times] = parts[index];
            if (done < times && offset < bytes.size()) {
                const size_t n = std::min(kPieceBytes, bytes.size() - offset);
                const std::string_view piece(bytes.data() + offset, n);
                offset += n;
                if (offset == bytes.size()) {
                    offset = 0;
                    ++done;
                }
                return piece;
            }
            ++index;
            done = 0;
            offset = 0;
        }
        return {};
    };
}

// Writes `n` right-aligned in `width` characters, the rest filled with `fill`. Bodies of hundreds of
// MiB are made from templates whose numbers are rewritten in place: formatting each item anew
// made the server, not the client, the slow end.
void writeNumber(char* at, qint64 n, int width, char fill)
{
    int i = width - 1;
    do {
        at[i--] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && i >= 0);
    while (i >= 0)
        at[i--] = fill;
}

constexpr int kNumberWidth = 10;

// One object of /json, a channel of a catalogue, its name padded to `width` bytes. Its id is a
// number led by spaces (JSON allows them), its name and logo hold the id with leading zeros.
struct JsonItem {
    std::string text;
    size_t id = 0, name = 0, logo = 0;

    explicit JsonItem(size_t width)
    {
        const std::string digits(kNumberWidth, '0');
        text = "{\"id\":";
        id = text.size();
        text += digits + ",\"name\":\"Channel ";
        name = text.size();
        text += digits;
        const std::string tail = "\",\"group\":\"News\",\"logo\":\"http://img.example/" + digits + ".png\"}";
        text.append(width > text.size() + tail.size() ? width - text.size() - tail.size() : 0, 'n');
        logo = text.size() + tail.size() - kNumberWidth - 6;
        text += tail;
    }
    void appendTo(std::string& out, qint64 n) const
    {
        const size_t at = out.size();
        out += text;
        writeNumber(out.data() + at + id, n, kNumberWidth, ' ');
        writeNumber(out.data() + at + name, n, kNumberWidth, '0');
        writeNumber(out.data() + at + logo, n, kNumberWidth, '0');
    }
};

Pieces jsonArray(qint64 bytes, qint64 itemBytes)
{
    const qint64 items = HostileServer::jsonItemCount(bytes, itemBytes);
    const qint64 extra = bytes - (items * (itemBytes + 1) + 1);
    return [buffer = std::string(), next = qint64(0), items, item = JsonItem(size_t(itemBytes)),
            last = JsonItem(size_t(itemBytes + extra)), ended = false]() mutable -> std::string_view {
        buffer.clear();
        if (ended)
            return {};
        if (next == 0)
            buffer += '[';
        while (next < items && buffer.size() < kPieceBytes) {
            if (next > 0)
                buffer += ',';
            (next == items - 1 ? last : item).appendTo(buffer, next);
            ++next;
        }
        if (next == items) {
            buffer += ']';
            ended = true;
        }
        return buffer;
    };
}

// One event of a stream; with a width, padded to exactly that many bytes when it fits.
std::string event(qint64 seq, size_t width = 0)
{
    std::string text = "data: {\"seq\":" + std::to_string(seq) + ",\"kind\":\"tick\"";
    // The padding's frame (,"pad":"") and the event's end (}\n\n).
    constexpr size_t kPadFrame = 9 + 3;
    if (width >= text.size() + kPadFrame)
        text += ",\"pad\":\"" + std::string(width - text.size() - kPadFrame, 'p') + "\"";
    text += "}\n\n";
    return text;
}

}  // namespace

class HostileServer::Connection {
public:
    Connection(HostileServer& server, int fd, int number)
        : m_server(server), m_fd(fd), m_number(number), m_deadline(Clock::now() + kConnectionLife)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Connection()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool finished() const { return m_finished; }

private:
    enum class Framing { Length, Chunked, Close };

    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> query;
        std::map<std::string, std::string> headers;  // names in lower case
    };

    void run()
    {
        Request request;
        while (readRequest(request)) {
            if (!serve(request))
                break;
        }
        ::close(m_fd);
        m_finished = true;
    }

    bool stopped() const { return m_broken || m_server.m_stopping || Clock::now() >= m_deadline; }

    template <class F>
    void note(F&& change)
    {
        if (m_current < 0)
            return;
        std::lock_guard lock(m_server.m_mutex);
        change(m_server.m_exchanges[size_t(m_current)]);
    }

    // The client closed the connection (or it broke): nothing more goes out.
    void markGone()
    {
        m_broken = true;
        note([](Exchange& e) {
            if (!e.clientGone) {
                e.clientGone = true;
                e.goneAt = Clock::now();
            }
        });
    }

    // Reads what is there into m_in, waiting up to a poll slice; false once the connection is over.
    bool receiveSome()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            return !stopped();
        char buffer[16 * 1024];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_in.append(buffer, size_t(n));
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return !stopped();
        markGone();
        return false;
    }

    bool receiveAtLeast(size_t bytes)
    {
        while (m_in.size() < bytes)
            if (stopped() || !receiveSome())
                return false;
        return true;
    }

    bool receiveLine(std::string& line)
    {
        size_t end;
        while ((end = m_in.find("\r\n")) == std::string::npos) {
            if (m_in.size() > kMaxHeadBytes || stopped() || !receiveSome())
                return false;
        }
        line = m_in.substr(0, end);
        m_in.erase(0, end + 2);
        return true;
    }

    bool readRequest(Request& request)
    {
        size_t end;
        while ((end = m_in.find("\r\n\r\n")) == std::string::npos) {
            if (m_in.size() > kMaxHeadBytes || stopped() || !receiveSome())
                return false;
        }
        const std::string head = m_in.substr(0, end);
        m_in.erase(0, end + 4);
        request = Request{};
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const auto space = first.find(' ');
        const auto space2 = first.find(' ', space + 1);
        if (space == std::string::npos || space2 == std::string::npos)
            return false;
        request.method = first.substr(0, space);
        const std::string target = first.substr(space + 1, space2 - space - 1);
        const auto q = target.find('?');
        request.path = target.substr(0, q);
        if (q != std::string::npos) {
            std::string_view rest(target);
            rest.remove_prefix(q + 1);
            while (!rest.empty()) {
                const auto amp = rest.find('&');
                const std::string_view item = rest.substr(0, amp);
                const auto eq = item.find('=');
                request.query[std::string(item.substr(0, eq))] = eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1));
                if (amp == std::string_view::npos)
                    break;
                rest.remove_prefix(amp + 1);
            }
        }
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                request.headers[lower(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
        }
        {
            std::lock_guard lock(m_server.m_mutex);
            Exchange e;
            e.connection = m_number;
            e.method = request.method;
            e.path = request.path;
            e.query = request.query;
            e.startedAt = Clock::now();
            m_server.m_exchanges.push_back(std::move(e));
            m_current = int(m_server.m_exchanges.size()) - 1;
        }
        if (lower(request.headers["expect"]) == "100-continue" && !sendAll("HTTP/1.1 100 Continue\r\n\r\n"))
            return false;
        return readRequestBody(request);
    }

    bool readRequestBody(const Request& request)
    {
        qint64 total = 0;
        const auto te = request.headers.find("transfer-encoding");
        if (te != request.headers.end() && lower(te->second).find("chunked") != std::string::npos) {
            for (;;) {
                std::string line;
                if (!receiveLine(line))
                    return false;
                const size_t size = std::strtoull(line.c_str(), nullptr, 16);
                if (size == 0) {
                    // Trailers, up to the blank line.
                    do {
                        if (!receiveLine(line))
                            return false;
                    } while (!line.empty());
                    break;
                }
                if (!receiveAtLeast(size + 2))
                    return false;
                m_in.erase(0, size + 2);
                total += qint64(size);
            }
        } else if (const auto cl = request.headers.find("content-length"); cl != request.headers.end()) {
            const size_t size = std::strtoull(cl->second.c_str(), nullptr, 10);
            if (!receiveAtLeast(size))
                return false;
            m_in.erase(0, size);
            total = qint64(size);
        }
        note([total](Exchange& e) { e.requestBodyBytes = total; });
        return true;
    }

    bool sendAll(std::string_view bytes, bool body = false)
    {
        while (!bytes.empty()) {
            if (stopped())
                return false;
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                bytes.remove_prefix(size_t(n));
                if (body)
                    note([n](Exchange& e) { e.bodyBytesWritten += n; });
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, kPollMs);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            markGone();
            return false;
        }
        return true;
    }

    bool sendChunk(std::string_view payload)
    {
        return sendAll(hex(payload.size()) + "\r\n") && sendAll(payload, true) && sendAll("\r\n");
    }

    bool sendHead(const std::string& status, const std::vector<std::string>& headers)
    {
        std::string head = "HTTP/1.1 " + status + "\r\n";
        for (const auto& h : headers)
            head += h + "\r\n";
        head += "\r\n";
        return sendAll(head);
    }

    void replyEnded()
    {
        note([](Exchange& e) { e.replyEnded = true; });
    }

    // Waits `ms` while watching for the client to go; false when it went or the connection is over.
    bool pause(qint64 ms)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            if (stopped())
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{m_fd, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, int(std::clamp<qint64>(left, 1, kPollMs))) <= 0)
                continue;
            if (p.revents & (POLLERR | POLLHUP | POLLRDHUP)) {
                markGone();
                return false;
            }
            char c;
            const ssize_t n = ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                markGone();
                return false;
            }
            // Bytes of a next request: they wait, and only the time is left to wait out.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, kPollMs)));
        }
        return !stopped();
    }

    // The server is done writing: the client is to see the end and close its side.
    void closeAndAwaitClient()
    {
        ::shutdown(m_fd, SHUT_WR);
        while (!stopped()) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0)
                continue;
            char buffer[16 * 1024];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                markGone();
                return;
            }
        }
    }

    // A body in the framing asked for; whether the connection may serve another request.
    bool sendBody(Framing framing, qint64 length, const Pieces& pieces, std::vector<std::string> headers)
    {
        switch (framing) {
        case Framing::Length:
            headers.push_back("Content-Length: " + std::to_string(length));
            break;
        case Framing::Chunked:
            headers.push_back("Transfer-Encoding: chunked");
            break;
        case Framing::Close:
            headers.push_back("Connection: close");
            break;
        }
        if (!sendHead("200 OK", headers))
            return false;
        for (std::string_view piece = pieces(); !piece.empty(); piece = pieces()) {
            if (!(framing == Framing::Chunked ? sendChunk(piece) : sendAll(piece, true)))
                return false;
        }
        if (framing == Framing::Chunked && !sendAll("0\r\n\r\n"))
            return false;
        replyEnded();
        if (framing == Framing::Close) {
            closeAndAwaitClient();
            return false;
        }
        return true;
    }

    static Framing framingOf(const Request& r, Framing fallback)
    {
        const std::string f = valueOr(r.query, "framing", "");
        return f == "chunked" ? Framing::Chunked : f == "close" ? Framing::Close : f == "length" ? Framing::Length : fallback;
    }

    bool serve(const Request& r)
    {
        const auto& q = r.query;
        if (r.path == "/flood") {
            const qint64 cap = numberOr(q, "cap", qint64(2) << 30);
            return sendBody(framingOf(r, Framing::Chunked), cap, repeated('f', cap), {"Content-Type: application/octet-stream"});
        }
        if (r.path == "/endless")
            return sendBody(Framing::Chunked, -1, repeated('e', std::numeric_limits<qint64>::max()), {"Content-Type: application/octet-stream"});
        if (r.path == "/events")
            return serveEvents();
        if (r.path == "/cut")
            return serveCut(r);
        if (r.path == "/gzip")
            return serveGzip(r);
        if (r.path == "/drip")
            return serveDrip(r);
        if (r.path == "/drip-events")
            return serveDripEvents(r);
        if (r.path == "/stall")
            return serveStall(r);
        if (r.path == "/slow-headers")
            return serveSlowHeaders(r);
        if (r.path == "/silent") {
            // Not a byte, until the client goes.
            while (pause(kPollMs)) {
            }
            return false;
        }
        if (r.path == "/picture")
            return servePicture(r);
        if (r.path == "/json") {
            const qint64 bytes = numberOr(q, "bytes", 1 << 20);
            const qint64 itemBytes = std::max(numberOr(q, "item", kJsonItemBytes), kLeastJsonItemBytes);
            const std::string wrap = valueOr(q, "wrap", "");
            if (wrap.empty())
                return sendBody(framingOf(r, Framing::Length), bytes, jsonArray(bytes, itemBytes), {"Content-Type: application/json"});
            const std::string open = "{\"" + wrap + "\":";
            Pieces inner = jsonArray(bytes, itemBytes);
            Pieces wrapped = [open, inner, stage = 0]() mutable -> std::string_view {
                if (stage == 0) {
                    stage = 1;
                    return open;
                }
                if (stage == 1) {
                    if (const std::string_view piece = inner(); !piece.empty())
                        return piece;
                    stage = 2;
                    return "}";
                }
                return {};
            };
            return sendBody(framingOf(r, Framing::Length), bytes + qint64(open.size()) + 1, wrapped, {"Content-Type: application/json"});
        }
        const std::string missing = "no such behaviour";
        if (!sendHead("404 Not Found", {"Content-Type: text/plain", "Content-Length: " + std::to_string(missing.size())}) ||
            !sendAll(missing, true))
            return false;
        replyEnded();
        return true;
    }

    bool serveEvents()
    {
        // A block of events whose sequence numbers (led by spaces) are rewritten for each block.
        const std::string one = "data: {\"seq\":" + std::string(kNumberWidth, '0') + ",\"kind\":\"tick\"}\n\n";
        const size_t seqAt = one.find("\"seq\":") + 6;
        const size_t perBlock = kPieceBytes / one.size();
        std::string block;
        for (size_t i = 0; i < perBlock; ++i)
            block += one;
        Pieces pieces = [block, seqAt, perBlock, size = one.size(), seq = qint64(0)]() mutable -> std::string_view {
            for (size_t i = 0; i < perBlock; ++i)
                writeNumber(block.data() + i * size + seqAt, seq++, kNumberWidth, ' ');
            return block;
        };
        return sendBody(Framing::Chunked, -1, pieces, {"Content-Type: text/event-stream", "Cache-Control: no-cache"});
    }

    bool serveCut(const Request& r)
    {
        const qint64 chunks = numberOr(r.query, "chunks", 3);
        const auto size = size_t(std::max<qint64>(numberOr(r.query, "size", 1000), 16));
        const bool events = valueOr(r.query, "type", "") == "events";
        const bool mid = numberOr(r.query, "mid", 0) != 0;
        if (!sendHead("200 OK", {events ? "Content-Type: text/event-stream" : "Content-Type: application/octet-stream",
                                 "Transfer-Encoding: chunked"}))
            return false;
        const auto payload = [&](qint64 i) { return events ? event(i, size) : std::string(size, char('a' + i % 26)); };
        for (qint64 i = 0; i < chunks; ++i)
            if (!sendChunk(payload(i)))
                return false;
        if (mid) {
            const std::string last = payload(chunks);
            if (!sendAll(hex(last.size()) + "\r\n") || !sendAll(std::string_view(last).substr(0, last.size() / 2), true))
                return false;
        }
        closeAndAwaitClient();
        return false;
    }

    bool serveGzip(const Request& r)
    {
        const std::string kind = valueOr(r.query, "kind", "damaged");
        const Framing framing = framingOf(r, Framing::Length);
        const std::vector<std::string> headers{"Content-Type: application/json", "Content-Encoding: gzip"};
        const std::string header(reinterpret_cast<const char*>(kGzipHeader), sizeof kGzipHeader);
        if (kind == "bomb") {
            const Bomb& b = bomb();
            return sendBody(framing, b.length(), sequence({{header, 1}, {b.block, b.blocks}, {b.tail, 1}}), headers);
        }
        if (kind == "truncated") {
            const std::string& member = truncatedMember();
            return sendBody(framing, qint64(member.size()), sequence({{member, 1}}), headers);
        }
        // 0xff opens a block of the reserved type: the deflate data is damaged from its first byte
        // on, behind a valid header, and 8 MiB of it follow.
        const std::string garbage(kPieceBytes, '\xff');
        const qint64 pieces = (qint64(8) << 20) / qint64(kPieceBytes);
        return sendBody(framing, qint64(header.size()) + pieces * qint64(garbage.size()), sequence({{header, 1}, {garbage, pieces}}), headers);
    }

    bool serveDrip(const Request& r)
    {
        const qint64 every = numberOr(r.query, "every", 20);
        const qint64 bytes = numberOr(r.query, "bytes", 100'000);
        const qint64 piece = std::max<qint64>(numberOr(r.query, "piece", 1), 1);
        if (!sendHead("200 OK", {"Content-Type: application/octet-stream", "Content-Length: " + std::to_string(bytes)}))
            return false;
        const std::string drop(size_t(piece), 'd');
        for (qint64 sent = 0; sent < bytes; sent += piece)
            if (!pause(every) || !sendAll(std::string_view(drop).substr(0, size_t(std::min(piece, bytes - sent))), true))
                return false;
        replyEnded();
        return true;
    }

    bool servePicture(const Request& r)
    {
        const auto width = quint32(std::clamp<qint64>(numberOr(r.query, "w", 30'000), 1, 1 << 20));
        const auto height = quint32(std::clamp<qint64>(numberOr(r.query, "h", 30'000), 1, 1 << 20));
        if (valueOr(r.query, "kind", "png") == "svg") {
            const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
                                    std::to_string(height) + "' viewBox='0 0 10 10'><rect width='10' height='10' fill='#00ff00'/></svg>";
            return sendBody(Framing::Length, qint64(svg.size()), sequence({{svg, 1}}), {"Content-Type: image/svg+xml"});
        }
        const std::string& png = blackPng(width, height);
        return sendBody(Framing::Length, qint64(png.size()), sequence({{png, 1}}), {"Content-Type: image/png"});
    }

    bool serveStall(const Request& r)
    {
        const qint64 bytes = numberOr(r.query, "bytes", 100'000);
        const qint64 after = std::clamp<qint64>(numberOr(r.query, "after", 0), 0, bytes);
        if (!sendHead("200 OK", {"Content-Type: application/octet-stream", "Content-Length: " + std::to_string(bytes)}) ||
            !sendAll(std::string(size_t(after), 's'), true))
            return false;
        // Silent until the client goes (or the connection's time is up).
        while (pause(kPollMs)) {
        }
        return false;
    }

    bool serveDripEvents(const Request& r)
    {
        const qint64 every = numberOr(r.query, "every", 100);
        const qint64 count = numberOr(r.query, "count", 15);
        if (!sendHead("200 OK", {"Content-Type: text/event-stream", "Cache-Control: no-cache", "Transfer-Encoding: chunked"}))
            return false;
        for (qint64 i = 0; i < count; ++i)
            if (!pause(every) || !sendChunk(event(i)))
                return false;
        if (!sendAll("0\r\n\r\n"))
            return false;
        replyEnded();
        return true;
    }

    bool serveSlowHeaders(const Request& r)
    {
        const qint64 every = numberOr(r.query, "every", 20);
        std::string pending = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        for (qint64 n = 0;; ++n) {
            for (char c : pending)
                if (!sendAll(std::string_view(&c, 1)) || !pause(every))
                    return false;
            pending = "X-Slow-" + std::to_string(n) + ": still coming\r\n";
        }
    }

    HostileServer& m_server;
    int m_fd;
    int m_number;
    Clock::time_point m_deadline;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    bool m_broken = false;
    int m_current = -1;
    std::string m_in;
};

std::string HostileServer::Exchange::tag() const
{
    const auto it = query.find("tag");
    return it == query.end() ? std::string() : it->second;
}

qint64 HostileServer::jsonItemCount(qint64 bytes, qint64 itemBytes)
{
    // "[" + items with a comma between them + "]"; the last item takes what is left.
    itemBytes = std::max(itemBytes, kLeastJsonItemBytes);
    return std::max<qint64>(1, (bytes - 1) / (itemBytes + 1));
}

HostileServer::HostileServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listener, 128) != 0)
        throw std::runtime_error(std::string("the hostile server cannot listen: ") + std::strerror(errno));
    socklen_t len = sizeof addr;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Made here, not while a test measures a request's memory.
    bomb();
    truncatedMember();
    m_acceptor = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer()
{
    m_stopping = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    connections.clear();  // each sees the stop within a poll slice
    ::close(m_listener);
}

void HostileServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) > 0) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard lock(m_mutex);
                m_connections.push_back(std::make_unique<Connection>(*this, fd, m_nextConnection++));
            }
        }
        reapFinished();
    }
}

void HostileServer::reapFinished()
{
    std::vector<std::unique_ptr<Connection>> ended;
    {
        std::lock_guard lock(m_mutex);
        const auto split = std::stable_partition(m_connections.begin(), m_connections.end(), [](const auto& c) { return !c->finished(); });
        std::move(split, m_connections.end(), std::back_inserter(ended));
        m_connections.erase(split, m_connections.end());
    }
}

QString HostileServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

std::vector<HostileServer::Exchange> HostileServer::exchanges() const
{
    std::lock_guard lock(m_mutex);
    return m_exchanges;
}

std::vector<HostileServer::Exchange> HostileServer::tagged(const std::string& tag) const
{
    std::vector<Exchange> out;
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_exchanges)
        if (e.tag() == tag)
            out.push_back(e);
    return out;
}

std::optional<HostileServer::Exchange> HostileServer::exchange(const std::string& tag) const
{
    auto all = tagged(tag);
    if (all.empty())
        return std::nullopt;
    return all.back();
}

bool HostileServer::idle() const
{
    std::lock_guard lock(m_mutex);
    return std::all_of(m_connections.begin(), m_connections.end(), [](const auto& c) { return c->finished(); });
}

}  // namespace velto::test

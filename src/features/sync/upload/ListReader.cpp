/*
 * Reads JSON lists by walking their structural tokens. A category list is checked whole and
 * returned as a view, while a stream list is first cut at commas of its root list, and each
 * resulting range is then indexed and checked by itself. Cutting only counts brackets, so the
 * grammar is judged in readPiece, which keeps a fault in its piece instead of throwing it. The
 * token index passed in holds reusable working memory, so two threads must not use the same one at
 * once.
 */
#include "features/sync/upload/ListReader.h"

#include "features/sync/upload/Utf8Repair.h"

#include <array>
#include <limits>

namespace velto::upload {

namespace {

// How a token changes the depth of nesting.
constexpr auto kDepthChange = [] {
    // The other entries stay 0, so any token can be looked up without a test. The casts keep a
    // negative char from becoming a bad index.
    std::array<int8_t, 256> change{};
    change[uint8_t('{')] = change[uint8_t('[')] = 1;
    change[uint8_t('}')] = change[uint8_t(']')] = -1;
    return change;
}();

}  // namespace

// The returned view points into `body`, so it holds only while `body` lives and is not changed.
std::optional<std::string_view> categoryListText(QByteArray& body, size_t indexWindow, TokenIndex& index)
{
    // Repair may replace the buffer, so it comes before the data pointer and the size are taken.
    if (!simdjson::validate_utf8(body.constData(), size_t(body.size())))
        body = repairUtf8(body);
    const char* data = body.constData();
    const size_t size = size_t(body.size());
    bool list = false;
    try {
        JsonScanner scanner(data, false);
        index.forEachWindow(data, size, indexWindow, false, [&](const uint32_t* at, uint32_t count, size_t offset, size_t end) {
            // The scanner gets each token's start and the start of the next one; for a window's
            // last token that is the window's `end`.
            for (uint32_t t = 0; t < count; ++t)
                scanner.token(offset + at[t], t + 1 < count ? offset + at[t + 1] : end);
        });
        scanner.finish(size, true);
        // Escapes are checked only after the scan has accepted the structure, since only then are
        // backslashes known to stand inside strings.
        list = scanner.rootIsList() && validEscapes(data, size);
    } catch (const Malformed&) {
    }
    if (!list)
        return std::nullopt;
    size_t begin = 0;
    size_t end = size;
    while (begin < end && isSpace(data[begin]))
        ++begin;
    while (end > begin && isSpace(data[end - 1]))
        --end;
    return std::string_view(data + begin, end - begin);
}

void cutStreamList(const char* data, size_t size, size_t indexWindow, size_t pieceSize, TokenIndex& index,
                   const std::function<void(size_t begin, size_t end, bool first, bool last)>& onPiece)
{
    size_t begin = 0;
    while (begin < size && isSpace(data[begin]))
        ++begin;
    if (begin == size)
        return;  // a blank reply: no items
    bool first = true;

    // Only a root list is cut, each piece once a piece's worth of text is walked.
    size_t cutFrom = data[begin] == '[' ? begin + pieceSize : std::numeric_limits<size_t>::max();
    int depth = 0;
    // Ill-formed UTF-8 is let through here, because readPiece checks and repairs it for each
    // piece.
    index.forEachWindow(data, size, indexWindow, true, [&](const uint32_t* at, uint32_t count, size_t offset, size_t) {
        const char* text = data + offset;
        for (uint32_t t = 0; t < count; ++t) {
            const char c = text[at[t]];
            // Depth 1 is directly inside the root list. With a piece size of 4, [1,2,3] is cut at
            // the comma at offset 4, into "[1,2" and "3]".
            if (offset + at[t] >= cutFrom && depth == 1 && c == ',') {
                onPiece(begin, offset + at[t], first, false);
                begin = offset + at[t] + 1;
                first = false;
                cutFrom = begin + pieceSize;
                continue;
            }
            depth += kDepthChange[uint8_t(c)];
        }
    });
    // The rest always goes out, with the closing bracket; a text that was never cut is both first
    // and last.
    onPiece(begin, size, first, true);
}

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
        JsonScanner scanner(data, true, illFormed, !piece.first);
        scanner.items.reserve(length / 128 + 16);  // a generous guess: untouched capacity costs nothing
        index.forEachWindow(text, length, indexWindow, illFormed, [&](const uint32_t* at, uint32_t count, size_t offset, size_t end) {
            // The index counts from the piece's start, but the scanner was given the whole text,
            // so the positions are moved by piece.begin.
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
                // The deque keeps its elements in place as it grows, so the pointers that earlier
                // items hold into `owned` stay valid.
                piece.owned.push_back(repairUtf8(QByteArray::fromRawData(item.data, qsizetype(item.length))).toStdString());
                item.data = piece.owned.back().data();
                item.length = uint32_t(piece.owned.back().size());
            }
        }
    } catch (...) {
        // The items may already be filled when this is set, so `error` has to be looked at before
        // they are used.
        piece.error = std::current_exception();
    }
}

}  // namespace velto::upload

/*
 * Lays out a part of the document as a list of segments and later reads it back as one run of
 * bytes. Adding records pointers and lengths, and grouping writes the segments of a whole stream
 * list in one go, with made-up texts held in the part itself. Cursors computed in one walk then
 * let gathering start at a block's input without walking from the front. The texts pointed to must
 * stay alive and unmoved until gathering is done.
 */
#include "features/sync/upload/DocumentPart.h"

#include "features/sync/upload/JsonText.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace velto::upload {

void DocumentPart::add(const char* data, size_t length, bool comma)
{
    m_segments.push_back({data, uint32_t(length), comma ? 1u : 0u});
    m_size += length + (comma ? 1 : 0);
}

void DocumentPart::add(const char* text)
{
    add(text, std::strlen(text));
}

const std::string& DocumentPart::literal(std::string text)
{
    // A deque does not move its strings when it grows, so segments may point into them; a vector
    // would move short strings stored inline.
    m_literals.push_back(std::move(text));
    return m_literals.back();
}

void DocumentPart::addGrouped(std::deque<Piece>& pieces)
{
    // Groups in the order they first appear: the pieces' own, in the pieces' order.
    std::vector<std::string_view> keys;
    std::unordered_map<std::string_view, uint32_t> groups;
    // Piece-local group numbers become numbers for the whole list, in place, so the same pieces
    // must not be passed twice. If piece 2 calls "B" its group 0 but "B" came second overall, its
    // items change from 0 to 1.
    for (Piece& piece : pieces) {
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
        add("{}");
        return;
    }

    // A counting sort puts each item straight into its segment: group g's name, then its items
    // in the provider's order, each followed by a comma but the last.
    std::vector<uint32_t> first(keys.size() + 1, 0);
    for (const Piece& piece : pieces)
        for (const ItemRef& item : piece.items)
            ++first[item.group + 1];
    // After the sums, first[g] is the number of items in the groups before g. With items a1, b1,
    // a2 the counts 2 and 1 give first = 0, 2, 3.
    for (size_t g = 1; g < first.size(); ++g)
        first[g] += first[g - 1];
    const size_t count = first.back();
    const size_t base = m_segments.size();
    m_segments.resize(base + keys.size() + count + 1);
    Segment* segments = m_segments.data() + base;
    for (size_t g = 0; g < keys.size(); ++g) {
        const std::string& name = literal((g > 0 ? "]," : "{") + jsonName(keys[g]) + ":[");
        // Group g is preceded by first[g] items and g names. In the example the names land at 0
        // and 3, a1 and a2 at 1 and 2, b1 at 4, and the closing "]}" at 5.
        segments[first[g] + g] = {name.data(), uint32_t(name.size()), 0};
        m_size += name.size();
    }
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (const Piece& piece : pieces) {
        for (const ItemRef& item : piece.items) {
            const uint32_t g = item.group;
            const uint32_t i = next[g]++;
            // The group's last item gets no comma, as the next name's text begins with "],".
            const bool comma = i + 1 < first[g + 1];
            segments[i + g + 1] = {item.data, item.length, comma ? 1u : 0u};
            m_size += item.length + (comma ? 1 : 0);
        }
    }
    segments[keys.size() + count] = {"]}", 2, 0};
    m_size += 2;
}

std::vector<Cursor> DocumentPart::blockCursors(size_t count, size_t blockSize, size_t lead) const
{
    // One walk over the segments.
    std::vector<Cursor> cursors(count);
    Cursor at;
    uint64_t position = 0;  // where the segment at.segment begins
    for (size_t b = 0; b < count; ++b) {
        const uint64_t start = uint64_t(b) * blockSize;
        // This never decreases from block to block, so the walk can go on from where the previous
        // block left it. It must lie below the part's size, which is what ends the inner loop.
        const uint64_t from = start > lead ? start - lead : 0;
        for (;;) {
            const Segment& g = m_segments[at.segment];
            // The comma counts as a byte of its segment: with 10 bytes and a comma first, byte 10
            // is that comma and byte 11 opens the next segment.
            if (from < position + g.size + g.comma)
                break;
            position += g.size + g.comma;
            ++at.segment;
        }
        cursors[b] = {at.segment, from - position};
    }
    return cursors;
}

void DocumentPart::gather(Cursor& at, size_t n, char* out) const
{
    while (n > 0) {
        const Segment& g = m_segments[at.segment];
        const size_t available = size_t(g.size + g.comma - at.offset);
        const size_t take = std::min(n, available);
        size_t copied = 0;
        // A cursor that stopped right before the comma has no bytes left to copy here, just the
        // comma.
        if (at.offset < g.size) {
            copied = std::min<size_t>(take, size_t(g.size - at.offset));
            std::memcpy(out, g.data + at.offset, copied);
        }
        if (copied < take)
            out[copied] = ',';
        out += take;
        n -= take;
        // Moves on as soon as a segment is used up, which also steps over an empty one. At least n
        // bytes must be left in the part.
        if (take == available) {
            ++at.segment;
            at.offset = 0;
        } else {
            at.offset += take;
        }
    }
}

void DocumentPart::clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Segment>().swap(m_segments);
    m_literals.clear();
}

}  // namespace velto::upload

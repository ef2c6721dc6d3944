// One of the three parts of the upload document that compress on their own (a category list and
// its grouped stream list) as a list of segments that point into the list bodies: no item is
// copied or re-encoded until compression gathers the bytes.
#pragma once

#include "features/sync/upload/ListReader.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace velto::upload {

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

class DocumentPart {
public:
    void add(const char* data, size_t length, bool comma = false);
    void add(const char* text);

    // The items of the read pieces grouped by their category: groups in the order they first
    // appear, in the pieces' order (the items' groups are renumbered to those), each group's name
    // and then its items in the provider's order. An empty object when no item has a category.
    void addGrouped(std::deque<Piece>& pieces);

    uint64_t size() const { return m_size; }

    // Where the input of each block of `blockSize` bytes begins: `lead` bytes before the block
    // (its dictionary), or at the part's start.
    std::vector<Cursor> blockCursors(size_t count, size_t blockSize, size_t lead) const;

    // Copies the next n bytes from the cursor into out, and moves the cursor past them.
    void gather(Cursor& at, size_t n, char* out) const;

    // Drops the segments and the part's own texts (the size stays).
    void clear();

private:
    const std::string& literal(std::string text);

    std::deque<std::string> m_literals;
    std::vector<Segment> m_segments;
    uint64_t m_size = 0;
};

}  // namespace velto::upload

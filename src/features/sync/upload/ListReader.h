// The reading of the provider's lists on the structural index: a category list's text, a stream
// list cut between its items into pieces, and a piece's items checked and grouped.
#pragma once

#include "features/sync/upload/JsonScanner.h"
#include "features/sync/upload/TokenIndex.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::upload {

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

// The category list's text without the blanks around it (its ill-formed UTF-8 repaired in `body`
// first), or nothing when the reply is not a JSON list.
std::optional<std::string_view> categoryListText(QByteArray& body, size_t indexWindow, TokenIndex& index);

// Walks the stream list's structural index window by window and cuts its root list into pieces
// of about `pieceSize` bytes, each after a comma between two items (found by counting brackets:
// the index holds no character inside a string), handed over while the walk goes on; a blank
// reply has none. The pieces check the grammar in full: a malformed text cut in a wrong place
// fails in the piece that holds the fault. Throws Malformed when the walk itself fails.
void cutStreamList(const char* data, size_t size, size_t indexWindow, size_t pieceSize, TokenIndex& index,
                   const std::function<void(size_t begin, size_t end, bool first, bool last)>& onPiece);

// The piece indexed on its own (simdjson's stage 1 again, on this thread's warm index: cheaper
// than keeping the walk's index, a few bytes per byte of text, in fresh memory) and checked; what
// it found, or its fault, goes into the piece.
void readPiece(const char* data, size_t indexWindow, Piece& piece, TokenIndex& index);

}  // namespace velto::upload

// simdjson's structural index (its stage 1, dispatched at run time to the CPU's widest SIMD) over a
// text in windows, on state that each thread keeps: its memory is touched once, not for every list
// or piece (first touches of fresh pages are what such work waits on).
#pragma once

#include "features/sync/upload/JsonText.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include <simdjson.h>

namespace velto::upload {

// The index and the padded copy of a text's last window, grown when a window needs more.
class TokenIndex {
public:
    // The tokens of the text, window by window. A window starts on a structural character, so
    // outside any string; every token before its last punctuation is whole, and the next window
    // starts on that punctuation. The window that reaches the end of the text is indexed
    // strictly. Each window's tokens are handed over at once: the tokens are at
    // offset + at[0 .. count), and `end` is where the one after them starts (the end of the text
    // after the last window).
    template <class OnWindow>
    void forEachWindow(const char* data, size_t size, size_t window, bool illFormedUtf8, OnWindow&& onWindow);

private:
    // Room for a window of `length` bytes, and for a last window too (up to one padding longer),
    // so the index is made once.
    void reserve(size_t length, size_t window);
    [[noreturn]] static void fail(simdjson::error_code error);

    size_t m_capacity = 0;
    std::unique_ptr<simdjson::internal::dom_parser_implementation> m_parser;
    std::string m_tail;
};

template <class OnWindow>
void TokenIndex::forEachWindow(const char* data, size_t size, size_t window, bool illFormedUtf8, OnWindow&& onWindow)
{
    size_t start = 0;
    while (start < size && isSpace(data[start]))
        ++start;
    while (start < size) {
        size_t length = size - start;
        const bool last = length <= window + simdjson::SIMDJSON_PADDING;
        if (!last)
            length = window;
        if (m_capacity < length + simdjson::SIMDJSON_PADDING)
            reserve(length, window);
        const char* text = data + start;
        if (last) {
            m_tail.assign(text, length);
            m_tail.append(simdjson::SIMDJSON_PADDING, ' ');
            text = m_tail.data();
        }
        const auto error = m_parser->stage1(reinterpret_cast<const uint8_t*>(text), length,
                                            last ? simdjson::stage1_mode::regular : simdjson::stage1_mode::streaming_partial);
        const uint32_t* at = m_parser->structural_indexes.get();
        const uint32_t count = m_parser->n_structural_indexes;
        if (last) {
            // Ill-formed UTF-8 that is repaired item by item is no error of the structure.
            if (error && !(illFormedUtf8 && error == simdjson::UTF8_ERROR))
                fail(error);
            onWindow(at, count, start, size);
            return;
        }
        // A cut window may end inside a string, a number or a character: those errors are not
        // the text's (UTF-8 is checked where it is used).
        if (error && error != simdjson::CAPACITY && error != simdjson::UTF8_ERROR && error != simdjson::EMPTY)
            fail(error);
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

}  // namespace velto::upload

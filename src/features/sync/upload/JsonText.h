// The rules of JSON's text that the upload's reading applies beside simdjson's structural index:
// blanks, punctuation, escapes and numbers; the text forms of names and numbers as the object
// model writes them; and the fault of a text that is not JSON.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace velto::upload {

// The deepest nesting a text may have (the structural index is made for it too).
constexpr size_t kMaxDepth = 1024;

// Why a text is not JSON.
struct Malformed {
    QString why;
};

inline bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline bool isPunctuation(char c)
{
    return c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']';
}

// Every escape of the text is well-formed. Backslashes stand only inside strings (anywhere else
// the structure check fails), so one pass over the whole body keeps in step with them.
bool validEscapes(const char* data, size_t size);

// The text of a string's content (escapes already checked); a lone surrogate reads as U+FFFD.
std::string unescape(std::string_view content);

// The text as a JSON string, escaped the way the object model writes member names.
std::string jsonName(std::string_view text);

// The token follows JSON's grammar of numbers (inline: every number of a list is checked).
inline bool validNumber(std::string_view t)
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

// A number's text form: integers in decimal, other numbers in their shortest form with a
// fraction ("12.5", "100.0"), as the object model writes them.
std::string numberText(std::string_view token);

}  // namespace velto::upload

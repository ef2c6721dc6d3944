// The rules of JSON's text that the upload's reading applies beside simdjson's structural index:
// blanks, punctuation and escapes; the text forms of names and numbers as the object model writes
// them; and the fault of a text that is not JSON.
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

// A number's text form: integers in decimal, other numbers in their shortest form with a
// fraction ("12.5", "100.0"), as the object model writes them.
std::string numberText(std::string_view token);

}  // namespace velto::upload

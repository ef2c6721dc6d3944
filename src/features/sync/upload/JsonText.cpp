/*
 * Checks the escapes of a JSON text, decodes string contents to UTF-8 and writes names and numbers
 * in one fixed form. Checking and decoding are split: validEscapes goes over a text once, and
 * unescape then relies on that result, so a content must pass the check before it is decoded. The
 * functions keep nothing between calls.
 */
#include "features/sync/upload/JsonText.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace velto::upload {

namespace {

// Gives -1 for a character that is no hex digit; validEscapes rejects on that sign, so the
// decoding in unescape meets digits only.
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

// The lead byte tells the length and each following byte carries six bits: U+00E9 becomes C3 A9.
// Surrogates would come out as ill-formed three-byte sequences, so unescape replaces them before
// calling.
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

}  // namespace

bool validEscapes(const char* data, size_t size)
{
    const char* p = data;
    const char* end = data + size;
    while ((p = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)))) != nullptr) {
        // A backslash as the last byte has nothing to escape.
        if (p + 1 >= end)
            return false;
        switch (p[1]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            // Both characters are skipped together, so the second backslash of an escaped
            // backslash is not taken for the start of another escape.
            p += 2;
            break;
        case 'u':
            // The whole escape is six characters long, and it must fit before its four digits are
            // read.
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
        // The read has no check of its own: in a checked content a character follows each
        // backslash.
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
            // Leaves i on the last hex digit; the loop's own increment then steps past the escape.
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 6 < content.size() && content[i + 1] == '\\' && content[i + 2] == 'u') {
                    const uint32_t low = hex4(i + 3);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // Each half gives ten bits above 0x10000: D83D and DE00 give 0x10000 +
                        // 0xF400 + 0x200 = U+1F600.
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

std::string jsonName(std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Unsigned, so that the bytes of multi-byte UTF-8 characters do not count as below 0x20 and
    // pass through unchanged.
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

std::string numberText(std::string_view token)
{
    // A token without fraction or exponent is tried as signed, then as unsigned, which covers
    // values above the signed maximum. An integer too large for both goes on as a double.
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
    // strtod needs a terminated string, which a view does not promise, hence the copy. It also
    // follows LC_NUMERIC, which main sets to "C" so that the point is the decimal sign.
    double d = std::strtod(std::string(token).c_str(), nullptr);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    std::string out(buffer, ec == std::errc() ? end : buffer);
    // The shortest form of 100.0 is "100"; the added ".0" keeps it apart from an integer. A form
    // with an exponent stays as it is.
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

}  // namespace velto::upload

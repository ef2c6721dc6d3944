#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace standin {

namespace {

// Applies to new hashes only. verifyPassword reads the count from the stored text, so changing
// this leaves existing hashes usable.
constexpr int kPasswordIterations = 20000;
// Changing this would make stored hashes fail, since sameBytes compares the sizes too.
constexpr std::size_t kHashBytes = 32;

std::string hmacSha256(const std::string& key, const std::string& data)
{
    // The buffer fits any digest OpenSSL has; length receives the real size, 32 for SHA-256, and
    // only that many bytes are returned.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(), out,
         &length);
    return std::string(reinterpret_cast<const char*>(out), length);
}

bool sameBytes(const std::string& a, const std::string& b)
{
    // The sizes are compared first because CRYPTO_memcmp reads the same count from both sides. Its
    // running time does not depend on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string pbkdf2(const std::string& password, const std::string& salt, int iterations)
{
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

// Empty fields are kept: "a..b" split at '.' gives "a", "" and "b", and an empty text gives one
// empty part. The callers' checks on the number of parts rely on this.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

std::string randomBytes(std::size_t count)
{
    std::string out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(count)) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

// The alphabet must hold between 1 and 256 characters: an empty one divides by zero, and a longer
// one makes the limit 0, so that no byte is ever accepted.
std::string randomText(std::size_t length, const std::string& alphabet)
{
    std::string out;
    out.reserve(length);
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - 256 % alphabet.size();
    // With 62 characters the limit is 256 - 8 = 248, so bytes 248 to 255 are thrown away; kept,
    // they would favour the first eight characters. At least half of all byte values pass, so one
    // round of twice the length is usually enough.
    while (out.size() < length) {
        for (unsigned char c : randomBytes(length * 2)) {
            if (c < limit && out.size() < length)
                out.push_back(alphabet[c % alphabet.size()]);
        }
    }
    return out;
}

std::string newUuid()
{
    std::string b = randomBytes(16);
    // These two lines set the UUID version to 4 and the variant bits to binary 10: 0xab in byte 6
    // becomes 0x4b, and 0xff in byte 8 becomes 0xbf.
    b[6] = char((b[6] & 0x0f) | 0x40);
    b[8] = char((b[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        const auto c = static_cast<unsigned char>(b[i]);
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string base64UrlEncode(const std::string& bytes)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes. The unsigned casts stop bytes from 0x80 up from spreading sign bits into their
    // neighbours.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += table[v & 63];
    }
    // No padding is written: one leftover byte gives two characters and two give three, so "M"
    // becomes "TQ".
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
    }
    return out;
}

// Decoding stops at the first '=', so padded text is accepted too. Any other character outside the
// alphabet gives nullopt, and empty text gives an empty string.
std::optional<std::string> base64UrlDecode(const std::string& text)
{
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '-')
            d = 62;
        else if (c == '_')
            d = 63;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        value = value << 6 | unsigned(d);
        bits += 6;
        // For "TQ" the value is 19 * 64 + 16 = 1232 with 12 bits; shifting out the 4 spare ones
        // leaves 77, the letter M. Fewer than 8 bits remain after each round, and those left at
        // the end are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char(value >> bits & 0xff));
        }
    }
    return out;
}

std::string sha256Hex(const std::string& data)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string hashPassword(const std::string& password)
{
    // A new salt each time means equal passwords get different texts, so hashes can be checked
    // only through verifyPassword.
    const std::string salt = randomBytes(16);
    return "pbkdf2_sha256$" + std::to_string(kPasswordIterations) + "$" + base64UrlEncode(salt) + "$" +
           base64UrlEncode(pbkdf2(password, salt, kPasswordIterations));
}

bool verifyPassword(const std::string& password, const std::string& stored)
{
    const auto parts = split(stored, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2_sha256")
        return false;
    // atoi gives 0 for text that does not start with a number, which the check below turns into a
    // refusal.
    const int iterations = std::atoi(parts[1].c_str());
    const auto salt = base64UrlDecode(parts[2]);
    const auto hash = base64UrlDecode(parts[3]);
    if (iterations <= 0 || !salt || !hash)
        return false;
    return sameBytes(pbkdf2(password, *salt, iterations), *hash);
}

std::string signJwt(const nlohmann::json& payload, const std::string& secret)
{
    const std::string head = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string body = base64UrlEncode(payload.dump());
    const std::string signingInput = head + "." + body;
    return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

std::optional<nlohmann::json> verifyJwt(const std::string& token, const std::string& secret)
{
    const auto parts = split(token, '.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = base64UrlDecode(parts[0]);
    const auto signature = base64UrlDecode(parts[2]);
    // The signature is computed over the encoded parts exactly as received, and it is checked
    // before any JSON is parsed.
    if (!header || !signature || !sameBytes(hmacSha256(secret, parts[0] + "." + parts[1]), *signature))
        return std::nullopt;
    // With exceptions switched off, bad JSON parses to a discarded value, for which is_object() is
    // false.
    const auto h = nlohmann::json::parse(*header, nullptr, false);
    if (!h.is_object() || h.value("alg", "") != "HS256")
        return std::nullopt;
    const auto payload = base64UrlDecode(parts[1]);
    if (!payload)
        return std::nullopt;
    auto json = nlohmann::json::parse(*payload, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

}  // namespace standin

// The stand-in backend's cryptography, on OpenSSL: random bytes, base64url, SHA-256, PBKDF2
// password hashes and HS256 JSON web tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace standin {

std::string randomBytes(std::size_t count);
// Random text of `length` characters drawn from `alphabet`.
std::string randomText(std::size_t length, const std::string& alphabet);
std::string newUuid();

std::string base64UrlEncode(const std::string& bytes);
std::optional<std::string> base64UrlDecode(const std::string& text);
std::string sha256Hex(const std::string& data);

// "pbkdf2_sha256$<iterations>$<salt, base64url>$<hash, base64url>".
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& password, const std::string& stored);

std::string signJwt(const nlohmann::json& payload, const std::string& secret);
// The payload of a token whose signature is good; expiry is the caller's business.
std::optional<nlohmann::json> verifyJwt(const std::string& token, const std::string& secret);

}  // namespace standin

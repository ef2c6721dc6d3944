// The UTF-8 repair of the upload: each ill-formed sequence becomes U+FFFD, every other byte passes
// unchanged; well-formed text (nearly all of it) is checked on SIMD and copied whole.
#pragma once

#include <QByteArray>

namespace velto {

// The bytes with each ill-formed UTF-8 sequence (each maximal ill-formed subpart) replaced by
// U+FFFD (EF BF BD).
QByteArray repairUtf8(const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);

}  // namespace velto

// A reply's body as a server may encode it, made plain on a worker. The first byte chooses the
// Content-Encoding and the JSON reading, the second the limit (in KiB, 0 for none) and the size
// of the pieces it arrives in; the rest is the body. A plain body never passes its limit, an
// identity body comes back as it was, the body inflated piece by piece as it arrives gives what
// the whole body gives, and the rest compressed as gzip by zlib inflates back to itself.

#include "FuzzSupport.h"

#include "net/BodyDecoding.h"
#include "support/Deflate.h"

#include <limits>

using namespace velto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const QByteArray encodings[] = {"gzip", "deflate", "x-gzip", "identity", "", "br"};
    const QByteArray encoding = encodings[(data[0] & 0x0f) % 6];
    const auto reading = http::JsonReading((data[0] >> 4) % 3);
    const qint64 limit = data[1] == 0 ? std::numeric_limits<qint64>::max() : qint64(data[1]) * 1024;
    const QByteArray body = fuzz::bytesOf(data + 2, size - 2);

    const http::DecodedBody decoded = http::decodeBody(body, encoding, limit, reading);
    if (decoded.error.isEmpty()) {
        VELTO_FUZZ_CHECK(decoded.body.size() <= limit);
        if (encoding == "identity" || encoding.isEmpty())
            VELTO_FUZZ_CHECK(decoded.body == body);
        if (reading == http::JsonReading::Strict && !decoded.body.isEmpty())
            VELTO_FUZZ_CHECK(decoded.json.isObject() || decoded.json.isArray());
    } else if (!decoded.error.startsWith(QLatin1String("the reply is not valid JSON"))) {
        // A body that could not be made plain is none at all (a plain one that is not JSON stays).
        VELTO_FUZZ_CHECK(decoded.body.isEmpty());
    }

    if (http::Inflater::reads(encoding)) {
        // As the transfer does it: the pieces as the network cuts them, the limit on what came out.
        const qsizetype piece = qsizetype(data[1] % 7) * 37 + 1;
        http::Inflater inflater(encoding);
        QByteArray plain;
        bool over = false;
        const auto keep = [&](QByteArrayView bytes) {
            if (plain.size() + bytes.size() > limit) {
                over = true;
                return false;
            }
            plain.append(bytes);
            return true;
        };
        QString error;
        for (qsizetype at = 0; at < body.size() && error.isEmpty() && !over; at += piece)
            error = inflater.feed(QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)), keep);
        if (error.isEmpty() && !over)
            error = inflater.finish(keep);
        const http::DecodedBody whole = http::decodeBody(body, encoding, limit, http::JsonReading::None);
        VELTO_FUZZ_CHECK(whole.error.isEmpty() == (error.isEmpty() && !over));
        if (whole.error.isEmpty())
            VELTO_FUZZ_CHECK(plain == whole.body);
    }

    const http::DecodedBody again = http::decodeBody(test::deflated(body, test::Wrapping::Gzip, 1), "gzip", std::numeric_limits<qint64>::max(), http::JsonReading::None);
    VELTO_FUZZ_CHECK(again.error.isEmpty());
    VELTO_FUZZ_CHECK(again.body == body);
    return 0;
}

#include "ReferenceUpload.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <zlib.h>

namespace velto::test {

namespace {

using Json = nlohmann::ordered_json;

Json parseList(const QByteArray& raw, bool strict)
{
    const QByteArray body = isValidUtf8(raw) ? raw : repairUtf8(raw);
    if (body.trimmed().isEmpty())
        return Json::array();
    // nlohmann ends its input at a NUL byte; JSON allows none anywhere.
    Json value = body.contains('\0') ? Json(Json::value_t::discarded) : Json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded()) {
        if (strict)
            throw std::runtime_error("a stream list is not valid JSON");
        return Json::array();
    }
    return value.is_array() ? value : Json::array();
}

std::string keyText(const Json& item)
{
    const auto it = item.find("category_id");
    if (it == item.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

Json grouped(Json list)
{
    std::vector<std::string> keys;
    std::vector<Json> groups;
    std::unordered_map<std::string, size_t> index;
    for (auto& item : list) {
        if (!item.is_object())
            throw std::runtime_error("an item is not an object");
        const std::string key = keyText(item);
        if (key.empty())
            continue;
        auto [it, added] = index.try_emplace(key, groups.size());
        if (added) {
            keys.push_back(key);
            groups.push_back(Json::array());
        }
        groups[it->second].push_back(std::move(item));
    }
    Json out = Json::object();
    for (size_t i = 0; i < keys.size(); ++i)
        out[keys[i]] = std::move(groups[i]);
    return out;
}

}  // namespace

std::string referenceDocument(const XtreamListBodies& lists)
{
    Json doc = Json::object();
    doc["vod_categories"] = parseList(lists.vodCategories, false);
    doc["vod_streams"] = grouped(parseList(lists.vodStreams, true));
    doc["series_categories"] = parseList(lists.seriesCategories, false);
    doc["series_list"] = grouped(parseList(lists.seriesList, true));
    doc["live_categories"] = parseList(lists.liveCategories, false);
    doc["live_streams"] = grouped(parseList(lists.liveStreams, true));
    doc["supports_hls"] = lists.supportsHls;
    return doc.dump();
}

QByteArray gzipSingle(std::string_view bytes)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(bytes.size()))) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype used = out.size() - qsizetype(zs.avail_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    out.truncate(used);
    return out;
}

QByteArray gunzip(const QByteArray& compressed)
{
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    zs.avail_in = uInt(compressed.size());
    QByteArray out;
    char buffer[1 << 16];
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            throw std::runtime_error("not a valid gzip member");
        }
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
    } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
    const bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!complete)
        throw std::runtime_error("the gzip member is truncated or followed by other bytes");
    return out;
}

}  // namespace velto::test

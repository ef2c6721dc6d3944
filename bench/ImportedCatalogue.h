// The catalogue a synchronisation of a stand-in provider leaves for a source, as the benchmarks
// seed it into the stand-in backend: the generator's six lists through the application's upload
// and the stand-in's import, each title with its provider time and each live channel with a logo
// of the image service. Needs velto_provider_catalogue before velto_standin_import in the link
// order ("Catalogue.h" is the generator's).
#pragma once

#include "Catalogue.h"
#include "SyncImport.h"
#include "features/sync/UploadPipeline.h"
#include "support/StandinImages.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace velto::bench {

using GeneratedCatalogue = velto::standin::Catalogue;

inline GeneratedCatalogue::Kind generatedKind(const std::string& type)
{
    using Kind = GeneratedCatalogue::Kind;
    return type == "movie" ? Kind::Movie : type == "series" ? Kind::Series : Kind::Live;
}

// When the provider says it added the title (series: last modified), as the backend writes times.
inline std::string addedAt(const GeneratedCatalogue& catalogue, const std::string& type, const std::string& key)
{
    const GeneratedCatalogue::Kind kind = generatedKind(type);
    const std::optional<int> index = catalogue.indexOf(kind, std::stoi(key));
    if (!index)
        return {};
    const auto item = catalogue.item(kind, *index);
    const std::string seconds = item.value(kind == GeneratedCatalogue::Kind::Series ? "last_modified" : "added", std::string());
    return QDateTime::fromSecsSinceEpoch(std::stoll(seconds), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The body of the stand-in's catalogue control call for that source; titles are
// "<idPrefix><type>-<key>" (ids are unique across the backend's sources). Throws
// std::runtime_error when the upload cannot be read back.
inline QJsonObject importedCatalogue(const GeneratedCatalogue& catalogue, const QString& sourceId,
                                     const ::standin::XtreamAccount& account, const velto::test::StandinImages& images,
                                     const std::string& idPrefix = {})
{
    using Kind = GeneratedCatalogue::Kind;
    const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
    XtreamListBodies bodies;
    bodies.vodCategories = bytes(velto::standin::canonicalJson(catalogue.categories(Kind::Movie)));
    bodies.vodStreams = bytes(catalogue.listJson(Kind::Movie));
    bodies.seriesCategories = bytes(velto::standin::canonicalJson(catalogue.categories(Kind::Series)));
    bodies.seriesList = bytes(catalogue.listJson(Kind::Series));
    bodies.liveCategories = bytes(velto::standin::canonicalJson(catalogue.categories(Kind::Live)));
    bodies.liveStreams = bytes(catalogue.listJson(Kind::Live));
    bodies.supportsHls = true;
    const std::optional<std::string> document = ::standin::gunzip(buildXtreamUpload(std::move(bodies)).toStdString());
    if (!document)
        throw std::runtime_error("the upload is not gzip");
    const ::standin::ImportBatch batch = ::standin::parseXtreamUpload(*document, account);

    nlohmann::json categories = nlohmann::json::array();
    std::map<std::pair<std::string, std::string>, std::size_t> categoryAt;
    for (const auto& category : batch.categories) {
        categoryAt[{category.type, category.providerId}] = categories.size();
        categories.push_back({{"id", idPrefix + "cat-" + category.type + "-" + category.providerId},
                              {"provider_id", category.providerId},
                              {"type", category.type},
                              {"name", category.name},
                              {"display_order", categories.size()},
                              {"items", nlohmann::json::array()}});
    }
    nlohmann::json uncategorised = nlohmann::json::array();
    for (const auto& item : batch.items) {
        nlohmann::json title = item.item;
        title["id"] = idPrefix + item.type + "-" + item.key;
        if (const std::string added = addedAt(catalogue, item.type, item.key); !added.empty())
            title["created_at"] = added;
        if (item.type == "live")
            title["logo_url"] = images.url(QStringLiteral("/9.x/thumbs/png?seed=live%1&size=128").arg(QString::fromStdString(item.key))).toStdString();
        const auto at = item.categoryProviderId ? categoryAt.find({item.type, *item.categoryProviderId}) : categoryAt.end();
        if (at != categoryAt.end()) {
            categories[at->second]["items"].push_back(std::move(title));
        } else {
            title["type"] = item.type;
            uncategorised.push_back(std::move(title));
        }
    }
    const nlohmann::json body{{"source_id", sourceId.toStdString()}, {"replace", true}, {"categories", categories}, {"items", uncategorised}};
    return QJsonDocument::fromJson(QByteArray::fromStdString(body.dump())).object();
}

}  // namespace velto::bench

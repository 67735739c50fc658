#include "SnippetFolder.h"

#include "SnippetStoring.h"
#include "TextRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo {

std::optional<QString> SnippetFolder::normalizedName(QStringView name)
{
    QString trimmed = text::trimmedWhitespaceAndNewlines(name);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

nlohmann::ordered_json SnippetFolder::toJson() const
{
    nlohmann::ordered_json json;
    json["id"] = coding::utf8(id);
    json["name"] = coding::utf8(name);
    json["sortOrder"] = sortOrder;
    json["updatedAt"] = updatedAt;
    return json;
}

Decoded<SnippetFolder> SnippetFolder::fromJson(const nlohmann::json& json, const coding::CodingPath& path)
{
    auto object = coding::requireObject(json, path);
    if (!object) return std::unexpected(object.error());
    auto id = coding::requireString(json, "id", path);
    if (!id) return std::unexpected(id.error());
    auto name = coding::requireString(json, "name", path);
    if (!name) return std::unexpected(name.error());
    auto sortOrder = coding::requireInt64(json, "sortOrder", path);
    if (!sortOrder) return std::unexpected(sortOrder.error());
    auto updatedAt = coding::requireKey(json, "updatedAt", path);
    if (!updatedAt) return std::unexpected(updatedAt.error());
    const nlohmann::json& time = **updatedAt;
    if (time.is_null())
        return std::unexpected(coding::valueNotFound(coding::appending(path, "updatedAt"), "number"));
    if (!time.is_number()) {
        return std::unexpected(coding::typeMismatch(coding::appending(path, "updatedAt"), "number", time));
    }
    return SnippetFolder{*id, *name, *sortOrder, time.get<double>()};
}

SnippetFolderNameResolver::SnippetFolderNameResolver(const std::vector<SnippetFolder>& existing)
{
    std::vector<const SnippetFolder*> sorted;
    sorted.reserve(existing.size());
    for (const SnippetFolder& folder : existing)
        sorted.push_back(&folder);
    std::ranges::stable_sort(sorted, {}, &SnippetFolder::sortOrder);
    for (const SnippetFolder* folder : sorted) {
        // Names as stored; the first folder of a shared name wins.
        if (!m_idsByName.contains(folder->name)) m_idsByName.insert(folder->name, folder->id);
    }
}

std::optional<QString> SnippetFolderNameResolver::folderID(const std::optional<QString>& named,
                                                           SnippetStoring& store)
{
    if (!named) return std::nullopt;
    const std::optional<QString> name = SnippetFolder::normalizedName(*named);
    if (!name) return std::nullopt;
    if (const auto found = m_idsByName.constFind(*name); found != m_idsByName.constEnd()) return *found;

    // A failed creation is not remembered, so the next snippet with this name tries again.
    const StoreResult<SnippetFolder> created = store.createSnippetFolder(*name);
    if (!created) return std::nullopt;
    m_idsByName.insert(*name, created->id);
    return created->id;
}

} // namespace tulvo

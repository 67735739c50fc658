#include "ClipPage.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace tulvo {

namespace {

Decoded<double> requireDouble(const nlohmann::json& object, std::string_view key,
                              const coding::CodingPath& path)
{
    auto value = coding::requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    const nlohmann::json& json = **value;
    const coding::CodingPath at = coding::appending(path, key);
    if (json.is_null()) return std::unexpected(coding::valueNotFound(at, "number"));
    if (!json.is_number()) return std::unexpected(coding::typeMismatch(at, "number", json));
    return json.get<double>();
}

} // namespace

nlohmann::ordered_json ClipPage::Cursor::toJson() const
{
    nlohmann::ordered_json json;
    json["lastUsedAt"] = lastUsedAt;
    json["id"] = id;
    json["rank"] = rank;
    return json;
}

Decoded<ClipPage::Cursor> ClipPage::Cursor::fromJson(const nlohmann::json& json,
                                                     const coding::CodingPath& path)
{
    auto object = coding::requireObject(json, path);
    if (!object) return std::unexpected(object.error());

    auto lastUsedAt = requireDouble(json, "lastUsedAt", path);
    if (!lastUsedAt) return std::unexpected(lastUsedAt.error());
    auto id = coding::requireInt64(json, "id", path);
    if (!id) return std::unexpected(id.error());

    int rank = 0;
    if (const auto found = json.find("rank"); found != json.end() && !found->is_null()) {
        const coding::CodingPath at = coding::appending(path, "rank");
        auto raw = coding::int64Value(*found, at);
        if (!raw) return std::unexpected(raw.error());
        if (*raw < std::numeric_limits<int>::min() || *raw > std::numeric_limits<int>::max()) {
            return std::unexpected(coding::dataCorrupted(at, "Number does not fit in Int."));
        }
        rank = static_cast<int>(*raw);
    }
    return Cursor{*lastUsedAt, *id, rank};
}

} // namespace tulvo

#include "portability/HistoryManifest.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace history_manifest_impl {

using json = nlohmann::json;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::unexpected<DecodingError> failure(DecodingError::Kind kind, const char* key, std::string description)
{
    return std::unexpected(DecodingError{kind, {key}, std::move(description)});
}

// Reads one field of an object. A required field must be there and not null; an optional one may
// be missing or null. Either way, a value that is there must have the right type.
class Fields {
public:
    explicit Fields(const json& object) : m_object(object) {}

    // Null when the key is missing or null.
    const json* find(const char* key) const
    {
        const auto found = m_object.find(key);
        if (found == m_object.end() || found->is_null()) return nullptr;
        return &*found;
    }

    Decoded<QString> requiredString(const char* key) const
    {
        const json* value = find(key);
        if (!value) return failure(DecodingError::Kind::keyNotFound, key, "required text missing");
        if (!value->is_string()) return failure(DecodingError::Kind::typeMismatch, key, "expected text");
        return fromUtf8(*value);
    }

    Decoded<std::optional<QString>> optionalString(const char* key) const
    {
        const json* value = find(key);
        if (!value) return std::optional<QString>();
        if (!value->is_string()) return failure(DecodingError::Kind::typeMismatch, key, "expected text");
        return std::optional<QString>(fromUtf8(*value));
    }

    // An integral number: an integer, or a floating-point number with no fraction that fits.
    Decoded<std::int64_t> requiredInteger(const char* key) const
    {
        const json* value = find(key);
        if (!value) return failure(DecodingError::Kind::keyNotFound, key, "required integer missing");
        if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
        if (value->is_number_unsigned()) {
            const auto number = value->get<std::uint64_t>();
            if (number <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(number);
        } else if (value->is_number_float()) {
            const double number = value->get<double>();
            // 2^63 itself does not fit.
            if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
                number < 9223372036854775808.0)
                return static_cast<std::int64_t>(number);
        }
        return failure(DecodingError::Kind::typeMismatch, key, "expected an integer");
    }

    Decoded<double> requiredNumber(const char* key) const
    {
        const json* value = find(key);
        if (!value) return failure(DecodingError::Kind::keyNotFound, key, "required number missing");
        if (!value->is_number()) return failure(DecodingError::Kind::typeMismatch, key, "expected a number");
        return value->get<double>();
    }

    Decoded<bool> requiredBool(const char* key) const
    {
        const json* value = find(key);
        if (!value) return failure(DecodingError::Kind::keyNotFound, key, "required flag missing");
        if (!value->is_boolean())
            return failure(DecodingError::Kind::typeMismatch, key, "expected true or false");
        return value->get<bool>();
    }

    Decoded<std::optional<bool>> optionalBool(const char* key) const
    {
        const json* value = find(key);
        if (!value) return std::optional<bool>();
        if (!value->is_boolean())
            return failure(DecodingError::Kind::typeMismatch, key, "expected true or false");
        return std::optional<bool>(value->get<bool>());
    }

    Decoded<std::optional<QByteArray>> optionalBase64(const char* key) const
    {
        auto text = optionalString(key);
        if (!text) return std::unexpected(text.error());
        if (!*text) return std::optional<QByteArray>();
        auto decoded =
            QByteArray::fromBase64Encoding((*text)->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1 would turn a non-Latin-1 character into '?', which the decoder refuses anyway.
        if (!decoded || (*text)->size() % 4 != 0)
            return failure(DecodingError::Kind::dataCorrupted, key, "invalid Base64");
        return std::optional<QByteArray>(std::move(*decoded));
    }

private:
    const json& m_object;
};

std::unexpected<DecodingError> notAnObject(const char* what)
{
    return std::unexpected(DecodingError{DecodingError::Kind::typeMismatch, {what}, "expected an object"});
}

// Assigns the field's value or returns its error from the enclosing function.
#define TULVO_FIELD(target, expression)                                                                      \
    do {                                                                                                     \
        auto m_field = (expression);                                                                         \
        if (!m_field) return std::unexpected(m_field.error());                                               \
        target = std::move(*m_field);                                                                        \
    } while (false)

} // namespace history_manifest_impl
} // namespace

nlohmann::json HistoryManifest::toJson(const Source& source)
{
    using namespace history_manifest_impl;
    json object = json::object();
    if (source.bundleID) object["bundleID"] = utf8(*source.bundleID);
    if (source.name) object["name"] = utf8(*source.name);
    return object;
}

nlohmann::json HistoryManifest::toJson(const Rep& rep)
{
    using namespace history_manifest_impl;
    json object = json::object();
    object["uti"] = utf8(rep.uti);
    if (rep.inlineData) object["inline"] = rep.inlineData->toBase64().toStdString();
    if (rep.ref) object["ref"] = utf8(*rep.ref);
    return object;
}

nlohmann::json HistoryManifest::toJson(const Item& item)
{
    using namespace history_manifest_impl;
    json object = json::object();
    object["kind"] = utf8(item.kind);
    object["subkind"] = utf8(item.subkind);
    object["preview"] = utf8(item.preview);
    if (item.customTitle) object["customTitle"] = utf8(*item.customTitle);
    if (item.plainText) object["plainText"] = utf8(*item.plainText);
    if (item.source) object["source"] = toJson(*item.source);
    object["contentHash"] = utf8(item.contentHash);
    object["byteSize"] = item.byteSize;
    object["createdAt"] = item.createdAt;
    object["lastUsedAt"] = item.lastUsedAt;
    object["isSnippet"] = item.isSnippet;
    if (item.abbreviation) object["abbreviation"] = utf8(*item.abbreviation);
    if (item.expansionEnabled) object["expansionEnabled"] = *item.expansionEnabled;
    if (item.snippetFolder) object["snippetFolder"] = utf8(*item.snippetFolder);
    if (item.thumb) object["thumb"] = utf8(*item.thumb);
    json reps = json::array();
    for (const Rep& rep : item.representations)
        reps.push_back(toJson(rep));
    object["representations"] = std::move(reps);
    return object;
}

nlohmann::json HistoryManifest::toJson() const
{
    using namespace history_manifest_impl;
    json m_items = json::array();
    for (const Item& item : items)
        m_items.push_back(toJson(item));
    return json{{"version", version}, {"exportedAt", exportedAt}, {"items", std::move(m_items)}};
}

Decoded<HistoryManifest::Source> HistoryManifest::sourceFromJson(const nlohmann::json& json)
{
    using namespace history_manifest_impl;
    if (!json.is_object()) return notAnObject("source");
    const Fields fields(json);
    Source source;
    TULVO_FIELD(source.bundleID, fields.optionalString("bundleID"));
    TULVO_FIELD(source.name, fields.optionalString("name"));
    return source;
}

Decoded<HistoryManifest::Rep> HistoryManifest::repFromJson(const nlohmann::json& json)
{
    using namespace history_manifest_impl;
    if (!json.is_object()) return notAnObject("representations");
    const Fields fields(json);
    Rep rep;
    TULVO_FIELD(rep.uti, fields.requiredString("uti"));
    TULVO_FIELD(rep.inlineData, fields.optionalBase64("inline"));
    TULVO_FIELD(rep.ref, fields.optionalString("ref"));
    return rep;
}

Decoded<HistoryManifest::Item> HistoryManifest::itemFromJson(const nlohmann::json& json)
{
    using namespace history_manifest_impl;
    if (!json.is_object()) return notAnObject("items");
    const Fields fields(json);
    Item item;
    TULVO_FIELD(item.kind, fields.requiredString("kind"));
    TULVO_FIELD(item.subkind, fields.requiredString("subkind"));
    TULVO_FIELD(item.preview, fields.requiredString("preview"));
    TULVO_FIELD(item.customTitle, fields.optionalString("customTitle"));
    TULVO_FIELD(item.plainText, fields.optionalString("plainText"));
    if (const auto* source = fields.find("source")) TULVO_FIELD(item.source, sourceFromJson(*source));
    TULVO_FIELD(item.contentHash, fields.requiredString("contentHash"));
    TULVO_FIELD(item.byteSize, fields.requiredInteger("byteSize"));
    TULVO_FIELD(item.createdAt, fields.requiredNumber("createdAt"));
    TULVO_FIELD(item.lastUsedAt, fields.requiredNumber("lastUsedAt"));
    TULVO_FIELD(item.isSnippet, fields.requiredBool("isSnippet"));
    TULVO_FIELD(item.abbreviation, fields.optionalString("abbreviation"));
    TULVO_FIELD(item.expansionEnabled, fields.optionalBool("expansionEnabled"));
    TULVO_FIELD(item.snippetFolder, fields.optionalString("snippetFolder"));
    TULVO_FIELD(item.thumb, fields.optionalString("thumb"));
    const auto* reps = fields.find("representations");
    if (!reps) return failure(DecodingError::Kind::keyNotFound, "representations", "required list missing");
    if (!reps->is_array())
        return failure(DecodingError::Kind::typeMismatch, "representations", "expected a list");
    item.representations.reserve(reps->size());
    for (const auto& rep : *reps) {
        auto decoded = repFromJson(rep);
        if (!decoded) return std::unexpected(decoded.error());
        item.representations.push_back(std::move(*decoded));
    }
    return item;
}

Decoded<HistoryManifest> HistoryManifest::fromJson(const nlohmann::json& json)
{
    using namespace history_manifest_impl;
    if (!json.is_object()) return notAnObject("manifest");
    const Fields fields(json);
    HistoryManifest manifest;
    TULVO_FIELD(manifest.version, fields.requiredInteger("version"));
    TULVO_FIELD(manifest.exportedAt, fields.requiredNumber("exportedAt"));
    const auto* items = fields.find("items");
    if (!items) return failure(DecodingError::Kind::keyNotFound, "items", "required list missing");
    if (!items->is_array()) return failure(DecodingError::Kind::typeMismatch, "items", "expected a list");
    manifest.items.reserve(items->size());
    for (const auto& item : *items) {
        auto decoded = itemFromJson(item);
        if (!decoded) return std::unexpected(decoded.error());
        manifest.items.push_back(std::move(*decoded));
    }
    return manifest;
}

std::string HistoryManifest::serialize(const nlohmann::json& json)
{
    // No indentation; invalid UTF-8 (which QString never produces) would throw rather than be written.
    return json.dump();
}

Decoded<HistoryManifest> HistoryManifest::decode(const QByteArray& bytes)
{
    using namespace history_manifest_impl;
    json parsed = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::unexpected(DecodingError{DecodingError::Kind::dataCorrupted, {}, "not valid JSON"});
    return fromJson(parsed);
}

} // namespace tulvo

#undef TULVO_FIELD

#include "KeyedCaseCoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <utility>

namespace tulvo::coding {

CodingPath appending(const CodingPath& path, std::string_view key)
{
    CodingPath result = path;
    result.emplace_back(key);
    return result;
}

CodingPath appending(const CodingPath& path, std::size_t index)
{
    CodingPath result = path;
    result.push_back("Index " + std::to_string(index));
    return result;
}

DecodingError typeMismatch(const CodingPath& path, std::string_view expected, const nlohmann::json& found)
{
    return DecodingError{DecodingError::Kind::typeMismatch, path,
                         "Expected to decode " + std::string(expected) + " but found " +
                             std::string(found.type_name()) + " instead."};
}

DecodingError valueNotFound(const CodingPath& path, std::string_view expected)
{
    return DecodingError{DecodingError::Kind::valueNotFound, path,
                         "Expected " + std::string(expected) + " value but found null instead."};
}

DecodingError keyNotFound(const CodingPath& path, std::string_view key)
{
    return DecodingError{DecodingError::Kind::keyNotFound, path,
                         "No value associated with key \"" + std::string(key) + "\"."};
}

DecodingError dataCorrupted(const CodingPath& path, std::string description)
{
    return DecodingError{DecodingError::Kind::dataCorrupted, path, std::move(description)};
}

Decoded<const nlohmann::json*> requireObject(const nlohmann::json& value, const CodingPath& path)
{
    if (value.is_object()) return &value;
    if (value.is_null()) return std::unexpected(valueNotFound(path, "object"));
    return std::unexpected(typeMismatch(path, "object", value));
}

Decoded<KeyedCase> decodeKeyedCase(const nlohmann::json& value, std::span<const std::string_view> caseNames,
                                   const CodingPath& path)
{
    auto object = requireObject(value, path);
    if (!object) return std::unexpected(object.error());

    // Keys that are no case name are ignored; exactly one case name must remain.
    const nlohmann::json* payload = nullptr;
    std::string name;
    int found = 0;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (std::ranges::find(caseNames, std::string_view(it.key())) == caseNames.end()) continue;
        ++found;
        name = it.key();
        payload = &it.value();
    }
    if (found != 1) {
        return std::unexpected(
            DecodingError{DecodingError::Kind::typeMismatch, path, std::string(kInvalidNumberOfKeys)});
    }

    CodingPath payloadPath = appending(path, name);
    auto payloadObject = requireObject(*payload, payloadPath);
    if (!payloadObject) return std::unexpected(payloadObject.error());
    return KeyedCase{std::move(name), payload, std::move(payloadPath)};
}

Decoded<const nlohmann::json*> requireKey(const nlohmann::json& object, std::string_view key,
                                          const CodingPath& path)
{
    auto it = object.find(key);
    if (it == object.end()) return std::unexpected(keyNotFound(path, key));
    return &*it;
}

Decoded<QString> stringValue(const nlohmann::json& value, const CodingPath& path)
{
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_null()) return std::unexpected(valueNotFound(path, "string"));
    return std::unexpected(typeMismatch(path, "string", value));
}

Decoded<std::int64_t> int64Value(const nlohmann::json& value, const CodingPath& path)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(n);
    } else if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    } else if (value.is_null()) {
        return std::unexpected(valueNotFound(path, "integer"));
    } else if (!value.is_number()) {
        return std::unexpected(typeMismatch(path, "integer", value));
    }
    // A fraction, an exponent form or a value beyond the 64-bit range.
    return std::unexpected(
        dataCorrupted(path, "Parsed JSON number <" + value.dump() + "> does not fit in Int64."));
}

Decoded<QString> requireString(const nlohmann::json& object, std::string_view key, const CodingPath& path)
{
    auto value = requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    return stringValue(**value, appending(path, key));
}

Decoded<bool> requireBool(const nlohmann::json& object, std::string_view key, const CodingPath& path)
{
    auto value = requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    const nlohmann::json& v = **value;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_null()) return std::unexpected(valueNotFound(appending(path, key), "boolean"));
    return std::unexpected(typeMismatch(appending(path, key), "boolean", v));
}

Decoded<std::int64_t> requireInt64(const nlohmann::json& object, std::string_view key, const CodingPath& path)
{
    auto value = requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    return int64Value(**value, appending(path, key));
}

Decoded<double> doubleValue(const nlohmann::json& value, const CodingPath& path)
{
    if (value.is_number()) return value.get<double>();
    if (value.is_null()) return std::unexpected(valueNotFound(path, "double"));
    return std::unexpected(typeMismatch(path, "double", value));
}

Decoded<double> requireDouble(const nlohmann::json& object, std::string_view key, const CodingPath& path)
{
    auto value = requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    return doubleValue(**value, appending(path, key));
}

Decoded<const nlohmann::json*> requireArray(const nlohmann::json& object, std::string_view key,
                                            const CodingPath& path)
{
    auto value = requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    const nlohmann::json& v = **value;
    if (v.is_array()) return &v;
    if (v.is_null()) return std::unexpected(valueNotFound(appending(path, key), "array"));
    return std::unexpected(typeMismatch(appending(path, key), "array", v));
}

Decoded<std::optional<QString>> optionalString(const nlohmann::json& object, std::string_view key,
                                               const CodingPath& path)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<QString>{};
    auto s = stringValue(*it, appending(path, key));
    if (!s) return std::unexpected(s.error());
    return std::optional<QString>{std::move(*s)};
}

Decoded<std::optional<bool>> optionalBool(const nlohmann::json& object, std::string_view key,
                                          const CodingPath& path)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<bool>{};
    if (it->is_boolean()) return std::optional<bool>{it->get<bool>()};
    return std::unexpected(typeMismatch(appending(path, key), "boolean", *it));
}

} // namespace tulvo::coding

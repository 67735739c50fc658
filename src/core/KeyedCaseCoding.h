#pragma once

// Decoding helpers shared by the stored JSON forms of the clip model.
//
// An enumeration with payloads (or without raw values) is stored as an object with exactly one key,
// the case name, holding an object of the payload. Keys that are no case name are ignored, so a
// later version may add keys beside the case.
//
// The field helpers read one key of an object: a missing key is key-not-found, null is
// value-not-found, a value of another type is type-mismatch. Integers must be whole numbers that fit
// a signed 64-bit integer; any other number is data-corrupted.

#include "DecodingError.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tulvo::coding {

using CodingPath = std::vector<std::string>;

inline constexpr std::string_view kInvalidNumberOfKeys = "Invalid number of keys found, expected one.";

// The path with one more key appended.
CodingPath appending(const CodingPath& path, std::string_view key);
CodingPath appending(const CodingPath& path, std::size_t index);

DecodingError typeMismatch(const CodingPath& path, std::string_view expected, const nlohmann::json& found);
DecodingError valueNotFound(const CodingPath& path, std::string_view expected);
DecodingError keyNotFound(const CodingPath& path, std::string_view key);
DecodingError dataCorrupted(const CodingPath& path, std::string description);

// The value must be an object (null is value-not-found, anything else type-mismatch).
Decoded<const nlohmann::json*> requireObject(const nlohmann::json& value, const CodingPath& path);

struct KeyedCase {
    std::string name;            // the one case name present
    const nlohmann::json* value; // its payload object, pointing into the decoded value
    CodingPath path;             // coding path of the payload object
};

// Finds the single case name of `value` among `caseNames` and checks that its payload is an object.
Decoded<KeyedCase> decodeKeyedCase(const nlohmann::json& value, std::span<const std::string_view> caseNames,
                                   const CodingPath& path);

// The value under `key` of an object. `object` must already be known to be an object.
Decoded<const nlohmann::json*> requireKey(const nlohmann::json& object, std::string_view key,
                                          const CodingPath& path);

Decoded<QString> requireString(const nlohmann::json& object, std::string_view key, const CodingPath& path);
Decoded<bool> requireBool(const nlohmann::json& object, std::string_view key, const CodingPath& path);
Decoded<std::int64_t> requireInt64(const nlohmann::json& object, std::string_view key,
                                   const CodingPath& path);
Decoded<double> requireDouble(const nlohmann::json& object, std::string_view key, const CodingPath& path);
Decoded<const nlohmann::json*> requireArray(const nlohmann::json& object, std::string_view key,
                                            const CodingPath& path);

// An optional field: a missing key or null gives no value; a value of another type still fails.
Decoded<std::optional<QString>> optionalString(const nlohmann::json& object, std::string_view key,
                                               const CodingPath& path);
Decoded<std::optional<bool>> optionalBool(const nlohmann::json& object, std::string_view key,
                                          const CodingPath& path);

// A value (not a key) decoded as a string or a signed 64-bit integer.
Decoded<QString> stringValue(const nlohmann::json& value, const CodingPath& path);
Decoded<std::int64_t> int64Value(const nlohmann::json& value, const CodingPath& path);
// Any JSON number, as a 64-bit float.
Decoded<double> doubleValue(const nlohmann::json& value, const CodingPath& path);

// Text of a JSON string as stored (UTF-8).
inline std::string utf8(const QString& s)
{
    return s.toStdString();
}

} // namespace tulvo::coding

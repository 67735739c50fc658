#pragma once

// Ids of annotation records in JSON: the 36-character form (groups of 8, 4, 4, 4 and 12 hexadecimal
// digits) written in upper case; either case is read.

#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"

#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace tulvo::annotation {

std::string uuidText(const QUuid& id);
// The id under `key` of an object: a missing key is key-not-found, a text that is no id is
// data-corrupted.
Decoded<QUuid> requireUUID(const nlohmann::json& object, std::string_view key,
                           const coding::CodingPath& path);

} // namespace tulvo::annotation

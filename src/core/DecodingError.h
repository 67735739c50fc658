#pragma once

// Failure of decoding a stored JSON form. The descriptions are part of the stored-format contract
// (for example "Invalid number of keys found, expected one.").

#include <expected>
#include <string>
#include <vector>

namespace tulvo {

struct DecodingError {
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };
    Kind kind = Kind::dataCorrupted;
    std::vector<std::string> codingPath;
    std::string debugDescription;

    bool operator==(const DecodingError&) const = default;
};

template <typename T> using Decoded = std::expected<T, DecodingError>;

} // namespace tulvo

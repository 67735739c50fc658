#pragma once

// Combining of hash values for the value records of the clip model.

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <optional>

namespace tulvo::hashing {

inline std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t mix(std::size_t seed, const QString& value)
{
    return mix(seed, qHash(value, 0));
}

// Presence is mixed in, so an absent text and an empty one hash apart.
inline std::size_t mix(std::size_t seed, const std::optional<QString>& value)
{
    seed = mix(seed, std::size_t{value.has_value()});
    return value ? mix(seed, *value) : seed;
}

} // namespace tulvo::hashing

#pragma once

// Hashing of the floating-point fields of annotation values, agreeing with their equality.

#include <cstddef>
#include <functional>

namespace tulvo::annotation {

// A negative zero hashes like zero, since the two compare equal.
inline std::size_t hashNumber(double value)
{
    return std::hash<double>{}(value == 0 ? 0.0 : value);
}

} // namespace tulvo::annotation

#pragma once

// The case of an enumeration that has a given raw name, for the enumerations of the settings that
// list their cases in a kAll... array and name each with rawName().

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace tulvo::raw_names {

// The case of `cases` whose raw name is `raw` (case-sensitive); nothing when none has it.
template <typename E, std::size_t N>
std::optional<E> caseNamed(const std::array<E, N>& cases, QStringView raw)
{
    for (E value : cases)
        if (rawName(value) == raw) return value;
    return std::nullopt;
}

} // namespace tulvo::raw_names

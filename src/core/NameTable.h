#pragma once

// Enumerations kept or shown by name. Each such enumeration has one table that lists its cases with
// their raw names, in the order the cases are offered, and makes it known through a function found
// by argument-dependent lookup, declared next to the enumeration:
//
//     enum class Corner { topLeft, topRight };
//     inline constexpr auto kCornerNames =
//         makeNameTable<Corner>({{Corner::topLeft, u"topLeft"}, {Corner::topRight, u"topRight"}});
//     constexpr const auto& nameTable(std::type_identity<Corner>) { return kCornerNames; }
//
// Then rawName(Corner::topLeft) is "topLeft", fromRaw<Corner>(u"topRight") is Corner::topRight and
// allCases<Corner>() lists every case. Names match exactly (letter case counts); a name of no case
// gives nothing, and a value the table does not list (only a cast makes one) has the empty name.

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace tulvo {

template <typename E> struct NamedCase {
    E value;
    QStringView name;
};

template <typename E, std::size_t N> struct NameTable {
    std::array<NamedCase<E>, N> cases;

    // Empty for a value the table does not list.
    constexpr QStringView nameOf(E value) const
    {
        for (const NamedCase<E>& entry : cases)
            if (entry.value == value) return entry.name;
        return {};
    }

    std::optional<E> valueOf(QStringView raw) const
    {
        for (const NamedCase<E>& entry : cases)
            if (entry.name == raw) return entry.value;
        return std::nullopt;
    }
};

template <typename E, std::size_t N> constexpr NameTable<E, N> makeNameTable(const NamedCase<E> (&cases)[N])
{
    NameTable<E, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table.cases[i] = cases[i];
    return table;
}

// An enumeration (or a type used like one) whose name table can be found.
template <typename E>
concept Named = requires
{
    nameTable(std::type_identity<E>{});
};

template <Named E> QString rawName(E value)
{
    return nameTable(std::type_identity<E>{}).nameOf(value).toString();
}

template <Named E> std::optional<E> fromRaw(QStringView raw)
{
    if (const auto value = nameTable(std::type_identity<E>{}).valueOf(raw)) return E(*value);
    return std::nullopt;
}

// Every case, in the order of the table.
template <Named E> constexpr auto allCases()
{
    constexpr const auto& table = nameTable(std::type_identity<E>{});
    std::array<E, table.cases.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = E(table.cases[i].value);
    return cases;
}

} // namespace tulvo

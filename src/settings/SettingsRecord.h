#pragma once

// A settings record: the plain value of one area's settings group (its fields, their defaults and how
// each is kept in the user defaults). The area that owns the group declares the record beside the code
// that follows it; the settings store loads and saves it, the settings service keeps it current.
//
// A record type R is a regular value (copying copies every field, two records are equal when every
// field is) with
//     static std::span<const StoredField<R>> storedFields();
// the rows that keep its fields, in the record's order, made with the kinds of StoredFieldKinds.h in the
// area's own source. Its defaults are `R::defaults()` when it declares one, else a value-made record.

#include "settings/UserDefaults.h"

#include <QStringList>

#include <concepts>
#include <functional>
#include <span>

namespace tulvo {

// How a field's value is kept.
// `data`: bytes an area encodes and decodes itself (kept in their stored form).
// `keyed`: one key per entry of a map, named after the entry (the key list is then empty).
enum class StoredFieldType { flag, integer, real, text, choice, optionalReal, optionalText, list, hotkey, data, keyed };

// One field of a record as it is kept in the user defaults.
template <typename R> struct StoredField {
    // The field's name, for logs and test reports.
    const char* name;
    StoredFieldType type;
    // Every key the field is stored under; none for a keyed field, whose keys name its entries.
    QStringList keys;
    // Adds the field's registered defaults, if it has any.
    std::function<void(UserDefaults::Dictionary&)> registerDefaults;
    std::function<void(UserDefaults&, R&)> load;
    std::function<void(UserDefaults&, const R&)> save;
    // Whether two records agree on the field.
    std::function<bool(const R&, const R&)> equal;
    // Sets the field to its default.
    std::function<void(R&)> assignDefault;
    // Brings the field to the value a save and a later load give it (the range of a height, a prefix
    // that is never empty, a value that is fixed).
    std::function<void(R&)> clamp;
};

template <typename R>
concept SettingsRecord = std::regular<R> && requires {
    { R::storedFields() } -> std::convertible_to<std::span<const StoredField<R>>>;
};

// The record of defaults of `R`.
template <typename R> const R& recordDefaults()
{
    static const R defaults = [] {
        if constexpr (requires { R::defaults(); })
            return R(R::defaults());
        else
            return R{};
    }();
    return defaults;
}

} // namespace tulvo

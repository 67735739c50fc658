#pragma once

// Keeps the areas' settings records (SettingsRecord.h) in the user defaults: each field under its
// keys, as its row says. Loading never fails: missing, malformed or unrecognised values are replaced
// by fixed fallbacks. Saving writes a whole record at once.
//
// Lists are read element by element: an element this version cannot read is skipped, and the next
// save writes it back after the others, so nothing stored by another version is lost. A list value
// that cannot be read at all is copied to "<key>.unreadable" before the key is written over.
//
// A store holds nothing but the user defaults it works on, so any number of stores over the same
// defaults agree. Main thread.

#include "settings/SettingsRecord.h"
#include "settings/UserDefaults.h"

namespace tulvo {

class SettingsStore {
public:
    using Type = StoredFieldType;

    // Works on `defaults`, which must outlive the store.
    explicit SettingsStore(UserDefaults& defaults) : m_defaults(defaults) {}

    // An area's record, read field by field; the first load registers the record's defaults with the
    // user defaults.
    template <SettingsRecord R> R load()
    {
        UserDefaults::Dictionary registered;
        for (const StoredField<R>& field : R::storedFields())
            field.registerDefaults(registered);
        if (!registered.empty()) m_defaults.registerDefaults(registered);
        R record{};
        for (const StoredField<R>& field : R::storedFields())
            field.load(m_defaults, record);
        return record;
    }
    // Writes every field of an area's record in one write of the user defaults.
    template <SettingsRecord R> void save(const R& record)
    {
        const UserDefaults::Batch batch(m_defaults);
        for (const StoredField<R>& field : R::storedFields())
            field.save(m_defaults, record);
    }

    // The user defaults the records are kept in.
    UserDefaults& userDefaults() const { return m_defaults; }

    // Set once the newer built-in categories "link" and "color" have been added to a stored list of
    // category tabs (StoredFieldKinds.h).
    static constexpr auto kCategoriesSeededKey = "categoriesSeededLinkColor";
    // Appended to a list's key to keep aside a stored value that could not be read.
    static constexpr auto kUnreadableSuffix = ".unreadable";

private:
    UserDefaults& m_defaults;
};

} // namespace tulvo

#pragma once

// Keeps the settings record in the user defaults: one key per field, three per global shortcut
// (enabled, key code, modifiers), JSON arrays under "blockedApps" and "filterCategories", and the
// marker "categoriesSeededLinkColor". Loading never fails: missing, malformed or unrecognised values
// are replaced by fixed fallbacks. Saving writes the whole record at once.
//
// The two lists are read element by element: an element this version cannot read is skipped, and
// the next save writes it back after the others, so nothing stored by another version is lost. A list
// value that cannot be read at all is copied to "<key>.unreadable" before the key is written over.
//
// Every field is described once, in the table of fields() (its descriptor of SettingFields.h with
// its group, its keys and type, how it is read and written, whether its default is registered and how it is
// kept within range); registration, load, save, the comparison of records by field and the settings service's
// groups all come from that table.
//
// A store holds nothing but the user defaults it works on, so any number of stores over the same
// defaults agree. Main thread.

#include "core/FilterCategory.h"
#include "settings/AppSettings.h"
#include "settings/SettingFields.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsGroup.h"
#include "settings/UserDefaults.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tulvo {

class SettingsStore {
public:
    using Type = StoredFieldType;

    // One field of the record as it is kept in the user defaults, with its descriptor (a constant of
    // SettingFields.h) and the group that alone writes it.
    struct Field : StoredField<AppSettings> {
        const SettingDescriptor* setting;
        SettingsGroup group;
    };
    // Every field of the record, in the record's order.
    static const std::vector<Field>& fields();
    // The row of the field `setting` describes.
    static const Field& field(const SettingDescriptor& setting);

    // Registers the defaults of the record (43 keys) with `defaults`, which must outlive the store.
    explicit SettingsStore(UserDefaults& defaults);

    // A complete record. Writes only when the categories are seeded (once per user defaults).
    AppSettings load();
    // Writes every field of the record in one write of the user defaults.
    void save(const AppSettings& settings);

    // An area's record (see SettingsRecord.h), read field by field; the first load registers the
    // record's defaults with the user defaults.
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

    // The user defaults the record is kept in.
    UserDefaults& userDefaults() const { return m_defaults; }

    // The category tabs to use: the stored list repaired against the built-ins (the built-in
    // defaults when none can be read). The first time, the newer built-ins "link" and "color" are
    // added and the list is stored with the marker "categoriesSeededLinkColor".
    std::vector<FilterCategory> loadCategories();

    // The registration domain: the value of every registered key.
    static const UserDefaults::Dictionary& registeredDefaults();

    static constexpr auto kBlockedAppsKey = "blockedApps";
    static constexpr auto kFilterCategoriesKey = "filterCategories";
    static constexpr auto kCategoriesSeededKey = "categoriesSeededLinkColor";
    // Appended to a list's key to keep aside a stored value that could not be read.
    static constexpr auto kUnreadableSuffix = ".unreadable";

private:
    UserDefaults& m_defaults;
};

} // namespace tulvo

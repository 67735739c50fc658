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
#include "settings/SettingsGroup.h"
#include "settings/UserDefaults.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tulvo {

class SettingsStore {
public:
    // One field of the record as it is kept in the user defaults.
    // How a field's value is kept.
    // `data`: bytes an area encodes and decodes itself (kept in their stored form).
    // `keyed`: one key per entry of a map, named after the entry (the key list is then empty).
    enum class Type {
        flag,
        integer,
        real,
        text,
        choice,
        optionalReal,
        optionalText,
        list,
        hotkey,
        data,
        keyed
    };

    struct Field {
        // The descriptor of the field (a constant of SettingFields.h).
        const SettingDescriptor* setting;
        // The field's name in AppSettings.
        const char* name;
        // The area that follows the field and alone writes it.
        SettingsGroup group;
        Type type;
        // Every key the field is stored under; none for a keyed field, whose keys name its entries.
        QStringList keys;
        // Adds the field's registered defaults, if it has any.
        std::function<void(UserDefaults::Dictionary&)> registerDefaults;
        std::function<void(UserDefaults&, AppSettings&)> load;
        std::function<void(UserDefaults&, const AppSettings&)> save;
        // Whether two records agree on the field.
        std::function<bool(const AppSettings&, const AppSettings&)> equal;
        // Sets the field to its default.
        std::function<void(AppSettings&)> assignDefault;
        // Brings the field to the value a save and a later load give it (the range of a height, a
        // prefix that is never empty, a value that is fixed).
        std::function<void(AppSettings&)> clamp;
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

#include "settings/SettingsStore.h"

#include "settings/StoredFieldKinds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tulvo::settings_store_detail {

using namespace stored_field;
using Field = SettingsStore::Field;

// The rows of the record's table carry their descriptor and group and the member's name.
Field described(const SettingDescriptor& setting, StoredField<AppSettings> row)
{
    row.name = setting.name;
    return Field{std::move(row), &setting, setting.group};
}

template <typename Codec, bool isRegistered = false, typename T>
Field field(const Setting<T>& setting, const char* key, Rules<AppSettings, T> rules = {})
{
    return described(setting, stored_field::field<Codec, isRegistered>(setting.member, key, rules));
}

template <typename Codec, typename T> Field kept(const Setting<T>& setting, const char* key)
{
    return described(setting, stored_field::kept<Codec>(setting.member, key));
}

Field keyedFlags(const Setting<std::map<QString, bool>>& setting, const char* prefixKey)
{
    return described(setting, stored_field::keyedFlags(setting.member, prefixKey));
}


// The rules of single fields.

// The field's default whatever is stored or set.
template <typename T> T theDefault(T, const T& fallback)
{
    return fallback;
}

// A stored height that is not above zero (or not a number) gives the default; others are clamped.
double barHeightOnLoad(double read, const double& fallback)
{
    return read > 0 ? AppSettings::clampedBarHeight(read) : fallback; // NaN is not > 0
}

double barHeightOnSave(double value, const double&)
{
    return AppSettings::clampedBarHeight(value);
}

// The origin is a pair: half of one keeps the last whole origin.
bool hasWholeWindowOrigin(const AppSettings& settings)
{
    return settings.windowOriginX && settings.windowOriginY;
}

std::vector<Field> makeFields()
{
    return {
        field<Choice, registered>(setting::panelDisplayMode, "panelDisplayMode"),
        field<Real, registered>(setting::barHeight, "barHeight",
                                {.onLoad = barHeightOnLoad, .onSave = barHeightOnSave}),
        field<Choice, registered>(setting::openWindowPosition, "openWindowPosition"),
        field<OptionalReal>(setting::windowOriginX, "windowOriginX", {.writes = hasWholeWindowOrigin}),
        field<OptionalReal>(setting::windowOriginY, "windowOriginY", {.writes = hasWholeWindowOrigin}),
        field<Flag, registered>(setting::returnToTopAfterPaste, "returnToTopAfterPaste"),
        field<Real, registered>(setting::windowWidth, "windowWidth"),
        field<Real, registered>(setting::windowHeight, "windowHeight"),
        field<Real, registered>(setting::listWidth, "listWidth"),
        field<Categories>(setting::categories, SettingsStore::kFilterCategoriesKey),
        field<Flag, registered>(setting::previewVisible, "previewVisible"),
        field<Flag, registered>(setting::resetSearchOnPanelHide, "resetSearchOnPanelHide"),
    };
}

} // namespace tulvo::settings_store_detail

namespace tulvo {

const std::vector<SettingsStore::Field>& SettingsStore::fields()
{
    static const std::vector<Field> table = settings_store_detail::makeFields();
    return table;
}

const SettingsStore::Field& SettingsStore::field(const SettingDescriptor& setting)
{
    const auto found = std::ranges::find(fields(), &setting, &Field::setting);
    // Every descriptor has its row: a check of the tests holds the two tables together.
    Q_ASSERT(found != fields().end());
    return *found;
}

SettingsStore::SettingsStore(UserDefaults& defaults) : m_defaults(defaults)
{
    m_defaults.registerDefaults(registeredDefaults());
}

const UserDefaults::Dictionary& SettingsStore::registeredDefaults()
{
    static const UserDefaults::Dictionary values = [] {
        UserDefaults::Dictionary registered;
        for (const Field& field : fields())
            field.registerDefaults(registered);
        return registered;
    }();
    return values;
}

std::vector<FilterCategory> SettingsStore::loadCategories()
{
    return stored_field::loadCategories(m_defaults);
}

AppSettings SettingsStore::load()
{
    AppSettings settings;
    for (const Field& field : fields())
        field.load(m_defaults, settings);
    return settings;
}

void SettingsStore::save(const AppSettings& settings)
{
    const UserDefaults::Batch batch(m_defaults);
    for (const Field& field : fields())
        field.save(m_defaults, settings);
}

} // namespace tulvo

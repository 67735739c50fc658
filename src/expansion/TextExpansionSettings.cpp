#include "expansion/TextExpansionSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

namespace {

// The expansion prefix is never empty.
QString nonEmptyOrDefault(QString value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

// The field's default whatever is stored or set.
std::int64_t theDefault(std::int64_t, const std::int64_t& fallback)
{
    return fallback;
}

} // namespace

std::span<const StoredField<TextExpansionSettings>> TextExpansionSettings::storedFields()
{
    using namespace stored_field;
    using S = TextExpansionSettings;
    static const std::vector<StoredField<TextExpansionSettings>> fields{
        field<Flag, registered>(&S::enabled, "textSnippetExpansionEnabled"),
        field<Text, registered>(&S::prefix, "textExpansionPrefix",
                                {.onLoad = nonEmptyOrDefault, .onSave = nonEmptyOrDefault}),
        field<Flag, registered>(&S::caseSensitive, "textExpansionCaseSensitive"),
        // Fixed: a load ignores the stored value and a save writes the default.
        field<Integer, registered>(&S::directTextLimit, "textExpansionDirectTextLimit",
                                   {.onLoad = theDefault, .onSave = theDefault}),
    };
    return fields;
}

} // namespace tulvo

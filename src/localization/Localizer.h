#pragma once

// What a part that shows texts needs of the localization: the text of a key in the interface
// language, with its conversions filled (see LocalizedFormat.h). The application's
// LocalizationManager is the one made at start-up and handed to every such part; tests may hand
// any other.
//
// Lookups may come from any thread.

#include "localization/LocalizedFormat.h"

#include <QString>

#include <array>
#include <concepts>
#include <span>

namespace tulvo {

class Localizer {
public:
    virtual ~Localizer() = default;

    // The text of `key`; a key that no table holds is its own text.
    virtual QString string(const QString& key) const = 0;
    // The same text with its conversions filled. With no arguments the text is returned as it is,
    // "%" and all; when the conversions and the arguments do not match, the text comes back
    // unformatted.
    virtual QString string(const QString& key, std::span<const LocalizationArgument> arguments) const = 0;

    // The text of `key`, its conversions filled by the arguments: text (QString, const char*),
    // integers and decimals.
    template <typename... Arguments>
    requires(std::constructible_from<LocalizationArgument, const Arguments&>&&...) QString
        text(const QString& key, const Arguments&... arguments)
    const
    {
        if constexpr (sizeof...(Arguments) == 0) {
            return string(key);
        } else {
            const std::array<LocalizationArgument, sizeof...(Arguments)> values{
                LocalizationArgument(arguments)...};
            return string(key, values);
        }
    }

protected:
    Localizer() = default;
    Localizer(const Localizer&) = default;
    Localizer& operator=(const Localizer&) = default;
};

} // namespace tulvo

#pragma once

// Texts that show their key and arguments, so tests see which text was asked for and with what.

#include "localization/Localizer.h"

#include <QStringList>

#include <variant>

namespace tulvo {

// "key", or "key|argument|argument".
class KeyLocalizer final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument> arguments) const override
    {
        QStringList parts{key};
        for (const LocalizationArgument& argument : arguments)
            parts.append(std::visit(
                [](const auto& value) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                        return value;
                    else
                        return QString::number(value);
                },
                argument.value()));
        return parts.join(QLatin1Char('|'));
    }
};

} // namespace tulvo

#pragma once

// The texts the panel's components show (toasts, labels), and how a toast reaches the panel.

#include "localization/Localizer.h"

#include <QString>

#include <functional>

namespace tulvo {

// Shows an already localized text as the panel's toast.
using ShowToast = std::function<void(const QString& text)>;

// The text of `key` with its arguments; without a localizer, the key itself.
template <typename... Arguments>
QString panelText(const Localizer* localizer, const QString& key, const Arguments&... arguments)
{
    if (!localizer) return key;
    return localizer->text(key, arguments...);
}

} // namespace tulvo

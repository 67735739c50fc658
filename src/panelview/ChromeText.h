#pragma once

// The panel chrome's texts by key.

#include "localization/Localizer.h"

#include <QString>

namespace tulvo::chrome_text {

// The text of `key`, the key itself without texts.
inline QString text(const Localizer* texts, const QString& key)
{
    return texts ? texts->text(key) : key;
}

} // namespace tulvo::chrome_text

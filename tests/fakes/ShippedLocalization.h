#pragma once

// The shipped language tables of the build tree, for the tests of parts that show texts.

#include "localization/Localization.h"
#include "product/BuildTarget.h"

#include <memory>

namespace tulvo::testing {

// A manager over the build tree's tables with this build's product name, in English until another
// language is applied; "system" follows a desktop in English.
inline std::unique_ptr<LocalizationManager> shippedLocalization()
{
    return std::make_unique<LocalizationManager>(QStringList{LocalizationManager::buildTreeTableFolder()},
                                                 BuildTarget::current().displayName(),
                                                 [] { return QStringList{QStringLiteral("en-US")}; });
}

} // namespace tulvo::testing

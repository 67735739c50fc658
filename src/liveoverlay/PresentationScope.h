#pragma once

// Which displays presentation mode draws on: the one under the pointer or every display. It sits
// beside the live overlay because the overlay's context menu names it (the presentation area, which
// stores it, builds on this one).

#include "core/NameTable.h"

namespace tulvo {

enum class PresentationScope { currentScreen, allScreens };
inline constexpr auto kPresentationScopeNames = makeNameTable<PresentationScope>({
    {PresentationScope::currentScreen, u"currentScreen"},
    {PresentationScope::allScreens, u"allScreens"},
});
constexpr const auto& nameTable(std::type_identity<PresentationScope>)
{
    return kPresentationScopeNames;
}

// The other scope: what the menu's scope row switches to.
constexpr PresentationScope toggled(PresentationScope scope)
{
    return scope == PresentationScope::currentScreen ? PresentationScope::allScreens
                                                     : PresentationScope::currentScreen;
}

// "present.scope.current" or "present.scope.all".
constexpr const char16_t* titleKey(PresentationScope scope)
{
    return scope == PresentationScope::currentScreen ? u"present.scope.current" : u"present.scope.all";
}

} // namespace tulvo

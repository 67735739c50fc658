#pragma once

// The pointer and keyboard effects of presentation mode: a highlight around the pointer, a dimmed
// screen with a clear circle around it, a ripple at each click and a pill that shows pressed key
// combinations. Stored by raw name under "presentation.effects.<name>". The key display is not
// offered in the App Store channel; every list shown to people and every look-up by key uses the
// offered effects.

#include "core/NameTable.h"
#include "product/BuildTarget.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tulvo {

enum class PresentationEffect { cursor, spotlight, ripple, keyDisplay };

inline constexpr auto kPresentationEffectNames = makeNameTable<PresentationEffect>({
    {PresentationEffect::cursor, u"cursor"},
    {PresentationEffect::spotlight, u"spotlight"},
    {PresentationEffect::ripple, u"ripple"},
    {PresentationEffect::keyDisplay, u"keyDisplay"},
});
constexpr const auto& nameTable(std::type_identity<PresentationEffect>)
{
    return kPresentationEffectNames;
}

namespace PresentationEffects {

// "present.effects.cursor", "present.effects.spotlight", "present.effects.ripple",
// "present.effects.keys".
QStringView titleKey(PresentationEffect effect);
// The symbol name shown beside the effect (resources/symbols).
QStringView symbol(PresentationEffect effect);
// The effect's position among all effects (0 to 3); the tag of its menu items.
int tag(PresentationEffect effect);
// The single character that toggles it: "1" to "4".
QString shortcutKey(PresentationEffect effect);
// "presentation.effects." followed by the raw name.
QString prefKey(PresentationEffect effect);

// Every effect, leaving out the key display in the App Store channel.
std::vector<PresentationEffect> offered(const BuildTarget& target = BuildTarget::current());
// The first offered effect whose shortcut key is `key`; none when no offered effect has it.
std::optional<PresentationEffect> effect(QStringView key, const BuildTarget& target = BuildTarget::current());
// The first offered effect whose tag is `tag`; none when no offered effect has it.
std::optional<PresentationEffect> effectWithTag(int tag, const BuildTarget& target = BuildTarget::current());

} // namespace PresentationEffects

} // namespace tulvo

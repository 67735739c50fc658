#include "presentation/PresentationEffect.h"

#include <algorithm>

namespace tulvo {

QStringView PresentationEffects::titleKey(PresentationEffect effect)
{
    switch (effect) {
    case PresentationEffect::cursor: return u"present.effects.cursor";
    case PresentationEffect::spotlight: return u"present.effects.spotlight";
    case PresentationEffect::ripple: return u"present.effects.ripple";
    case PresentationEffect::keyDisplay: return u"present.effects.keys";
    }
    return {};
}

QStringView PresentationEffects::symbol(PresentationEffect effect)
{
    switch (effect) {
    case PresentationEffect::cursor: return u"cursorarrow.motionlines";
    case PresentationEffect::spotlight: return u"flashlight.on.fill";
    case PresentationEffect::ripple: return u"cursorarrow.click.2";
    case PresentationEffect::keyDisplay: return u"keyboard";
    }
    return {};
}

int PresentationEffects::tag(PresentationEffect effect)
{
    return static_cast<int>(effect);
}

QString PresentationEffects::shortcutKey(PresentationEffect effect)
{
    return QString::number(tag(effect) + 1);
}

QString PresentationEffects::prefKey(PresentationEffect effect)
{
    return QStringLiteral("presentation.effects.") + rawName(effect);
}

std::vector<PresentationEffect> PresentationEffects::offered(const BuildTarget& target)
{
    std::vector<PresentationEffect> effects;
    for (const PresentationEffect effect : allCases<PresentationEffect>())
        if (effect != PresentationEffect::keyDisplay || target.channel != BuildChannel::appStore)
            effects.push_back(effect);
    return effects;
}

std::optional<PresentationEffect> PresentationEffects::effect(QStringView key, const BuildTarget& target)
{
    const std::vector<PresentationEffect> effects = offered(target);
    const auto found = std::ranges::find_if(
        effects, [key](PresentationEffect effect) { return shortcutKey(effect) == key; });
    if (found == effects.end()) return std::nullopt;
    return *found;
}

std::optional<PresentationEffect> PresentationEffects::effectWithTag(int effectTag, const BuildTarget& target)
{
    const std::vector<PresentationEffect> effects = offered(target);
    const auto found = std::ranges::find_if(
        effects, [effectTag](PresentationEffect effect) { return tag(effect) == effectTag; });
    if (found == effects.end()) return std::nullopt;
    return *found;
}

} // namespace tulvo

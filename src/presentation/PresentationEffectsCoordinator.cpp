#include "presentation/PresentationEffectsCoordinator.h"

#include "localization/Localizer.h"
#include "presentation/EffectEventSources.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "settings/SettingsService.h"

#include <algorithm>

namespace tulvo {

PresentationEffectsCoordinator::PresentationEffectsCoordinator(SurfaceSupplier surfaces, Deps deps)
    : m_surfaces(std::move(surfaces)), m_deps(std::move(deps))
{
    m_sources = std::make_unique<EffectEventSources>(
        m_deps.desktop, m_deps.keys, m_deps.mainQueue,
        EffectEventSources::Handlers{
            .tick = [this] { tickPointer(); },
            .press = [this](PresentationDesktop::Press press) { click(press); },
            .combo = [this](const QString& text, bool isPlainChar) { keyCombo(text, isPlainChar); },
        });
}

PresentationEffectsCoordinator::~PresentationEffectsCoordinator() = default;

bool PresentationEffectsCoordinator::isFollowingPointer() const
{
    return m_sources->isFollowing();
}

bool PresentationEffectsCoordinator::isWatchingClicks() const
{
    return m_sources->isWatchingClicks();
}

bool PresentationEffectsCoordinator::isWatchingKeys() const
{
    return m_sources->isWatchingKeys();
}

void PresentationEffectsCoordinator::refresh()
{
    const PresentationSettings& settings = m_deps.settings.current<PresentationSettings>();
    m_options.clear();
    for (PresentationEffect effect : PresentationEffects::offered(m_deps.target))
        m_options[effect] = PresentationPreferences::effect(settings, effect, m_deps.target);

    for (PresentationSurface* surface : m_surfaces()) {
        applyColourAndRadius(*surface);
        if (!isOn(PresentationEffect::cursor)) surface->effects().hideSpotlight();
        if (!isOn(PresentationEffect::keyDisplay)) surface->effects().hideKeyPill();
    }
    applySources();
}

void PresentationEffectsCoordinator::adopt(PresentationSurface& surface)
{
    applyColourAndRadius(surface);
}

void PresentationEffectsCoordinator::stop()
{
    m_options.clear();
    applySources();
    for (PresentationSurface* surface : m_surfaces()) {
        surface->effects().hideSpotlight();
        surface->effects().hideKeyPill();
        surface->spotlight().setOn(false);
        surface->spotlight().update(QPointF(), false);
    }
}

std::vector<PresentationEffectsCoordinator::MenuEntry> PresentationEffectsCoordinator::menuEntries(
    const Localizer& texts, const std::function<bool(PresentationEffect)>& isOn, const BuildTarget& target)
{
    std::vector<MenuEntry> entries;
    for (PresentationEffect effect : PresentationEffects::offered(target)) {
        entries.push_back({texts.string(PresentationEffects::titleKey(effect).toString()), isOn(effect),
                           PresentationEffects::tag(effect), PresentationEffects::shortcutKey(effect)});
    }
    return entries;
}

bool PresentationEffectsCoordinator::isOn(PresentationEffect effect) const
{
    const auto found = m_options.find(effect);
    return found != m_options.end() && found->second;
}

// The colour, the radius and the dimming switch, as the settings record has them now.
void PresentationEffectsCoordinator::applyColourAndRadius(PresentationSurface& surface) const
{
    const PresentationSettings& settings = m_deps.settings.current<PresentationSettings>();
    const QColor colour = color(PresentationPreferences::effectColor(settings)).qColor();
    const double radius = std::clamp(PresentationPreferences::spotlightRadius(settings),
                                     PresentationPreferences::kMinSpotlightRadius,
                                     PresentationPreferences::kMaxSpotlightRadius);
    surface.effects().setHighlight(colour);
    surface.spotlight().setRadius(radius);
    const bool dimming = isOn(PresentationEffect::spotlight);
    surface.spotlight().setOn(dimming);
    if (!dimming) surface.spotlight().update(QPointF(), false);
}

// Each source runs exactly while an effect that needs it is on; one already running is kept.
void PresentationEffectsCoordinator::applySources()
{
    if (m_sources->setFollowing(isOn(PresentationEffect::cursor) || isOn(PresentationEffect::spotlight))) {
        for (PresentationSurface* surface : m_surfaces()) {
            surface->effects().hideSpotlight();
            surface->spotlight().update(QPointF(), false);
        }
    }
    m_sources->setWatchingClicks(isOn(PresentationEffect::ripple));
    if (m_sources->setWatchingKeys(isOn(PresentationEffect::keyDisplay))) {
        for (PresentationSurface* surface : m_surfaces())
            surface->effects().hideKeyPill();
    }
}

// Only the surface under the pointer shows the highlight and the dimming; the others hide both.
void PresentationEffectsCoordinator::tickPointer()
{
    const QPoint pointer = m_deps.desktop.pointerLocation();
    const std::vector<PresentationSurface*> surfaces = m_surfaces();
    const PresentationSurface* hit = surfaceContaining(pointer, surfaces);
    const bool highlight = isOn(PresentationEffect::cursor);
    for (PresentationSurface* surface : surfaces) {
        const QPointF local(pointer - surface->frame().topLeft());
        const bool under = surface == hit;
        surface->effects().updateSpotlight(local, under && highlight);
        surface->spotlight().update(local, under);
    }
}

// A ripple where the pointer is now, on the surface under it.
void PresentationEffectsCoordinator::click(PresentationDesktop::Press press)
{
    if (press != PresentationDesktop::Press::left && press != PresentationDesktop::Press::right) return;
    const QPoint pointer = m_deps.desktop.pointerLocation();
    if (PresentationSurface* hit = surfaceContaining(pointer, m_surfaces()))
        hit->effects().ripple(QPointF(pointer - hit->frame().topLeft()));
}

// The pill shows on one display only: the one under the pointer, else the first.
void PresentationEffectsCoordinator::keyCombo(const QString& text, bool isPlainChar)
{
    const std::vector<PresentationSurface*> surfaces = m_surfaces();
    PresentationSurface* target = surfaceContaining(m_deps.desktop.pointerLocation(), surfaces);
    if (!target && !surfaces.empty()) target = surfaces.front();
    if (!target) return;
    for (PresentationSurface* surface : surfaces)
        if (surface != target) surface->effects().hideKeyPill();
    target->effects().showKeyCombo(text, isPlainChar);
}

PresentationSurface*
PresentationEffectsCoordinator::surfaceContaining(QPoint point,
                                                  const std::vector<PresentationSurface*>& surfaces) const
{
    const auto found = std::ranges::find_if(
        surfaces, [&](PresentationSurface* surface) { return surface->frame().contains(point); });
    return found == surfaces.end() ? nullptr : *found;
}

} // namespace tulvo

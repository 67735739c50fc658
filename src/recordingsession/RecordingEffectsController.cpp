#include "recordingsession/RecordingEffectsController.h"

#include "localization/Localizer.h"
#include "presentation/EffectEventSources.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"

#include <algorithm>

namespace tulvo {

namespace {

using Effect = RecordingEffectsController::Effect;

std::optional<bool> RecordingSettings::*defaultMember(Effect effect)
{
    switch (effect) {
    case Effect::spotlight: return &RecordingSettings::effectSpotlight;
    case Effect::ripple: return &RecordingSettings::effectRipple;
    case Effect::keyDisplay: return &RecordingSettings::effectKeyDisplay;
    case Effect::dimSpotlight: return &RecordingSettings::effectDimSpotlight;
    }
    return &RecordingSettings::effectSpotlight;
}

bool contains(const std::vector<Effect>& effects, Effect effect)
{
    return std::ranges::find(effects, effect) != effects.end();
}

} // namespace

// ---- The effects

QStringView RecordingEffectsController::prefKey(Effect effect)
{
    switch (effect) {
    case Effect::spotlight: return u"recording.effects.spotlight";
    case Effect::ripple: return u"recording.effects.ripple";
    case Effect::keyDisplay: return u"recording.effects.keyDisplay";
    case Effect::dimSpotlight: return u"recording.effects.dimSpotlight";
    }
    return {};
}

QStringView RecordingEffectsController::titleKey(Effect effect)
{
    switch (effect) {
    case Effect::spotlight: return u"present.effects.cursor";
    case Effect::ripple: return u"record.effects.ripple";
    case Effect::keyDisplay: return u"record.effects.keys";
    case Effect::dimSpotlight: return u"present.effects.spotlight";
    }
    return {};
}

QStringView RecordingEffectsController::symbol(Effect effect)
{
    switch (effect) {
    case Effect::spotlight: return u"cursorarrow.rays";
    case Effect::ripple: return u"cursorarrow.click.2";
    case Effect::keyDisplay: return u"keyboard";
    case Effect::dimSpotlight: return u"flashlight.on.fill";
    }
    return {};
}

int RecordingEffectsController::tag(Effect effect)
{
    return static_cast<int>(effect);
}

QString RecordingEffectsController::title(Effect effect, const Localizer& texts)
{
    return texts.string(titleKey(effect).toString());
}

bool& RecordingEffectsController::Options::operator[](Effect effect)
{
    switch (effect) {
    case Effect::spotlight: return spotlight;
    case Effect::ripple: return ripple;
    case Effect::keyDisplay: return keyDisplay;
    case Effect::dimSpotlight: return dimSpotlight;
    }
    return spotlight;
}

bool RecordingEffectsController::Options::operator[](Effect effect) const
{
    return const_cast<Options&>(*this)[effect];
}

std::vector<Effect> RecordingEffectsController::offered(const BuildTarget& target)
{
    std::vector<Effect> effects;
    for (Effect effect : allEffects)
        if (effect != Effect::keyDisplay || target.channel != BuildChannel::appStore)
            effects.push_back(effect);
    return effects;
}

std::vector<Effect> RecordingEffectsController::running(RecordingCameraStage stage, const BuildTarget& target)
{
    std::vector<Effect> effects = offered(target);
    // The armed preview never shows what is typed.
    if (stage == RecordingCameraStage::arming) std::erase(effects, Effect::keyDisplay);
    return effects;
}

std::optional<Effect> RecordingEffectsController::offeredEffect(int tag, const BuildTarget& target)
{
    for (Effect effect : offered(target))
        if (RecordingEffectsController::tag(effect) == tag) return effect;
    return std::nullopt;
}

std::vector<RecordingEffectsController::MenuEntry>
RecordingEffectsController::menuEntries(const Options& options, const Localizer& texts,
                                        const BuildTarget& target)
{
    std::vector<MenuEntry> entries;
    for (Effect effect : offered(target))
        entries.push_back({title(effect, texts), options[effect], tag(effect)});
    return entries;
}

bool RecordingEffectsController::storedDefault(const RecordingSettings& settings, Effect effect)
{
    return (settings.*defaultMember(effect)).value_or(false);
}

bool RecordingEffectsController::hasStoredDefault(const RecordingSettings& settings, Effect effect)
{
    return (settings.*defaultMember(effect)).has_value();
}

void RecordingEffectsController::setStoredDefault(SettingsService& settings, Effect effect, bool on)
{
    settings.set(defaultMember(effect), on);
}

RecordingEffectColor RecordingEffectsController::currentColor(const RecordingSettings& settings)
{
    if (!settings.effectColor) return RecordingEffectColor::yellow;
    return fromRaw<RecordingEffectColor>(*settings.effectColor).value_or(RecordingEffectColor::yellow);
}

void RecordingEffectsController::setCurrentColor(SettingsService& settings, RecordingEffectColor color)
{
    settings.set(&RecordingSettings::effectColor, rawName(color));
}

LiveAnnotationBackdrop RecordingEffectsController::nextBackdrop(LiveAnnotationBackdrop backdrop)
{
    switch (backdrop) {
    case LiveAnnotationBackdrop::none: return LiveAnnotationBackdrop::whiteboard;
    case LiveAnnotationBackdrop::dim: return LiveAnnotationBackdrop::whiteboard;
    case LiveAnnotationBackdrop::whiteboard: return LiveAnnotationBackdrop::blackboard;
    case LiveAnnotationBackdrop::blackboard: return LiveAnnotationBackdrop::none;
    }
    return LiveAnnotationBackdrop::none;
}

// ---- The controller

RecordingEffectsController::RecordingEffectsController(Deps deps) : m_deps(std::move(deps))
{
    m_sources = std::make_unique<EffectEventSources>(
        m_deps.desktop, m_deps.keys, m_deps.mainQueue,
        EffectEventSources::Handlers{
            .tick = [this] { tickSpotlight(); },
            .press = [this](PresentationDesktop::Press press) { click(press); },
            .combo = [this](const QString& text, bool isPlainChar) { showKeyCombo(text, isPlainChar); },
        });
}

RecordingEffectsController::~RecordingEffectsController()
{
    m_lifetime.end();
    close();
}

bool RecordingEffectsController::isFollowingPointer() const
{
    return m_sources->isFollowing();
}

bool RecordingEffectsController::isWatchingClicks() const
{
    return m_sources->isWatchingClicks();
}

bool RecordingEffectsController::isWatchingKeys() const
{
    return m_sources->isWatchingKeys();
}

void RecordingEffectsController::prepare(const QRect& rect, RecordingCameraStage stage)
{
    if (m_overlay) return;
    m_stage = stage;
    m_overlay = m_deps.overlays.makeOverlay(rect, stage);
    if (!m_overlay) return;
    m_overlay->applyBackdrop(m_backdrop);
    m_overlayWindowID = m_overlay->windowID();
    loadOptions(m_deps.settings.current<RecordingSettings>());
    applyHighlight();
    applySources();
    if (onOptionsChange) onOptionsChange();
}

void RecordingEffectsController::loadOptions(const RecordingSettings& settings)
{
    m_options = Options();
    for (Effect effect : running(m_stage, m_deps.target))
        m_options[effect] = storedDefault(settings, effect);
}

void RecordingEffectsController::applyHighlight()
{
    if (!m_overlay) return;
    m_overlay->effects().setHighlight(
        color(currentColor(m_deps.settings.current<RecordingSettings>())).qColor());
}

void RecordingEffectsController::close()
{
    m_options = Options();
    applySources();
    // Keys that arrive from here on find no watch and no overlay.
    m_sources->stopAll();
    if (m_overlay) {
        m_overlay->effects().reset();
        m_overlay->orderOut();
    }
    m_overlay.reset();
    m_overlayWindowID.reset();
}

void RecordingEffectsController::toggle(Effect effect)
{
    if (!contains(offered(m_deps.target), effect)) return;
    m_options[effect] = !m_options[effect];
    setStoredDefault(m_deps.settings, effect, m_options[effect]);
    applySources();
    if (onOptionsChange) onOptionsChange();
}

void RecordingEffectsController::setPaused(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    applySources();
}

void RecordingEffectsController::follow(const QRect& regionRect)
{
    if (!m_overlay) return;
    m_overlay->setFrame(regionRect);
}

void RecordingEffectsController::cycleBackdrop()
{
    setBackdrop(nextBackdrop(m_backdrop));
}

void RecordingEffectsController::setBackdrop(LiveAnnotationBackdrop backdrop)
{
    m_backdrop = backdrop;
    if (m_overlay) m_overlay->applyBackdrop(backdrop);
}

void RecordingEffectsController::presentMenu(std::optional<QRect> anchor)
{
    std::vector<PresentationMenuItem> items;
    for (const MenuEntry& entry : menuEntries(m_options, m_deps.texts, m_deps.target))
        items.push_back(PresentationMenuItem{entry.title, {}, 0, entry.tag, entry.isOn});
    const QPoint origin = anchor ? PresentationController::menuOrigin(*anchor, m_deps.menus.menuHeight(items),
                                                                      m_deps.desktop.screens())
                                 : m_deps.desktop.pointerLocation();
    m_deps.menus.popUp(items, origin, m_lifetime.bind([this](int tag) { toggleOption(tag); }));
}

void RecordingEffectsController::toggleOption(int tag)
{
    if (const std::optional<Effect> effect = offeredEffect(tag, m_deps.target)) toggle(*effect);
}

// Each source runs exactly while an effect that needs it is on (the keyboard watch also only while
// not paused); nothing runs without an overlay. A keyboard watch that could not start is tried again
// at the next reconciliation.
void RecordingEffectsController::applySources()
{
    if (!m_overlay) return;
    PresentationSpotlightLayer& spotlight = m_overlay->spotlight();
    spotlight.setOn(m_options.dimSpotlight);
    if (!m_options.dimSpotlight) spotlight.update(QPointF(), false);

    if (m_sources->setFollowing(m_options.spotlight || m_options.dimSpotlight)) {
        m_overlay->effects().hideSpotlight();
        spotlight.update(QPointF(), false);
    }
    m_sources->setWatchingClicks(m_options.ripple);
    if (m_sources->setWatchingKeys(m_options.keyDisplay && !m_paused)) m_overlay->effects().hideKeyPill();
    // Paused before the watch ever started, or the watch could not start: no pill is left showing.
    if (m_paused) m_overlay->effects().hideKeyPill();
}

QPointF RecordingEffectsController::pointInOverlay() const
{
    return QPointF(m_deps.desktop.pointerLocation() - m_overlay->frame().topLeft());
}

bool RecordingEffectsController::isInside(QPointF point) const
{
    // Half-open, as pixels are: the first point right of or below the region is outside.
    const QSize size = m_overlay->frame().size();
    return point.x() >= 0 && point.y() >= 0 && point.x() < size.width() && point.y() < size.height();
}

void RecordingEffectsController::tickSpotlight()
{
    if (!m_overlay) return;
    const QPointF point = pointInOverlay();
    const bool inside = isInside(point);
    // The glow moves while hidden too, so it shows in the right place when it comes back.
    m_overlay->effects().updateSpotlight(point, inside && m_options.spotlight);
    if (m_options.dimSpotlight) {
        PresentationSpotlightLayer& spotlight = m_overlay->spotlight();
        const double radius = std::clamp(
            PresentationPreferences::spotlightRadius(m_deps.settings.current<PresentationSettings>()),
            PresentationPreferences::kMinSpotlightRadius, PresentationPreferences::kMaxSpotlightRadius);
        if (spotlight.radius() != radius) spotlight.setRadius(radius);
        spotlight.update(point, inside);
    }
}

// A ripple where the pointer is now, when it is over the region: left and right presses only.
void RecordingEffectsController::click(PresentationDesktop::Press press)
{
    if (press != PresentationDesktop::Press::left && press != PresentationDesktop::Press::right) return;
    if (!m_overlay) return;
    const QPointF point = pointInOverlay();
    if (isInside(point)) m_overlay->effects().ripple(point);
}

void RecordingEffectsController::showKeyCombo(const QString& text, bool isPlainChar)
{
    if (!m_overlay || m_paused) return;
    m_overlay->effects().showKeyCombo(text, isPlainChar);
}

// ---- The armed preview

RecordingEffectsArmedPreview::RecordingEffectsArmedPreview(MakeController makeController,
                                                           const SettingsService& settings,
                                                           BuildTarget target)
    : m_makeController(std::move(makeController)), m_settings(settings), m_target(target)
{
}

RecordingEffectsArmedPreview::~RecordingEffectsArmedPreview()
{
    end();
}

bool RecordingEffectsArmedPreview::anyPreviewedEffectOn() const
{
    const RecordingSettings& settings = m_settings.current<RecordingSettings>();
    return std::ranges::any_of(
        RecordingEffectsController::running(RecordingCameraStage::arming, m_target),
        [&](Effect effect) { return RecordingEffectsController::storedDefault(settings, effect); });
}

void RecordingEffectsArmedPreview::show(const QRect& rect)
{
    if (!anyPreviewedEffectOn()) {
        end();
        return;
    }
    if (m_controller) {
        m_controller->follow(rect);
        return;
    }
    m_controller = m_makeController();
    if (m_controller) m_controller->prepare(rect, RecordingCameraStage::arming);
}

void RecordingEffectsArmedPreview::update(const QRect& rect)
{
    if (m_controller) m_controller->follow(rect);
}

void RecordingEffectsArmedPreview::suspend()
{
    if (m_controller && m_controller->m_overlay) m_controller->m_overlay->orderOut();
}

void RecordingEffectsArmedPreview::resume(const QRect& rect)
{
    if (!m_controller || !m_controller->m_overlay) return;
    m_controller->follow(rect);
    m_controller->m_overlay->orderFront();
}

void RecordingEffectsArmedPreview::refresh(const QRect& rect)
{
    if (!m_controller) {
        show(rect);
        return;
    }
    const RecordingSettings& settings = m_settings.current<RecordingSettings>();
    for (Effect effect : RecordingEffectsController::running(RecordingCameraStage::arming, m_target))
        m_controller->m_options[effect] = RecordingEffectsController::storedDefault(settings, effect);
    m_controller->applyHighlight();
    m_controller->applySources();
    if (!m_controller->m_options.any()) end();
}

void RecordingEffectsArmedPreview::end()
{
    if (!m_controller) return;
    m_controller->close();
    m_controller.reset();
}

} // namespace tulvo

#include "presentation/PresentationController.h"

#include "core/MainQueue.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <limits>

namespace tulvo {

PresentationController::PresentationController(Deps deps)
    : m_deps(std::move(deps)), m_self(std::make_shared<PresentationController*>(this)),
      m_keyboard(m_deps.keyboard, *this)
{
}

PresentationController::~PresentationController()
{
    m_self.reset();
    // Bound work stops first; then the windows go while the controller is still whole.
    m_lifetime.end();
    stopMonitors();
    m_screenObserver.reset();
    m_toolMemory.cancel();
}

const PresentationSettings& PresentationController::preferences() const
{
    return m_deps.settings.current<PresentationSettings>();
}

void PresentationController::start(std::optional<bool> annotating)
{
    if (m_isActive) {
        if (annotating == true) setMode(PresentationInputMode::annotate);
        return;
    }
    m_isActive = true;

    const PresentationSettings& settings = preferences();
    m_toolbarModel.setBackdrop(PresentationPreferences::backdrop(settings));
    m_toolbarModel.setMagnifier(PresentationPreferences::magnifierEnabled(settings));
    m_toolMemory.setSaved(PresentationPreferences::lastTool(settings));
    m_toolbarModel.setTool(m_toolMemory.saved());
    m_toolbarModel.setColor(PresentationPreferences::lastColor(settings));

    const bool draws = annotating.value_or(PresentationPreferences::startsAnnotating(settings));
    m_mode = draws ? PresentationInputMode::annotate : PresentationInputMode::passthrough;
    m_toolbarModel.setMode(m_mode);

    m_presentedDisplayID.reset();
    if (PresentationPreferences::scope(settings) == PresentationScope::currentScreen)
        if (const auto screen = pointerScreen()) m_presentedDisplayID = screen->displayID;

    rebuildSurfaces();
    if (m_surfaces.empty()) {
        m_isActive = false;
        m_mode = PresentationInputMode::passthrough;
        return;
    }

    effects().refresh();
    refreshEffectsOn();
    showToolbar();
    m_keyboard.start();
    observeScreenChanges();
    if (PresentationPreferences::magnifierEnabled(preferences())) setMagnifier(true, true);
    applyInteractivity();
    broadcast();
}

void PresentationController::stop()
{
    if (!m_isActive) return;
    m_isActive = false;
    m_mode = PresentationInputMode::passthrough;
    m_drawKeyHeld = false;

    stopMonitors();
    m_screenObserver.reset();
    // A tool chosen a moment ago is not remembered.
    m_toolMemory.cancel();
    effects().stop();
    setMagnifier(false, false);

    if (m_toolbar) {
        m_toolbar->close();
        m_toolbar.reset();
    }
    for (auto& [displayID, frame] : m_frames)
        frame->close();
    m_frames.clear();
    for (PresentationSurface* surface : orderedSurfaces())
        tearDown(*surface);
    m_surfaces.clear();
    m_presentedDisplayID.reset();
    broadcast();
}

void PresentationController::toggle()
{
    if (m_isActive)
        stop();
    else
        start();
}

void PresentationController::setScope(PresentationScope scope)
{
    PresentationPreferences::setScope(m_deps.settings, scope);
    if (!m_isActive) return;
    m_presentedDisplayID.reset();
    if (scope == PresentationScope::currentScreen)
        if (const auto screen = pointerScreen()) m_presentedDisplayID = screen->displayID;
    rebuildSurfaces();
    effects().refresh();
    rehomeToolbar(true);
    reseatMagnifier();
    broadcast();
}

void PresentationController::toggleScope()
{
    setScope(toggled(PresentationPreferences::scope(preferences())));
}

void PresentationController::settingsDidChange()
{
    if (!m_isActive) return;
    configureCanvases();
    effects().refresh();
    refreshEffectsOn();
    if (m_magnifier) m_magnifier->setZoom(PresentationPreferences::magnifierZoom(preferences()));
}

std::vector<std::uint32_t> PresentationController::overlayWindowIDs() const
{
    std::vector<std::uint32_t> ids;
    for (const PresentationSurface* surface : orderedSurfaces())
        if (const auto id = surface->windowID()) ids.push_back(*id);
    if (m_magnifier)
        if (const auto id = m_magnifier->windowID()) ids.push_back(*id);
    return ids;
}

QString PresentationController::menuTitleKey() const
{
    return m_isActive ? QStringLiteral("menu.presentStop") : QStringLiteral("menu.present");
}

void PresentationController::setExitHotkeyName(std::optional<QString> name)
{
    m_exitHotkeyName = name;
    m_toolbarModel.setExitHotkey(std::move(name));
}

std::vector<PresentationSurface*> PresentationController::orderedSurfaces() const
{
    // The map keeps its keys in ascending order.
    std::vector<PresentationSurface*> surfaces;
    surfaces.reserve(m_surfaces.size());
    for (const auto& [displayID, surface] : m_surfaces)
        surfaces.push_back(surface.get());
    return surfaces;
}

std::optional<PresentationScreen> PresentationController::pointerScreen() const
{
    const std::vector<PresentationScreen> screens = m_deps.desktop.screens();
    if (screens.empty()) return std::nullopt;
    const QPoint pointer = m_deps.desktop.pointerLocation();
    for (const PresentationScreen& screen : screens)
        if (screen.frame.contains(pointer)) return screen;
    // The desktop lists its primary display first.
    return screens.front();
}

std::vector<PresentationScreen> PresentationController::presentedScreens() const
{
    const std::vector<PresentationScreen> screens = m_deps.desktop.screens();
    if (PresentationPreferences::scope(preferences()) == PresentationScope::allScreens) return screens;

    const auto has = [&screens](PresentationDisplayID id) {
        return std::ranges::any_of(screens, [id](const PresentationScreen& s) { return s.displayID == id; });
    };
    std::optional<PresentationDisplayID> chosen;
    if (m_presentedDisplayID && has(*m_presentedDisplayID))
        chosen = m_presentedDisplayID;
    else if (const auto pointer = pointerScreen())
        chosen = pointer->displayID;
    std::vector<PresentationScreen> presented;
    for (const PresentationScreen& screen : screens)
        if (chosen && screen.displayID == *chosen) presented.push_back(screen);
    return presented;
}

void PresentationController::rebuildSurfaces()
{
    std::map<PresentationDisplayID, std::unique_ptr<PresentationSurface>> next;
    for (const PresentationScreen& screen : presentedScreens()) {
        if (next.contains(screen.displayID)) continue;
        const auto existing = m_surfaces.find(screen.displayID);
        if (existing != m_surfaces.end()) {
            PresentationSurface& surface = *existing->second;
            if (surface.frame() != screen.frame) {
                surface.setFrame(screen.frame);
                surface.canvas().resizeCanvas(annotation::Size{static_cast<double>(screen.frame.width()),
                                                               static_cast<double>(screen.frame.height())});
                surface.spotlight().setNeedsLayout();
            }
            if (const auto frame = m_frames.find(screen.displayID); frame != m_frames.end())
                frame->second->setFrame(screen.frame);
            next.emplace(screen.displayID, std::move(existing->second));
            m_surfaces.erase(existing);
            continue;
        }

        std::unique_ptr<PresentationSurface> surface = m_deps.windows.makeSurface(screen, *this);
        m_frames[screen.displayID] = m_deps.windows.makeFrameIndicator(screen);
        LiveAnnotationCanvas& canvas = surface->canvas();
        // A click selects an element only with Ctrl held: plain clicks draw.
        canvas.selectionRequiresCommand = true;
        canvas.contextMenuHost = this;
        canvas.onTextEditingChange = m_lifetime.bind([this] { applyInteractivity(); });
        canvas.onDocumentChange = m_lifetime.bind([this] { refreshHasInk(); });
        effects().adopt(*surface);
        next.emplace(screen.displayID, std::move(surface));
    }

    // What is left belongs to displays no longer presented: their ink goes with them.
    for (auto& [displayID, surface] : m_surfaces) {
        tearDown(*surface);
        closeFrame(displayID);
    }
    m_surfaces = std::move(next);

    for (auto& [displayID, frame] : m_frames)
        frame->setVisible(isDrawing(m_mode));
    configureCanvases();
    for (PresentationSurface* surface : orderedSurfaces())
        surface->applyBackdrop(m_toolbarModel.backdrop());
    applySurfaceInteractivity();
    if (m_toolbar) m_toolbar->orderFront();
}

void PresentationController::configureCanvases()
{
    const PresentationSettings& settings = preferences();
    const double lifetime = static_cast<double>(PresentationPreferences::inkLifetime(settings));
    for (PresentationSurface* surface : orderedSurfaces()) {
        LiveAnnotationCanvas& canvas = surface->canvas();
        canvas.tool = m_toolbarModel.tool();
        canvas.setColor(m_toolbarModel.color());
        canvas.setElementLifetime(lifetime);
        canvas.fontSize = kCanvasFontSize;
    }
}

void PresentationController::tearDown(PresentationSurface& surface)
{
    LiveAnnotationCanvas& canvas = surface.canvas();
    if (canvas.isEditingText()) canvas.tearDownTextField();
    canvas.isDrawingEnabled = false;
    canvas.contextMenuHost = nullptr;
    canvas.onTextEditingChange = nullptr;
    canvas.onDocumentChange = nullptr;
    surface.effects().reset();
    surface.close();
}

void PresentationController::closeFrame(PresentationDisplayID displayID)
{
    const auto frame = m_frames.find(displayID);
    if (frame == m_frames.end()) return;
    frame->second->close();
    m_frames.erase(frame);
}

void PresentationController::observeScreenChanges()
{
    if (m_screenObserver) return;
    m_screenObserver = m_deps.desktop.observeScreenChanges(m_lifetime.bind([this] { screensDidChange(); }));
}

void PresentationController::screensDidChange()
{
    if (!m_isActive) return;
    rebuildSurfaces();
    if (m_toolbar && m_toolbar->hasPanel()) {
        std::optional<PresentationScreen> host = m_toolbar->hostScreen();
        if (!host) {
            // The desktop lists its primary display first.
            const std::vector<PresentationScreen> screens = m_deps.desktop.screens();
            if (!screens.empty()) host = screens.front();
        }
        if (host) m_toolbar->keepWithin(*host);
    }
    rehomeToolbar(false);
    effects().refresh();
    reseatMagnifier();
    broadcast();
}

void PresentationController::rehomeToolbar(bool evenWithoutPresentedScreens)
{
    if (!m_toolbar) return;
    const std::optional<PresentationScreen> host = m_toolbar->hostScreen();
    if (!host) return;
    const std::vector<PresentationScreen> presented = presentedScreens();
    const bool hostPresented = std::ranges::any_of(
        presented, [&host](const PresentationScreen& screen) { return screen.displayID == host->displayID; });
    if (hostPresented) return;
    if (!presented.empty())
        m_toolbar->moveTo(presented.front());
    else if (evenWithoutPresentedScreens)
        m_toolbar->moveTo(*host);
}

void PresentationController::reseatMagnifier()
{
    if (m_magnifier) m_magnifier->reseat();
}

PresentationEffectsControl& PresentationController::effects()
{
    if (!m_effects)
        m_effects = m_deps.makeEffects([self = std::weak_ptr<PresentationController*>(m_self)] {
            const std::shared_ptr<PresentationController*> controller = self.lock();
            return controller ? (*controller)->orderedSurfaces() : std::vector<PresentationSurface*>{};
        });
    return *m_effects;
}

std::map<PresentationEffect, bool> PresentationController::effectOptions() const
{
    return m_effects ? m_effects->options() : std::map<PresentationEffect, bool>{};
}

void PresentationController::refreshEffectsOn()
{
    const std::map<PresentationEffect, bool> options = effectOptions();
    m_toolbarModel.setEffectsOn(std::ranges::any_of(options, [](const auto& entry) { return entry.second; }));
}

void PresentationController::refreshHasInk()
{
    m_toolbarModel.setHasInk(std::ranges::any_of(
        m_surfaces, [](const auto& entry) { return entry.second->canvas().hasStrokes(); }));
}

void PresentationController::broadcast()
{
    refreshHasInk();
    if (onStateChange) onStateChange();
    didChange.notify();
}

} // namespace tulvo

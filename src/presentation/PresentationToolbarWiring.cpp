#include "presentation/PresentationController.h"

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "localization/Localizer.h"
#include "presentation/PresentationPreferences.h"

#include <algorithm>

namespace tulvo {

void PresentationController::showToolbar()
{
    if (m_toolbar) return;
    const std::optional<PresentationScreen> screen = toolbarScreen();
    if (!screen) return;
    PresentationToolbarCallbacks callbacks;
    callbacks.allowedScreens = [self = std::weak_ptr<PresentationController*>(m_self),
                                &desktop = m_deps.desktop] {
        const std::shared_ptr<PresentationController*> controller = self.lock();
        return controller ? (*controller)->presentedScreens() : desktop.screens();
    };
    callbacks.onRightClick = m_lifetime.bind([this](QPoint point) { presentToolbarMenu(point); });
    callbacks.onDockChanged = [&settings =
                                   m_deps.settings](const std::optional<PresentationDockPlacement>& dock) {
        PresentationPreferences::setToolbarDock(settings, dock);
    };
    callbacks.onMoved = [&settings = m_deps.settings](QPointF relativeOrigin) {
        PresentationPreferences::setToolbarRelativeOrigin(settings, relativeOrigin);
    };
    std::unique_ptr<PresentationToolbarWindow> toolbar = m_deps.windows.makeToolbar(std::move(callbacks));
    toolbar->show(m_toolbarModel, toolbarActions(), *screen,
                  PresentationPreferences::toolbarDock(preferences()));
    m_toolbar = std::move(toolbar);
}

PresentationToolbarActions PresentationController::toolbarActions()
{
    PresentationToolbarActions actions;
    static_cast<LiveDrawingToolbarActions&>(actions) = LiveDrawingControls::toolbarActions(m_lifetime);
    actions.toggleMode = m_lifetime.bind([this] { toggleAnnotate(); });
    actions.toggleMagnifier = m_lifetime.bind([this] { toggleMagnifier(); });
    actions.presentEffectsMenu =
        m_lifetime.bind([this](std::optional<QRect> anchor) { presentEffectsMenu(anchor); });
    actions.presentSnapshotMenu =
        m_lifetime.bind([this](std::optional<QRect> anchor) { presentSnapshotMenu(anchor); });
    actions.close = m_lifetime.bind([this] { stop(); });
    return actions;
}

std::optional<PresentationScreen> PresentationController::toolbarScreen() const
{
    const std::optional<PresentationScreen> pointer = pointerScreen();
    const std::vector<PresentationScreen> presented = presentedScreens();
    if (pointer && std::ranges::any_of(presented, [&pointer](const PresentationScreen& screen) {
            return screen.displayID == pointer->displayID;
        }))
        return pointer;
    if (!presented.empty()) return presented.front();
    return pointer;
}

LiveContextMenuEnvironment PresentationController::environment() const
{
    LiveContextMenuEnvironment environment;
    environment.tools.assign(LiveTools::presentationTools.begin(), LiveTools::presentationTools.end());
    environment.backdrop = m_toolbarModel.backdrop();
    environment.offersBackdrop = true;
    const std::map<PresentationEffect, bool> options = effectOptions();
    for (const PresentationEffect effect : PresentationEffects::offered(m_deps.target)) {
        const auto option = options.find(effect);
        environment.effects.push_back(LiveContextMenuEffectRow{
            PresentationEffects::tag(effect),
            m_deps.texts.string(PresentationEffects::titleKey(effect).toString()),
            option != options.end() && option->second,
            LiveContextMenuKey{PresentationEffects::shortcutKey(effect), {}},
        });
    }
    environment.magnifier = m_magnifier != nullptr;
    environment.offersPassthrough = true;
    environment.offersExit = true;
    environment.offersToolbarReset = true;
    environment.scope = PresentationPreferences::scope(preferences());
    environment.offersSnapshot = true;
    return environment;
}

std::optional<LiveContextMenuEnvironment>
PresentationController::contextMenuEnvironment(LiveAnnotationCanvas& canvas)
{
    static_cast<void>(canvas);
    if (!m_isActive || m_mode == PresentationInputMode::passthrough) return std::nullopt;
    return environment();
}

void PresentationController::perform(const LiveContextMenuAction& action, LiveAnnotationCanvas& canvas)
{
    static_cast<void>(canvas);
    if (performPick(action)) return;
    using Kind = LiveContextMenuAction::Kind;
    switch (action.kind()) {
    case Kind::snapshot:
        if (const auto withBackground = action.withBackground()) saveSnapshot(*withBackground);
        return;
    case Kind::toggleMagnifier: toggleMagnifier(); return;
    case Kind::passthrough: setMode(PresentationInputMode::passthrough); return;
    case Kind::exitPresentation: stop(); return;
    case Kind::resetToolbarPosition:
        if (m_toolbar) m_toolbar->resetPosition();
        return;
    case Kind::toggleScope: toggleScope(); return;
    // The picks were carried out above; the canvas carries out the editing commands itself.
    case Kind::color:
    case Kind::tool:
    case Kind::backdrop:
    case Kind::effect:
    case Kind::size:
    case Kind::undo:
    case Kind::redo:
    case Kind::clearScreen:
    case Kind::editLabel:
    case Kind::removeLeader:
    case Kind::duplicate:
    case Kind::bringToFront:
    case Kind::sendToBack:
    case Kind::deleteSelection:
    case Kind::deselect: return;
    }
}

void PresentationController::presentToolbarMenu(QPoint point)
{
    if (!m_isActive || m_toolbarMenuOpen) return;
    const bool hasInk = m_toolbarModel.hasInk();
    const LiveContextMenuContext context(LiveContextMenuContext::Target::toolbar(), m_toolbarModel.tool(),
                                         m_toolbarModel.color(), std::nullopt, hasInk, hasInk, false,
                                         environment());
    m_toolbarMenuOpen = true;
    m_deps.menus.popUpLiveMenu(context, point, m_lifetime.bind([this](const LiveContextMenuAction& action) {
        using Kind = LiveContextMenuAction::Kind;
        if (action.kind() == Kind::snapshot) {
            saveSnapshot(action.withBackground().value_or(true));
        } else if (action.kind() == Kind::toggleScope) {
            toggleScope();
        } else if (LiveAnnotationCanvas* canvas = canvasWithPointer()) {
            // The canvas carries out its own commands and hands the host's back to perform().
            canvas->perform(action);
        }
    }),
                               m_lifetime.bind([this] { m_toolbarMenuOpen = false; }));
}

void PresentationController::presentEffectsMenu(std::optional<QRect> anchor)
{
    const std::map<PresentationEffect, bool> options = effectOptions();
    std::vector<PresentationMenuItem> items;
    for (const PresentationEffect effect : PresentationEffects::offered(m_deps.target)) {
        const auto option = options.find(effect);
        items.push_back(PresentationMenuItem{
            m_deps.texts.string(PresentationEffects::titleKey(effect).toString()),
            PresentationEffects::shortcutKey(effect),
            0,
            PresentationEffects::tag(effect),
            option != options.end() && option->second,
        });
    }
    popUp(items, anchor, m_lifetime.bind([this](int tag) { toggleEffectItem(tag); }));
}

QPoint PresentationController::menuOrigin(const QRect& anchor, int menuHeight,
                                          const std::vector<PresentationScreen>& screens)
{
    const auto screen = std::ranges::find_if(screens, [&anchor](const PresentationScreen& candidate) {
        return candidate.frame.intersects(anchor);
    });
    // Without a display under the anchor, the primary display's bottom is the limit.
    const int limit = screen != screens.end() ? screen->visibleFrame.y() + screen->visibleFrame.height()
                      : screens.empty()       ? std::numeric_limits<int>::max()
                                              : screens.front().frame.y() + screens.front().frame.height();
    const int belowTop = anchor.y() + anchor.height() + kMenuAnchorGap;
    if (belowTop + menuHeight <= limit) return {anchor.x(), belowTop};
    return {anchor.x(), anchor.y() - kMenuAnchorGap - menuHeight};
}

void PresentationController::popUp(const std::vector<PresentationMenuItem>& items,
                                   std::optional<QRect> anchor, std::function<void(int tag)> chosen)
{
    const QPoint origin = anchor
                              ? menuOrigin(*anchor, m_deps.menus.menuHeight(items), m_deps.desktop.screens())
                              : m_deps.desktop.pointerLocation();
    m_deps.menus.popUp(items, origin, std::move(chosen));
}

} // namespace tulvo

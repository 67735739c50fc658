#include "recordingsession/RecordingAnnotationController.h"

#include "livedrawing/LiveDrawingCanvasKeys.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "platform/SyntheticEvents.h"

namespace tulvo {

namespace {

bool has(std::uint64_t flags, std::uint64_t flag)
{
    return (flags & flag) == flag;
}

} // namespace

RecordingAnnotationController::RecordingAnnotationController(Deps deps)
    : m_deps(std::move(deps)), m_keyboard(m_deps.keyboard, *this)
{
}

RecordingAnnotationController::~RecordingAnnotationController()
{
    close();
}

LiveAnnotationCanvas* RecordingAnnotationController::canvas() const
{
    return m_overlay ? &m_overlay->canvas() : nullptr;
}

bool RecordingAnnotationController::hasStrokes() const
{
    const LiveAnnotationCanvas* live = canvas();
    return live && live->hasStrokes();
}

// ---- Lifecycle

void RecordingAnnotationController::prepare(const QRect& region)
{
    if (m_overlay) return;
    m_overlay = m_deps.windows.makeOverlay(region, *this);
    LiveAnnotationCanvas& live = m_overlay->canvas();
    live.selectionRequiresCommand = true;
    live.contextMenuHost = this;
    live.onTextEditingChange = m_lifetime.bind([this] { applyInteractivity(); });
    live.tool = m_toolbarModel.tool();
    live.setColor(m_toolbarModel.color());
    // Drawing starts off: every click goes through.
    m_overlay->setIgnoresMouseEvents(true);
    live.isDrawingEnabled = false;
    m_overlayWindowID = m_overlay->windowID();
    m_keyboard.start();
}

void RecordingAnnotationController::follow(const QRect& regionRect)
{
    if (!m_overlay) return;
    m_overlay->setFrame(regionRect);
    if (!hudFrameProvider || !m_toolbar || !m_toolbar->hasPanel()) return;
    // Also while hidden, so it shows in the right place next time.
    if (const std::optional<QRect> hud = hudFrameProvider()) m_toolbar->reposition(*hud);
}

void RecordingAnnotationController::close()
{
    m_keyboard.stop();
    m_drawKeyHeld = false;
    m_toolMemory.cancel();
    if (LiveAnnotationCanvas* live = canvas()) {
        if (live->isEditingText()) live->tearDownTextField();
        live->onTextEditingChange = nullptr;
        live->contextMenuHost = nullptr;
    }
    if (m_toolbar) m_toolbar->close();
    m_toolbar.reset();
    if (m_overlay) m_overlay->close();
    m_overlay.reset();
    m_overlayWindowID.reset();
    m_mode = Mode::off;
}

// ---- Modes

void RecordingAnnotationController::toggleLocked()
{
    if (m_isSuspended) return;
    setMode(m_mode == Mode::locked ? Mode::off : Mode::locked);
}

void RecordingAnnotationController::setSuspended(bool suspended)
{
    if (suspended == m_isSuspended) return;
    m_isSuspended = suspended;
    if (suspended) setMode(Mode::off);
    if (onModeChange) onModeChange();
}

void RecordingAnnotationController::setMode(Mode mode)
{
    if (!m_overlay || mode == m_mode) return;
    m_mode = mode;
    if (mode == Mode::off) clearSelection();
    updateToolbar();
    applyInteractivity();
    if (onModeChange) onModeChange();
}

void RecordingAnnotationController::clearSelection()
{
    LiveAnnotationCanvas* live = canvas();
    if (live && live->hasSelection()) live->clearSelection();
}

void RecordingAnnotationController::applyInteractivity()
{
    if (!m_overlay) return;
    m_overlay->applyInteractivity(m_overlay->canvas().isEditingText() || m_mode != Mode::off);
}

void RecordingAnnotationController::updateToolbar()
{
    if (m_mode == Mode::off) {
        if (LiveAnnotationCanvas* live = canvas(); live && live->isEditingText()) live->tearDownTextField();
        if (m_toolbar) m_toolbar->setVisible(false);
        return;
    }
    const std::optional<QRect> hud = hudFrameProvider ? hudFrameProvider() : std::nullopt;
    if (m_toolbar) {
        if (hud && m_toolbar->hasPanel()) m_toolbar->reposition(*hud);
        m_toolbar->setVisible(true);
        return;
    }
    const QRect anchor = hud ? *hud : (m_overlay ? m_overlay->frame() : QRect());
    m_toolbar = m_deps.windows.makeToolbar();
    m_toolbar->show(m_toolbarModel, toolbarActions(m_lifetime), anchor);
}

// ---- Hold-to-draw and the watchers

void RecordingAnnotationController::setDrawKeyHeld(bool held)
{
    if (m_isSuspended || held == m_drawKeyHeld) return;
    m_drawKeyHeld = held;
    if (!held) {
        if (m_mode == Mode::transient) setMode(Mode::off);
        return;
    }
    if (m_mode != Mode::off) return;
    setMode(Mode::transient);
    if (m_overlay) m_overlay->setDrawingCursor(true);
}

bool RecordingAnnotationController::drawKeyCountsAsHeld(std::uint64_t flags) const
{
    return LiveDrawingKeyboard::drawKeyCountsAsHeld(drawModifier, flags, m_mode == Mode::transient);
}

std::vector<LiveDrawingSurface*> RecordingAnnotationController::drawingSurfaces()
{
    if (!m_overlay) return {};
    return {m_overlay.get()};
}

void RecordingAnnotationController::drawModifiersChanged(std::uint64_t flags, double timestamp)
{
    static_cast<void>(timestamp);
    if (!drawModifier || m_deps.windows.isLiveMenuTracking()) return;
    setDrawKeyHeld(drawKeyCountsAsHeld(flags));
}

void RecordingAnnotationController::desktopKeyDown(std::uint16_t keyCode, std::uint64_t flags)
{
    handleKeyPress(PresentationKeyPress::fromKeyCode(keyCode, flags));
}

bool RecordingAnnotationController::handleOwnKey(int key, Qt::KeyboardModifiers modifiers)
{
    return handleKeyPress(PresentationKeyPress::fromQtKey(key, modifiers));
}

bool RecordingAnnotationController::handleOwnKeyPress(const PresentationKeyPress& press)
{
    return handleKeyPress(press);
}

bool RecordingAnnotationController::handleKeyPress(const PresentationKeyPress& press)
{
    LiveAnnotationCanvas* live = canvas();
    if ((live && live->isEditingText()) || m_deps.windows.isLiveMenuTracking()) return false;
    const bool shift = has(press.flags, KeyFlags::shift);

    if (press.keyCode == KeyCodes::tab) {
        if (m_mode == Mode::off) return false;
        cycleColor(shift);
        return true;
    }
    if (press.keyCode == KeyCodes::escape && m_mode == Mode::locked) {
        if (live && live->hasSelection())
            live->clearSelection();
        else
            setMode(Mode::off);
        return true;
    }
    if (m_mode == Mode::off) return false;

    const std::uint64_t mods = LiveDrawingKeyboard::deviceIndependent(press.flags);
    const QString chars = press.characters.toLower();

    if (chars == u"z") {
        if (mods == KeyFlags::command) {
            if (live) live->undo();
            return true;
        }
        if (mods == (KeyFlags::command | KeyFlags::shift)) {
            if (live) live->redo();
            return true;
        }
    } else if (mods == KeyFlags::shift && chars == u"e") {
        clear();
        return true;
    }

    if (live) {
        if (const std::optional<bool> taken = LiveDrawingCanvasKeys::handle(
                *live, press.keyCode, press.flags, press.characters, m_deps.pasteboard))
            return *taken;
    }

    if (mods != 0 || chars.isEmpty()) return false;
    if (const auto tool = LiveTools::tool(chars.left(1), tools)) {
        selectTool(*tool);
        return true;
    }
    if (!effectRowsProvider) return false;
    const QString key = press.characters.left(1);
    for (const LiveContextMenuEffectRow& row : effectRowsProvider()) {
        if (!row.keyEquivalent || row.keyEquivalent->key != key ||
            row.keyEquivalent->modifiers != Qt::NoModifier)
            continue;
        toggleEffectItem(row.id);
        return true;
    }
    return false;
}

// ---- Tools, colours, ink

void RecordingAnnotationController::selectTool(annotation::AnnotationTool tool)
{
    if (LiveAnnotationCanvas* live = canvas()) live->tool = tool;
    m_toolbarModel.setTool(tool);
    // Only a choice that stays 0.3 s is remembered, so a quick run of choices keeps the last one.
    m_toolMemory.chose(tool, *m_deps.mainQueue, m_lifetime);
}

void RecordingAnnotationController::selectColor(const annotation::RGBAColor& color)
{
    if (LiveAnnotationCanvas* live = canvas()) live->setColor(color);
    m_toolbarModel.setColor(color);
}

void RecordingAnnotationController::cycleColor(bool backward)
{
    selectColor(LiveAnnotationToolbarModel::cycledColor(m_toolbarModel.color(), backward));
}

void RecordingAnnotationController::clearAll()
{
    if (LiveAnnotationCanvas* live = canvas()) live->clear();
    // After a clear the eraser is never kept.
    selectTool(m_toolMemory.toolAfterClear());
}

void RecordingAnnotationController::undo()
{
    if (LiveAnnotationCanvas* live = canvas()) live->undo();
}

void RecordingAnnotationController::redo()
{
    if (LiveAnnotationCanvas* live = canvas()) live->redo();
}

void RecordingAnnotationController::clear()
{
    if (LiveAnnotationCanvas* live = canvas()) live->clear();
}

void RecordingAnnotationController::cycleBackdrop()
{
    if (onCycleBackdrop) onCycleBackdrop();
}

void RecordingAnnotationController::setBackdrop(LiveAnnotationBackdrop backdrop)
{
    if (onSetBackdrop) onSetBackdrop(backdrop);
}

void RecordingAnnotationController::toggleEffectItem(int id)
{
    if (onToggleEffect) onToggleEffect(id);
}

void RecordingAnnotationController::showBackdrop(LiveAnnotationBackdrop backdrop)
{
    m_toolbarModel.setBackdrop(backdrop);
}

// ---- Context menu

std::optional<LiveContextMenuEnvironment>
RecordingAnnotationController::contextMenuEnvironment(LiveAnnotationCanvas& canvas)
{
    static_cast<void>(canvas);
    if (m_mode == Mode::off) return std::nullopt;
    LiveContextMenuEnvironment environment;
    environment.tools.assign(tools.begin(), tools.end());
    environment.backdrop = m_toolbarModel.backdrop();
    environment.offersBackdrop = true;
    if (effectRowsProvider) environment.effects = effectRowsProvider();
    return environment;
}

void RecordingAnnotationController::perform(const LiveContextMenuAction& action, LiveAnnotationCanvas& canvas)
{
    static_cast<void>(canvas);
    performPick(action);
}

void RecordingAnnotationController::contextMenuDidClose(LiveAnnotationCanvas& canvas)
{
    static_cast<void>(canvas);
    // Modifier changes made while the menu was open are caught up.
    if (!drawModifier) return;
    setDrawKeyHeld(
        drawKeyCountsAsHeld(PresentationKeyPress::fromQtKey(0, m_deps.windows.keyboardModifiers()).flags));
}

} // namespace tulvo

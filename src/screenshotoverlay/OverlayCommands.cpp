#include "screenshotoverlay/OverlayCommands.h"

#include "core/CommandRegistry.h"
#include "screenshotoverlay/CaptureModeShortcuts.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"

#include <algorithm>

namespace tulvo {

OverlayCommands::OverlayCommands(CommandRegistry& registry, bool recognizesText) : m_registry(registry)
{
    std::vector<Command> commands;
    for (const CaptureModeShortcut& row : CaptureModeShortcuts::all().rows()) {
        // Only the overlay's own modes switch here; the others have no module in this program.
        const std::optional<ScreenshotOverlay::Mode> mode = overlayMode(row.target);
        if (!mode) continue;
        if (*mode == ScreenshotOverlay::Mode::captureText && !recognizesText) continue;
        Command command;
        command.id = row.commandId();
        command.scope = CommandScope::overlay;
        // Both modes belong to the overlay itself, which screen capture runs; the text capture of
        // its own (the shortcut, the tray row) is not this mode key.
        command.feature = Feature::screenCapture;
        command.labelKey = row.titleKey;
        command.symbol = row.symbol;
        command.defaultShortcut = row.keyLabel();
        command.run = [this, mode = *mode] {
            if (ScreenshotOverlayState* overlay = front()) overlay->switchMode(mode);
        };
        command.enabled = [this] {
            const ScreenshotOverlayState* overlay = front();
            return overlay && overlay->phase() == ScreenshotOverlayState::Phase::drawing;
        };
        command.checked = [this, mode = *mode] {
            const ScreenshotOverlayState* overlay = front();
            return overlay && overlay->mode() == mode;
        };
        commands.push_back(std::move(command));
    }
    m_registration = registry.add(std::move(commands));
}

OverlayCommands::~OverlayCommands() = default;

QString OverlayCommands::modeKeyText(const OverlayKey& key)
{
    if (!takesModeKey(key.modifiers)) return {};
    if (key.keyCode != 0) {
        const std::optional<CaptureModeShortcut> row = CaptureModeShortcuts::all().shortcut(key.keyCode);
        return row ? row->keyLabel() : QString();
    }
    if (key.key < Qt::Key_A || key.key > Qt::Key_Z) return {};
    return QString(QChar(key.key));
}

Subscription OverlayCommands::enter(ScreenshotOverlayState& overlay)
{
    return m_overlays.enter(&overlay);
}

bool OverlayCommands::triggerKey(ScreenshotOverlayState& overlay, const OverlayKey& key)
{
    const QString text = modeKeyText(key);
    if (text.isEmpty()) return false;
    const Command* command = m_registry.forShortcut(CommandScope::overlay, text);
    if (!command) return false;
    m_overlays.bringToFront([&overlay](ScreenshotOverlayState& up) { return &up == &overlay; });
    const QString id = command->id;
    return m_registry.trigger(id);
}

} // namespace tulvo

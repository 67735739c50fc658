#include "screenshotoverlay/OverlayCommands.h"

#include "core/CommandRegistry.h"
#include "screenshotoverlay/CaptureModeShortcuts.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"

#include <QKeySequence>

#include <algorithm>

namespace tulvo {

namespace {

struct KeyRow {
    OverlayKeyAction action;
    const char16_t* id;
    const char16_t* key;
};

// The label key of each is its id.
constexpr KeyRow kKeys[] = {
    {OverlayKeyAction::take, OverlayCommandIds::take, u"Return"},
    {OverlayKeyAction::cancel, OverlayCommandIds::cancel, u"Esc"},
    {OverlayKeyAction::takeLastRegion, OverlayCommandIds::takeLastRegion, u"Tab"},
    {OverlayKeyAction::lastRegion, OverlayCommandIds::lastRegion, u"D"},
    {OverlayKeyAction::wholeScreen, OverlayCommandIds::wholeScreen, u"F"},
    {OverlayKeyAction::copy, OverlayCommandIds::copy, u"C"},
    {OverlayKeyAction::copyRGB, OverlayCommandIds::copyRGB, u"Shift+C"},
    {OverlayKeyAction::copyHSL, OverlayCommandIds::copyHSL, u"Alt+C"},
    {OverlayKeyAction::loupeZoomIn, OverlayCommandIds::loupeZoomIn, u"="},
    {OverlayKeyAction::loupeZoomOut, OverlayCommandIds::loupeZoomOut, u"-"},
    {OverlayKeyAction::largerElement, OverlayCommandIds::largerElement, u"]"},
    {OverlayKeyAction::smallerElement, OverlayCommandIds::smallerElement, u"["},
    {OverlayKeyAction::toggleHints, OverlayCommandIds::toggleHints, u"Ctrl+/"},
};

// The keys read by position: their letter or sign moves with the keyboard layout. X11 key codes
// of the US keyboard's keys, and the key the layout names where the platform tells no position.
struct PositionKey {
    std::uint32_t keyCode;
    int qtKey;
    const char16_t* text;
};

constexpr PositionKey kPositionKeys[] = {
    {40, Qt::Key_D, u"D"},
    {41, Qt::Key_F, u"F"},
    {54, Qt::Key_C, u"C"},
    {21, Qt::Key_Equal, u"="},
    {20, Qt::Key_Minus, u"-"},
    {34, Qt::Key_BracketLeft, u"["},
    {35, Qt::Key_BracketRight, u"]"},
};

} // namespace

OverlayCommands::OverlayCommands(CommandRegistry& registry, bool recognizesText, bool scrollCaptures,
                                 bool screenRecords, bool translates)
    : m_registry(registry), m_scrollCaptures(scrollCaptures), m_screenRecords(screenRecords)
{
    std::vector<Command> commands;
    for (const CaptureModeShortcut& row : CaptureModeShortcuts::all().rows()) {
        const std::optional<ScreenshotOverlay::Mode> mode = overlayMode(row.target);
        if (!mode) {
            commands.push_back(leavingCommand(row));
            continue;
        }
        if (*mode == ScreenshotOverlay::Mode::captureText && !recognizesText) continue;
        if (*mode == ScreenshotOverlay::Mode::scrollCapture && !scrollCaptures) continue;
        if (*mode == ScreenshotOverlay::Mode::record && !screenRecords) continue;
        if (*mode == ScreenshotOverlay::Mode::translate && !translates) continue;
        Command command;
        command.id = row.commandId();
        command.scope = CommandScope::overlay;
        // The modes belong to the overlay itself, which screen capture runs; the text capture of
        // its own (the shortcut, the tray row) is not this mode key. Scrolling capture goes on after
        // the overlay, so its key is there only with it.
        command.feature = *mode == ScreenshotOverlay::Mode::scrollCapture ? Feature::scrollingCapture
                          : *mode == ScreenshotOverlay::Mode::record      ? Feature::screenRecording
                          : *mode == ScreenshotOverlay::Mode::translate   ? Feature::translation
                                                                          : Feature::screenCapture;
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
    for (const KeyRow& row : kKeys) {
        Command command;
        command.id = QString::fromUtf16(row.id);
        command.scope = CommandScope::overlay;
        command.feature = Feature::screenCapture;
        command.labelKey = command.id;
        command.defaultShortcut = QString::fromUtf16(row.key);
        command.run = [this, action = row.action] {
            if (ScreenshotOverlayState* overlay = front()) overlay->perform(action);
        };
        command.enabled = [this, action = row.action] {
            const ScreenshotOverlayState* overlay = front();
            return overlay && overlay->canPerform(action);
        };
        commands.push_back(std::move(command));
    }
    m_registration = registry.add(std::move(commands));
}

OverlayCommands::~OverlayCommands() = default;

// Audio recording and presentation need no region: their key closes the overlay as Esc does and
// starts the feature through its own command. The key is live while that feature runs.
Command OverlayCommands::leavingCommand(const CaptureModeShortcut& row)
{
    const bool audio = row.target == CaptureModeTarget::audio;
    Command command;
    command.id = row.commandId();
    command.scope = CommandScope::overlay;
    command.feature = audio ? Feature::audioRecording : Feature::presentation;
    command.labelKey = row.titleKey;
    command.symbol = row.symbol;
    command.defaultShortcut = row.keyLabel();
    const QString starts = QString::fromUtf16(audio ? OverlayCommandIds::startsAudioRecording
                                                    : OverlayCommandIds::startsPresentation);
    command.run = [this, starts] {
        ScreenshotOverlayState* overlay = front();
        if (!overlay || !m_registry.contains(starts)) return;
        overlay->perform(OverlayKeyAction::cancel);
        m_registry.trigger(starts);
    };
    command.enabled = [this, starts, feature = command.feature] {
        const ScreenshotOverlayState* overlay = front();
        return overlay && overlay->phase() == ScreenshotOverlayState::Phase::drawing &&
               m_registry.features().has(feature) && m_registry.contains(starts);
    };
    return command;
}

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

QString OverlayCommands::keyText(const OverlayKey& key)
{
    switch (key.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("Return");
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QStringLiteral("Tab");
    case Qt::Key_Slash:
    case Qt::Key_Question: {
        // Ctrl, with or without Shift, and nothing else.
        const Qt::KeyboardModifiers held = key.modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        return held == Qt::ControlModifier ? QStringLiteral("Ctrl+/") : QString();
    }
    default: break;
    }
    for (const PositionKey& position : kPositionKeys) {
        if (key.keyCode != 0 ? key.keyCode != position.keyCode : key.key != position.qtKey) continue;
        const QString text = QString::fromUtf16(position.text);
        if (position.qtKey != Qt::Key_C) return text;
        if (key.modifiers.testFlag(Qt::AltModifier)) return QStringLiteral("Alt+") + text;
        if (key.modifiers.testFlag(Qt::ShiftModifier)) return QStringLiteral("Shift+") + text;
        return text;
    }
    return modeKeyText(key);
}

Subscription OverlayCommands::enter(ScreenshotOverlayState& overlay)
{
    return m_overlays.enter(&overlay);
}

bool OverlayCommands::triggerKey(ScreenshotOverlayState& overlay, const OverlayKey& key)
{
    const QString text = keyText(key);
    if (text.isEmpty()) return false;
    const Command* command = m_registry.forShortcut(CommandScope::overlay, text);
    if (!command) return false;
    m_overlays.bringToFront([&overlay](ScreenshotOverlayState& up) { return &up == &overlay; });
    const QString id = command->id;
    return m_registry.trigger(id);
}

} // namespace tulvo

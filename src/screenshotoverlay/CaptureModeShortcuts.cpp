#include "screenshotoverlay/CaptureModeShortcuts.h"

#include "core/CommandRegistry.h"

#include <algorithm>

namespace tulvo {

CaptureModeTarget captureModeTarget(ScreenshotOverlay::Mode mode)
{
    switch (mode) {
    case ScreenshotOverlay::Mode::annotate: return CaptureModeTarget::annotate;
    case ScreenshotOverlay::Mode::captureText: return CaptureModeTarget::captureText;
    case ScreenshotOverlay::Mode::scrollCapture: return CaptureModeTarget::scrollCapture;
    case ScreenshotOverlay::Mode::record: return CaptureModeTarget::record;
    case ScreenshotOverlay::Mode::translate: return CaptureModeTarget::translate;
    }
    return CaptureModeTarget::annotate;
}

std::optional<ScreenshotOverlay::Mode> overlayMode(CaptureModeTarget target)
{
    switch (target) {
    case CaptureModeTarget::annotate: return ScreenshotOverlay::Mode::annotate;
    case CaptureModeTarget::captureText: return ScreenshotOverlay::Mode::captureText;
    case CaptureModeTarget::scrollCapture: return ScreenshotOverlay::Mode::scrollCapture;
    case CaptureModeTarget::record: return ScreenshotOverlay::Mode::record;
    case CaptureModeTarget::translate: return ScreenshotOverlay::Mode::translate;
    case CaptureModeTarget::audio:
    case CaptureModeTarget::presentation: return std::nullopt;
    }
    return std::nullopt;
}

bool startsImmediately(CaptureModeTarget target)
{
    return target == CaptureModeTarget::audio || target == CaptureModeTarget::presentation;
}

const CaptureModeShortcuts& CaptureModeShortcuts::all()
{
    namespace codes = CaptureModeKeyCodes;
    static const CaptureModeShortcuts table({
        {CaptureModeTarget::annotate, u's', codes::s, QStringLiteral("capture.mode.shot"),
         QStringLiteral("camera.viewfinder")},
        {CaptureModeTarget::record, u'r', codes::r, QStringLiteral("capture.mode.record"),
         QStringLiteral("record.circle")},
        {CaptureModeTarget::scrollCapture, u'l', codes::l, QStringLiteral("capture.mode.scroll"),
         QStringLiteral("scroll")},
        {CaptureModeTarget::translate, u't', codes::t, QStringLiteral("capture.mode.translate"),
         QStringLiteral("translate")},
        {CaptureModeTarget::captureText, u'e', codes::e, QStringLiteral("capture.mode.text"),
         QStringLiteral("text.viewfinder")},
        {CaptureModeTarget::audio, u'a', codes::a, QStringLiteral("capture.mode.audio"),
         QStringLiteral("mic")},
        {CaptureModeTarget::presentation, u'p', codes::p, QStringLiteral("capture.mode.present"),
         QStringLiteral("person.and.background.dotted")},
    });
    return table;
}

QString CaptureModeShortcut::commandId() const
{
    static const QString titlePrefix = QStringLiteral("capture.mode.");
    return QStringLiteral("overlay.mode.") + titleKey.mid(titlePrefix.size());
}

CaptureModeShortcuts CaptureModeShortcuts::offered(const CommandRegistry* commands)
{
    std::vector<CaptureModeShortcut> rows;
    if (!commands) return CaptureModeShortcuts(std::move(rows));
    for (CaptureModeShortcut row : all().rows()) {
        const Command* command = commands->find(row.commandId());
        if (!command) continue;
        // A key that leaves the overlay is offered while its feature runs.
        if (row.startsImmediately() && !commands->features().has(command->feature)) continue;
        row.titleKey = command->labelKey;
        row.symbol = command->symbol;
        rows.push_back(std::move(row));
    }
    return CaptureModeShortcuts(std::move(rows));
}

std::optional<CaptureModeShortcut> CaptureModeShortcuts::shortcut(std::uint32_t keyCode) const
{
    const auto found = std::ranges::find(m_rows, keyCode, &CaptureModeShortcut::keyCode);
    if (found == m_rows.end()) return std::nullopt;
    return *found;
}

std::optional<CaptureModeShortcut> CaptureModeShortcuts::shortcut(CaptureModeTarget target) const
{
    const auto found = std::ranges::find(m_rows, target, &CaptureModeShortcut::target);
    if (found == m_rows.end()) return std::nullopt;
    return *found;
}

std::optional<std::size_t> CaptureModeShortcuts::immediateGroupStart() const
{
    const auto found = std::ranges::find_if(m_rows, &CaptureModeShortcut::startsImmediately);
    if (found == m_rows.end()) return std::nullopt;
    return static_cast<std::size_t>(found - m_rows.begin());
}

bool takesModeKey(Qt::KeyboardModifiers modifiers)
{
    return !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace tulvo

#include "pinwindow/PinnedImageKeyCommands.h"

#include <optional>

namespace tulvo::PinnedImageKeyCommands {

namespace {

constexpr double kStep = 1;
constexpr double kShiftStep = 10;

std::optional<QPointF> arrowOffset(const KeyPress& press)
{
    const double step = press.modifiers.testFlag(Qt::ShiftModifier) ? kShiftStep : kStep;
    switch (press.key) {
    case Qt::Key_Left: return QPointF(-step, 0);
    case Qt::Key_Right: return QPointF(step, 0);
    case Qt::Key_Up: return QPointF(0, -step);
    case Qt::Key_Down: return QPointF(0, step);
    default: return std::nullopt;
    }
}

// The keys shared by the plain and the Ctrl tables, by what they type.
Action sharedKey(QChar typed, const PinFacts& facts)
{
    switch (typed.toLower().unicode()) {
    case '=':
    case '+': return Action::zoomIn;
    case '-': return Action::zoomOut;
    case '1': return Action::resetZoom;
    case 'o': return Action::makeOpaque;
    case 'e':
        return facts.isStillImage && facts.supportsImageText ? Action::toggleImageTextSelection
                                                             : Action::pass;
    case 't': return facts.canEditImage && facts.canTranslate ? Action::translate : Action::pass;
    case 'r': return facts.isStillImage ? Action::rotate : Action::pass;
    case 'h': return facts.isStillImage ? Action::flipHorizontally : Action::pass;
    case 'v': return facts.isStillImage ? Action::flipVertically : Action::pass;
    case ' ': return facts.hasVideoPlayer ? Action::toggleVideoPlayback : Action::pass;
    default: return Action::pass;
    }
}

// The character a key stands for: what it types, or for keys that type nothing with Ctrl held
// (Qt reports control characters or nothing), the key's own character.
QChar character(const KeyPress& press)
{
    if (press.text.size() == 1 && press.text.front().isPrint()) return press.text.front();
    if (press.key == Qt::Key_Space) return QChar(' ');
    if (press.key >= 0x20 && press.key < 0x7f) return QChar(press.key).toLower();
    return {};
}

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Outcome route(const KeyPress& press, const PinFacts& facts)
{
    if (facts.isBrowsing) return {};
    const Qt::KeyboardModifiers mods = press.modifiers & ~Qt::KeypadModifier;

    if (press.key == Qt::Key_Escape) {
        if (facts.isEditingText) return {Action::finishTextEditing};
        if (facts.isSelectingImageText) return {Action::finishImageTextSelection};
        return {Action::close};
    }
    if ((press.key == Qt::Key_Backspace || press.key == Qt::Key_Delete) && !facts.isEditingText &&
        !facts.isSelectingImageText)
        return {Action::close};
    if (!facts.isEditingText) {
        if (const auto offset = arrowOffset(press)) return {Action::move, *offset};
    }

    const QChar typed = character(press);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    if (mods.testFlag(Qt::MetaModifier) && !ctrl && typed.toLower() == QChar('h'))
        return {Action::toggleAllVisibility};

    if (!facts.isEditingText) {
        if (isReturn(press.key) &&
            !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (facts.isText) return {Action::toggleTextEditing};
            if (facts.canEditImage) return {Action::beginImageEditing};
        }
        // Plain keys, Shift allowed.
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !typed.isNull()) {
            if (typed.toLower() == QChar('s')) return {Action::toggleShadow};
            if (const Action action = sharedKey(typed, facts); action != Action::pass) return {action};
        }
    }

    if (!ctrl) return {};
    if (typed.toLower() == QChar('w')) return {Action::close};
    // While text is edited, Ctrl+X, C, V, A and Z belong to the editor.
    if (facts.isEditingText && QStringLiteral("xcvaz").contains(typed.toLower())) return {};
    if (typed.toLower() == QChar('c'))
        return {facts.isSelectingImageText && facts.hasImageTextSelection ? Action::copyImageTextSelection
                                                                          : Action::copy};
    if (typed.toLower() == QChar('s')) {
        if (!facts.isImage) return {Action::toggleShadow};
        return facts.canSave ? Outcome{Action::save} : Outcome{};
    }
    if (isReturn(press.key) && facts.isText) return {Action::toggleTextEditing};
    return {sharedKey(typed, facts)};
}

} // namespace tulvo::PinnedImageKeyCommands

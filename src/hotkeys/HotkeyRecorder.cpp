#include "hotkeys/HotkeyRecorder.h"

#include "hotkeys/HotkeyBinding.h"
#include "localization/Localizer.h"
#include "platform/SyntheticEvents.h"

namespace tulvo {

void HotkeyRecorderGroup::setActiveRecorder(std::optional<QString> id)
{
    if (active_ == id) return;
    active_ = std::move(id);
    Q_EMIT activeRecorderChanged();
}

std::optional<QString> modifierPreview(std::uint64_t flags)
{
    const std::uint32_t modifiers = hotkey_binding::modifiersFromFlags(flags);
    if (modifiers == 0) return std::nullopt;
    QString label = hotkey_binding::displayName(0, modifiers);
    // Drop the key's own label ("A" for key code 0), keeping the joining "+".
    label.chop(hotkey_binding::keyLabel(0).size());
    return label;
}

HotkeyRecorder::HotkeyRecorder(QString id, HotkeyRecorderGroup& group, const Localizer& texts,
                               std::optional<GlobalHotkeyBinding> defaultBinding, QObject* parent)
    : QObject(parent), id_(std::move(id)), group_(group), texts_(texts), defaultBinding_(defaultBinding)
{
    // Another recorder starting stops this one and drops its preview.
    connect(&group_, &HotkeyRecorderGroup::activeRecorderChanged, this, [this] {
        if (!isRecording()) preview_.reset();
        Q_EMIT changed();
    });
}

void HotkeyRecorder::setBinding(std::optional<GlobalHotkeyBinding> binding)
{
    if (binding_ == binding) return;
    binding_ = binding;
    Q_EMIT changed();
}

bool HotkeyRecorder::isRecording() const
{
    return group_.activeRecorder() == id_;
}

QString HotkeyRecorder::pillText() const
{
    if (isRecording()) {
        if (preview_) return hotkey_binding::spaced(*preview_);
        return texts_.string(QStringLiteral("hotkey.recording.short"));
    }
    if (binding_) return hotkey_binding::spaced(hotkey_binding::displayName(*binding_));
    return texts_.string(QStringLiteral("hotkey.notSet"));
}

HotkeyRecorder::TrailingControl HotkeyRecorder::trailingControl() const
{
    if (isRecording()) return TrailingControl::none;
    if (!defaultBinding_) return binding_ ? TrailingControl::clear : TrailingControl::none;
    return binding_ == defaultBinding_ ? TrailingControl::clear : TrailingControl::reset;
}

void HotkeyRecorder::click()
{
    preview_.reset();
    errorMessage_.reset();
    // The group's change signal announces the new state.
    if (isRecording())
        group_.setActiveRecorder(std::nullopt);
    else
        group_.setActiveRecorder(id_);
    Q_EMIT changed();
}

void HotkeyRecorder::stopRecording()
{
    preview_.reset();
    errorMessage_.reset();
    if (isRecording()) group_.setActiveRecorder(std::nullopt);
}

void HotkeyRecorder::edit(std::optional<GlobalHotkeyBinding> binding)
{
    binding_ = binding;
    stopRecording();
    Q_EMIT changed();
    Q_EMIT bindingEdited(binding_);
}

void HotkeyRecorder::clear()
{
    edit(std::nullopt);
}

void HotkeyRecorder::reset()
{
    edit(defaultBinding_);
}

bool HotkeyRecorder::flagsChanged(std::uint64_t flags)
{
    if (!isRecording()) return false;
    preview_ = modifierPreview(flags);
    Q_EMIT changed();
    return true;
}

bool HotkeyRecorder::keyDown(std::uint16_t keyCode, std::uint64_t flags)
{
    if (!isRecording()) return false;
    if (keyCode == KeyCodes::escape) {
        stopRecording();
        Q_EMIT changed();
        return true;
    }
    const auto recorded = hotkey_binding::bindingForKeyDown(keyCode, flags);
    if (!recorded) {
        errorMessage_ = texts_.string(QStringLiteral("hotkey.needModifier"));
        Q_EMIT changed();
        return true;
    }
    edit(recorded);
    return true;
}

} // namespace tulvo

#include "hotkeys/HotkeyRecorder.h"

#include "hotkeys/HotkeyBinding.h"
#include "localization/Localizer.h"
#include "platform/SyntheticEvents.h"

namespace tulvo {

void HotkeyRecorderGroup::setActiveRecorder(std::optional<QString> id)
{
    if (m_active == id) return;
    m_active = std::move(id);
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
    : QObject(parent), m_id(std::move(id)), m_group(group), m_texts(texts), m_defaultBinding(defaultBinding)
{
    // Another recorder starting stops this one and drops its preview.
    connect(&m_group, &HotkeyRecorderGroup::activeRecorderChanged, this, [this] {
        if (!isRecording()) m_preview.reset();
        Q_EMIT changed();
    });
}

void HotkeyRecorder::setBinding(std::optional<GlobalHotkeyBinding> binding)
{
    if (m_binding == binding) return;
    m_binding = binding;
    Q_EMIT changed();
}

bool HotkeyRecorder::isRecording() const
{
    return m_group.activeRecorder() == m_id;
}

QString HotkeyRecorder::pillText() const
{
    if (isRecording()) {
        if (m_preview) return hotkey_binding::spaced(*m_preview);
        return m_texts.string(QStringLiteral("hotkey.recording.short"));
    }
    if (m_binding) return hotkey_binding::spaced(hotkey_binding::displayName(*m_binding));
    return m_texts.string(QStringLiteral("hotkey.notSet"));
}

HotkeyRecorder::TrailingControl HotkeyRecorder::trailingControl() const
{
    if (isRecording()) return TrailingControl::none;
    if (!m_defaultBinding) return m_binding ? TrailingControl::clear : TrailingControl::none;
    return m_binding == m_defaultBinding ? TrailingControl::clear : TrailingControl::reset;
}

void HotkeyRecorder::click()
{
    m_preview.reset();
    m_errorMessage.reset();
    // The group's change signal announces the new state.
    if (isRecording())
        m_group.setActiveRecorder(std::nullopt);
    else
        m_group.setActiveRecorder(m_id);
    Q_EMIT changed();
}

void HotkeyRecorder::stopRecording()
{
    m_preview.reset();
    m_errorMessage.reset();
    if (isRecording()) m_group.setActiveRecorder(std::nullopt);
}

void HotkeyRecorder::edit(std::optional<GlobalHotkeyBinding> binding)
{
    m_binding = binding;
    // Ending the recording may show the stored binding again (the shortcuts are registered anew):
    // what was edited is what the user chose.
    stopRecording();
    Q_EMIT changed();
    Q_EMIT bindingEdited(binding);
}

void HotkeyRecorder::clear()
{
    edit(std::nullopt);
}

void HotkeyRecorder::reset()
{
    edit(m_defaultBinding);
}

bool HotkeyRecorder::flagsChanged(std::uint64_t flags)
{
    if (!isRecording()) return false;
    m_preview = modifierPreview(flags);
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
        m_errorMessage = m_texts.string(QStringLiteral("hotkey.needModifier"));
        Q_EMIT changed();
        return true;
    }
    edit(recorded);
    return true;
}

} // namespace tulvo

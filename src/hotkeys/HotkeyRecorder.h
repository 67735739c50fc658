#pragma once

// The logic of the shortcut recorder of the settings: a pill that shows a shortcut, records the next
// valid key combination when clicked, refuses combinations without Ctrl, Alt or Super, and offers a
// clear or a reset button. The recorders of one settings page share a HotkeyRecorderGroup, so at
// most one of them records at a time and starting one stops the other.
//
// While recording, every key press and modifier change of the program goes to the recorder: a
// modifier change shows the held modifiers as the preview, Escape (with any modifiers) cancels, a
// valid combination becomes the binding and ends recording, anything else shows the refusal and
// recording goes on. The recorder does not look for conflicts with other shortcuts.

#include "settings/SettingsChoices.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

class Localizer;

class HotkeyRecorderGroup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The id of the recorder that records now; none when none does.
    const std::optional<QString>& activeRecorder() const { return m_active; }
    void setActiveRecorder(std::optional<QString> id);

Q_SIGNALS:
    void activeRecorderChanged();

private:
    std::optional<QString> m_active;
};

class HotkeyRecorder : public QObject {
    Q_OBJECT
public:
    enum class TrailingControl { none, clear, reset };

    HotkeyRecorder(QString id, HotkeyRecorderGroup& group, const Localizer& texts,
                   std::optional<GlobalHotkeyBinding> defaultBinding = std::nullopt,
                   QObject* parent = nullptr);

    const QString& id() const { return m_id; }
    const std::optional<GlobalHotkeyBinding>& binding() const { return m_binding; }
    // Shows a binding edited elsewhere; writes nothing back.
    void setBinding(std::optional<GlobalHotkeyBinding> binding);
    const std::optional<GlobalHotkeyBinding>& defaultBinding() const { return m_defaultBinding; }
    bool isRecording() const;
    const std::optional<QString>& preview() const { return m_preview; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    QString pillText() const;
    TrailingControl trailingControl() const;

    // A click on the pill: starts recording, or stops it when it records.
    void click();
    void clear();
    void reset();

    // The program's key events while recording; true when the recorder took the event (it always
    // does while recording), false when it is not recording.
    bool flagsChanged(std::uint64_t flags);
    bool keyDown(std::uint16_t keyCode, std::uint64_t flags);

Q_SIGNALS:
    // Anything shown changed.
    void changed();
    // The user recorded, cleared or reset the binding.
    void bindingEdited(std::optional<GlobalHotkeyBinding> binding);

private:
    void stopRecording();
    void edit(std::optional<GlobalHotkeyBinding> binding);

    QString m_id;
    HotkeyRecorderGroup& m_group;
    const Localizer& m_texts;
    std::optional<GlobalHotkeyBinding> m_defaultBinding;
    std::optional<GlobalHotkeyBinding> m_binding;
    std::optional<QString> m_preview;
    std::optional<QString> m_errorMessage;
};

// The held modifiers by their names, "Ctrl+Alt+" style without the key; none when none is held.
std::optional<QString> modifierPreview(std::uint64_t flags);

} // namespace tulvo

#pragma once

// The shortcut recorder of the settings as a widget: a capsule that shows the shortcut (or the
// recording prompt and the held modifiers), a clear or reset button over its trailing edge, and the
// refusal under it. A click on the capsule starts recording; while it records, the widget filters
// every key press and modifier change of the program into its HotkeyRecorder and swallows what the
// recorder takes, menu and window shortcuts included.
//
// The widget does not know the desktop's key codes: it is given the function that turns a key event
// into the key code of the bindings (the program maps the event's native scan code through its X11
// key grabs; tests use a table).

#include "hotkeys/HotkeyRecorder.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;

namespace tulvo {

class HotkeyRecorderWidget : public QWidget {
    Q_OBJECT
public:
    // The key code of the pressed key in the bindings' vocabulary; none for a key it does not know.
    using KeyCodeMapping = std::function<std::optional<std::uint16_t>(const QKeyEvent&)>;

    // Measures of the control, in device-independent pixels.
    static constexpr int kSpacing = 4;
    static constexpr int kPillMinimumWidth = 96;
    static constexpr int kPillLeadingPadding = 14;
    static constexpr int kPillTrailingPadding = 26;
    static constexpr int kPillVerticalPadding = 6;
    static constexpr int kPillFontPixelSize = 13;
    static constexpr int kTrailingButtonSize = 18;
    static constexpr int kTrailingButtonInset = 5;
    static constexpr int kTrailingSymbolSize = 11;

    HotkeyRecorderWidget(QString id, HotkeyRecorderGroup& group, const Localizer& texts,
                         KeyCodeMapping keyCodeFor,
                         std::optional<GlobalHotkeyBinding> defaultBinding = std::nullopt,
                         QWidget* parent = nullptr);
    ~HotkeyRecorderWidget() override;

    HotkeyRecorder& recorder() { return m_recorder; }
    const HotkeyRecorder& recorder() const { return m_recorder; }

    // The parts, for tests and accessibility.
    QAbstractButton* pill() const { return m_pill; }
    QAbstractButton* trailingButton() const { return m_trailing; }
    QLabel* refusalLabel() const { return m_refusal; }

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void styleRefusal();
    void syncKeyFilter();
    bool handleKey(QKeyEvent& event);

    const Localizer& m_texts;
    HotkeyRecorder m_recorder;
    KeyCodeMapping m_keyCodeFor;
    QAbstractButton* m_pill = nullptr;
    QAbstractButton* m_trailing = nullptr;
    QLabel* m_refusal = nullptr;
    bool m_filtering = false;
};

// The modifier flags of the bindings' vocabulary (Ctrl is Command, Super is Control, Alt is Option)
// held after `event`: a modifier key's own press or release counts, whichever way the platform
// reports it.
std::uint64_t hotkeyFlagsAfter(const QKeyEvent& event);

} // namespace tulvo

#pragma once

// The rows of chrome buttons that give a pin its one-click actions and its mode switches. None of
// them changes the pin itself: they show the pin's state (which symbol, tooltip and highlight) and
// call what their owner gave them. Each follows the state as it changes, wherever the change comes
// from. Tooltips are localized texts, looked up each time a button changes.
//
//   transform panel   rotate; the Live Text switch where the desktop can read text in images
//   text-edit panel   edit the text / finish editing
//   browse panel      browse the content / finish browsing
//   font-size toggle  shows or hides a text pin's font-size slider (a bare button, placed in the
//                     actions panel)
//   actions panel     [font-size toggle] [edit] copy close
//
// A mode button that is on shows a checkmark, highlighted; pressing it again turns the mode off
// through the same callback. Main thread.

#include "pinchrome/PinnedChromeCapsule.h"
#include "pinchrome/PinnedImageChromeIconButton.h"

#include <functional>

namespace tulvo {

class Localizer;
class PinnedImageSessionController;

class PinnedImageTransformControlsView final : public PinnedChromeCapsule {
public:
    PinnedImageTransformControlsView(PinnedImageSessionController& sessionController, const Localizer& texts,
                                     std::function<void()> onRotate,
                                     std::function<void()> onToggleImageTextSelection,
                                     bool showsImageTextSelection, QWidget* parent = nullptr);

private:
    void refresh();

    PinnedImageSessionController& m_sessionController;
    const Localizer& m_texts;
    std::function<void()> m_onRotate;
    std::function<void()> m_onToggleImageTextSelection;
    PinnedImageChromeIconButton* m_rotate;
    PinnedImageChromeIconButton* m_selectText = nullptr;
};

// A capsule with one button that turns a mode of the pin on and off, its look following the mode.
class PinnedModeToggleView : public PinnedChromeCapsule {
public:
    struct Mode {
        bool (PinnedImageSessionController::*isOn)() const;
        void (PinnedImageSessionController::*changed)(bool);
        const char* symbol;
        const char* offHelpKey;
        const char* onHelpKey;
    };

    PinnedModeToggleView(PinnedImageSessionController& sessionController, const Localizer& texts, Mode mode,
                         std::function<void()> onToggle, QWidget* parent);

private:
    void refresh();

    PinnedImageSessionController& m_sessionController;
    const Localizer& m_texts;
    Mode m_mode;
    std::function<void()> m_onToggle;
    PinnedImageChromeIconButton* m_button;
};

// Editing a text pin's text.
class PinnedTextEditView final : public PinnedModeToggleView {
public:
    PinnedTextEditView(PinnedImageSessionController& sessionController, const Localizer& texts,
                       std::function<void()> onToggleEdit, QWidget* parent = nullptr);
};

// Browsing a pin's live content.
class PinnedBrowseToggleView final : public PinnedModeToggleView {
public:
    PinnedBrowseToggleView(PinnedImageSessionController& sessionController, const Localizer& texts,
                           std::function<void()> onToggle, QWidget* parent = nullptr);
};

class PinnedFontSizeToggleButton final : public PinnedImageChromeIconButton {
public:
    PinnedFontSizeToggleButton(PinnedImageSessionController& sessionController, const Localizer& texts,
                               std::function<void()> onToggle, QWidget* parent = nullptr);

private:
    void refresh();

    PinnedImageSessionController& m_sessionController;
    const Localizer& m_texts;
    std::function<void()> m_onToggle;
};

class PinnedImageActionsView final : public PinnedChromeCapsule {
public:
    // `onEdit` empty: no edit button. `fontSizeToggle` (taken over) stands first when given.
    PinnedImageActionsView(const Localizer& texts, std::function<void()> onCopy,
                           std::function<void()> onClose, std::function<void()> onEdit = {},
                           QWidget* fontSizeToggle = nullptr, QWidget* parent = nullptr);
};

} // namespace tulvo

#pragma once

// What every annotation editor of the program shares, made once by the application: the editor's
// view of the clipboard, the element clipboard (an element copied in one editor pastes in another),
// the recent colours, the one tooltip bubble and colour panel, and the editor's commands, which are
// registered once for every editor on screen. The capture editors (window and in place) and the pins
// marked up in place take them from here, so they live as long as the longest of those: pins outlive
// any capture session and may be marked up when no capture ever ran.
//
// The parts are made on first use, when the clipboard and the text recognition the program opens at
// launch are there.
//
// Main thread.

#include "core/Subscription.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class CommandRegistry;
class DesktopAppearance;
class GeneralPasteboard;
class LocalizationManager;
class MainQueue;
class OwnPasteboardLedger;
class ScreenshotTextRecognition;
class SettingsService;

class EditorTranslation;

namespace editor {
struct EditorServices;
} // namespace editor

namespace editorview {
struct ToolbarContext;
} // namespace editorview

class AnnotationEditorServices {
public:
    // Each reference must outlive the services.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        LocalizationManager& texts;
        // The clipboard writes of this program, which the editor's clipboard does not read back as copies.
        std::shared_ptr<OwnPasteboardLedger> ownPasteboardWrites;
        SettingsService& settings;
        // The clipboard the program records (opened at launch, after the services are made).
        const std::shared_ptr<GeneralPasteboard>& pasteboard;
        // Whether the desktop looks dark now (the toolbars' look).
        const DesktopAppearance& appearance;
        CommandRegistry& commands;
        // Reading a picture's text (made at launch, after the services): whether the editor's OCR
        // command is offered to the editors that read text.
        const std::shared_ptr<ScreenshotTextRecognition>& textRecognition;
        // Translation, where the program translates; none: the editor's translate command is not
        // offered.
        EditorTranslation* translation = nullptr;
    };

    explicit AnnotationEditorServices(Deps deps);
    ~AnnotationEditorServices();
    AnnotationEditorServices(const AnnotationEditorServices&) = delete;
    AnnotationEditorServices& operator=(const AnnotationEditorServices&) = delete;

    editor::EditorServices editorServices();
    // The toolbar's shared controls, in the program's look as it is now.
    editorview::ToolbarContext toolbarContext();
    // The editor's clipboard follows the desktop's while an editor is open: until the subscription
    // ends. It may end after the services are gone.
    [[nodiscard]] Subscription editorOpened();
    // The program's look as its appearance setting and the desktop make it now.
    bool looksDark() const;

private:
    struct Parts;
    Parts& parts();

    Deps m_deps;
    std::unique_ptr<Parts> m_parts;
};

} // namespace tulvo

#pragma once

// The annotation editor of the application: one element clipboard, one list of recent colours, one
// tooltip bubble and one colour panel shared by every editor; the editor window the capture card's
// edit and the panel's Annotate open; and the in-place editors the selection overlay marks regions
// up with. Made by the screen-capture module, which owns the save dialog the window saves through.
//
// Main thread.

#include "annotation/AnnotationEditorOpening.h"
#include "screenshotoverlay/InPlaceAnnotationEditor.h"

#include <functional>
#include <memory>

namespace tulvo {

class AnnotationFileSaver;
class BackgroundExecutor;
class Clock;
class CommandRegistry;
class DesktopAppearance;
class GeneralPasteboard;
class LocalizationManager;
class MainQueue;
class OwnPasteboardLedger;
class SettingsService;
class ToastShowing;

namespace editor {
class AnnotationElementClipboard;
class PasteboardEditorClipboard;
class RecentAnnotationColors;
struct EditorServices;
} // namespace editor
namespace editorview {
class AnnotationColorPanel;
class AnnotationTooltip;
class AnnotationWindowController;
class EditorCommands;
struct ToolbarContext;
} // namespace editorview

class EditorModule final : public AnnotationEditorOpening, public InPlaceAnnotationEditorFactory {
public:
    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        LocalizationManager& texts;
        // The clipboard writes of this program, which the editor's clipboard does not read back as copies.
        std::shared_ptr<OwnPasteboardLedger> ownPasteboardWrites;
        SettingsService& settings;
        std::shared_ptr<GeneralPasteboard> pasteboard;
        AnnotationFileSaver& saver;
        ToastShowing& feedback;
        // Whether the desktop looks dark now (the toolbar's look).
        const DesktopAppearance& appearance;
        CommandRegistry& commands;
    };

    explicit EditorModule(Deps deps);
    ~EditorModule() override;
    EditorModule(const EditorModule&) = delete;
    EditorModule& operator=(const EditorModule&) = delete;

    void present(const QImage& image, double scale, std::function<void(const AnnotationResult&)> onResult,
                 SavePreparation prepareSave) override;
    std::unique_ptr<InPlaceAnnotationEditor> makeEditor(const QImage& regionImage, double scale,
                                                        QWidget* parent) override;

private:
    editor::EditorServices editorServices();
    editorview::ToolbarContext toolbarContext();
    // The program's look as its appearance setting and the desktop make it now.
    bool looksDark() const;

    Deps m_deps;
    // Shared with the editors' close hooks, which may run after the module is gone (an overlay
    // marking up in place is deleted later than the module that made its editor).
    std::shared_ptr<editor::PasteboardEditorClipboard> m_clipboard;
    std::unique_ptr<editor::AnnotationElementClipboard> m_elements;
    std::unique_ptr<editor::RecentAnnotationColors> m_recentColors;
    std::unique_ptr<editorview::AnnotationTooltip> m_tooltip;
    std::unique_ptr<editorview::AnnotationColorPanel> m_colorPanel;
    std::unique_ptr<editorview::EditorCommands> m_commands;
    std::unique_ptr<editorview::AnnotationWindowController> m_windows;
};

} // namespace tulvo

#pragma once

// The annotation editor of screen capture: the editor window the capture card's edit and the
// panel's Annotate open, and the in-place editors the selection overlay marks regions up with, over
// the editor services every editor of the program shares. Made by the screen-capture module, which
// owns the save dialog the window saves through.
//
// Main thread.

#include "annotation/AnnotationEditorOpening.h"
#include "screenshotoverlay/InPlaceAnnotationEditor.h"

#include <functional>
#include <memory>

namespace tulvo {

class AnnotationEditorServices;
class AnnotationFileSaver;
class ToastShowing;

namespace editorview {
class AnnotationWindowController;
} // namespace editorview

class EditorModule final : public AnnotationEditorOpening, public InPlaceAnnotationEditorFactory {
public:
    // Each reference must outlive the module.
    struct Deps {
        // The clipboards, colours, bubbles and commands every editor shares.
        AnnotationEditorServices& services;
        AnnotationFileSaver& saver;
        ToastShowing& feedback;
    };

    explicit EditorModule(Deps deps);
    ~EditorModule() override;
    EditorModule(const EditorModule&) = delete;
    EditorModule& operator=(const EditorModule&) = delete;

    void present(const QImage& image, double scale, std::function<void(const AnnotationResult&)> onResult,
                 SavePreparation prepareSave) override;
    // Opens editors that start translating their picture (a capture card's translate).
    AnnotationEditorOpening& translating() { return m_translating; }
    std::unique_ptr<InPlaceAnnotationEditor> makeEditor(const QImage& regionImage, double scale,
                                                        QWidget* parent) override;

private:
    class Translating final : public AnnotationEditorOpening {
    public:
        explicit Translating(EditorModule& module) : m_module(module) {}
        void present(const QImage& image, double scale, std::function<void(const AnnotationResult&)> onResult,
                     SavePreparation prepareSave) override;

    private:
        EditorModule& m_module;
    };

    void open(const QImage& image, double scale, std::function<void(const AnnotationResult&)> onResult,
              SavePreparation prepareSave, bool translating);

    Deps m_deps;
    std::unique_ptr<editorview::AnnotationWindowController> m_windows;
    Translating m_translating{*this};
};

} // namespace tulvo

#pragma once

// Translating a still image pin in place: the pin's annotation editor has a translate mode, and a
// pin offers its translate command (the menu's Translate, the T key) only while a translation
// engine can be used. The application answers this with its translation availability and the
// editor's translate mode; a build without translation gives none, and no pin offers translate.
//
// Main thread.

#include <QString>

namespace tulvo {

namespace editor {
class AnnotationEditorController;
}

class PinnedImageTranslating {
public:
    virtual ~PinnedImageTranslating() = default;

    // Whether a translation engine can be used now.
    virtual bool isAvailable() const = 0;
    // Whether the editor `model` is in translate mode.
    virtual bool translateMode(const editor::AnnotationEditorController& model) const = 0;
    // Turns the editor's translate mode on (which translates its picture) or off.
    virtual void toggleTranslate(editor::AnnotationEditorController& model) = 0;
    // Appends one line to the translation log.
    virtual void writeLog(const QString& line) = 0;

protected:
    PinnedImageTranslating() = default;
    PinnedImageTranslating(const PinnedImageTranslating&) = default;
    PinnedImageTranslating& operator=(const PinnedImageTranslating&) = default;
};

} // namespace tulvo

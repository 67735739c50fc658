#pragma once

// What the annotation editors ask of translation: the pipeline that reads and translates a picture,
// the rest of what an editor's translate mode asks, and the compact dictionary entry its translate
// row shows for a single word. Translation offers it where the desktop lets it translate; without it
// the editor's translate command is not offered.
//
// Main thread.

#include <QString>

#include <optional>

class QWidget;

namespace tulvo {

class TranslationPipeline;
struct DictionaryEntry;

namespace editor {
class EditorTranslationHost;
} // namespace editor

class EditorTranslation {
public:
    virtual ~EditorTranslation() = default;

    virtual TranslationPipeline& translationPipeline() = 0;
    virtual editor::EditorTranslationHost& editorTranslationHost() = 0;
    // The compact entry of one word, a child of `parent`.
    virtual QWidget* dictionaryEntryView(const DictionaryEntry& entry,
                                         const std::optional<QString>& detectedLanguage, QWidget* parent) = 0;

protected:
    EditorTranslation() = default;
    EditorTranslation(const EditorTranslation&) = default;
    EditorTranslation& operator=(const EditorTranslation&) = default;
};

} // namespace tulvo

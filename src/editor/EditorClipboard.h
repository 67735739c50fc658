#pragma once

// What the annotation editor needs of the desktop clipboard: a counter that changes with every
// change of its contents (so a copied element can tell whether something else was copied since),
// the image it may hold (as a file or as encoded bytes), and writing text as the program's own
// derived copy, which the clipboard history does not record a second time. A clipboard read off the
// main thread may still be reading what was copied last; until it has, it offers no image for it.
//
// Main thread only. The application answers with the X11 clipboard; tests with a fake.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo::editor {

class EditorClipboard {
public:
    virtual ~EditorClipboard() = default;

    virtual std::int64_t changeCount() const = 0;
    // The first local image file the clipboard names, when it names one.
    virtual std::optional<QString> imageFilePath() const = 0;
    // Encoded image bytes (PNG, JPEG, ...) the clipboard holds, when it holds any.
    virtual std::optional<QByteArray> imageData() const = 0;
    // False when the clipboard refused the text.
    virtual bool writeOwnText(const QString& text) = 0;

    // Whether the present content is still being read: imageFilePath() and imageData() answer for
    // it once it has been.
    virtual bool isReading() const { return false; }
    // Runs `done` on the main thread once the present content has been read (at once when it has);
    // never when reading stops first (no editor is open any more).
    virtual void afterReading(std::function<void()> done) { done(); }

protected:
    EditorClipboard() = default;
    EditorClipboard(const EditorClipboard&) = default;
    EditorClipboard& operator=(const EditorClipboard&) = default;
};

} // namespace tulvo::editor

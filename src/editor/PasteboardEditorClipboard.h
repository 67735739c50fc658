#pragma once

// The desktop clipboard as the annotation editor sees it. Reading the clipboard waits for the
// program that owns it, so the main thread never reads: while an editor is open, every change is
// read on a queue of its own and its picture kept as PNG bytes (or, for a copied picture file, its
// path), and a paste takes what was read last. Text
// the editor copies is written as our own derived copy.

#include "core/Lifetime.h"
#include "editor/EditorClipboard.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tulvo {

class GeneralPasteboard;
class MainQueue;
class OwnPasteboardLedger;
class SerialQueue;
class BackgroundExecutor;

namespace editor {

class PasteboardEditorClipboard final : public EditorClipboard {
public:
    PasteboardEditorClipboard(std::shared_ptr<GeneralPasteboard> pasteboard,
                              std::shared_ptr<OwnPasteboardLedger> ownWrites, BackgroundExecutor& executor,
                              std::shared_ptr<MainQueue> mainQueue);
    ~PasteboardEditorClipboard() override;

    // Reading follows the clipboard while at least one editor is open.
    void editorOpened();
    void editorClosed();

    std::int64_t changeCount() const override;
    std::optional<QString> imageFilePath() const override;
    std::optional<QByteArray> imageData() const override;
    bool writeOwnText(const QString& text) override;

private:
    void readNow();

    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::shared_ptr<OwnPasteboardLedger> m_ownWrites;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::unique_ptr<SerialQueue> m_reads;
    int m_openEditors = 0;
    std::shared_ptr<void> m_subscription;
    // What the last read found: the picture as PNG bytes, or else a picture file named.
    struct Picture {
        std::optional<QByteArray> png;
        std::optional<QString> filePath;
    };
    Picture m_picture;
    int m_readCount = -1;
    Lifetime m_lifetime; // last: ends first
};

} // namespace editor
} // namespace tulvo

#pragma once

// The desktop clipboard as the annotation editor sees it. Reading the clipboard waits for the
// program that owns it, so the main thread never reads: while an editor is open, every change is
// read on a queue of its own, and what it holds for a picture is kept as the clipboard offers it
// (the picture file it names, the encoded picture bytes), so that a paste imports it exactly as a
// drop of the same file or bytes. A paste that comes while the latest copy is still being read
// waits for that read (afterReading). Text the editor copies is written as our own derived copy.

#include "core/Lifetime.h"
#include "editor/EditorClipboard.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    bool isReading() const override;
    void afterReading(std::function<void()> done) override;

private:
    // What one read found: the first picture file the clipboard names and its picture's encoded
    // bytes, either or both.
    struct Picture {
        std::optional<QString> filePath;
        std::optional<QByteArray> data;
    };

    void readNow();
    void readArrived(int count, Picture picture);

    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::shared_ptr<OwnPasteboardLedger> m_ownWrites;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::unique_ptr<SerialQueue> m_reads;
    int m_openEditors = 0;
    std::shared_ptr<void> m_subscription;
    // The last read asked for, and the content the last read that arrived found (with its count).
    int m_askedCount = -1;
    int m_readCount = -1;
    Picture m_picture;
    // Pastes waiting for the present content to be read.
    std::vector<std::function<void()>> m_waiting;
    Lifetime m_lifetime; // last: ends first
};

} // namespace editor
} // namespace tulvo

#include "editor/PasteboardEditorClipboard.h"

#include "core/MainQueue.h"
#include "core/SerialQueue.h"
#include "core/Subscription.h"
#include "editor/ClipboardImageReader.h"
#include "pasteboard/OwnPasteboard.h"
#include "platform/GeneralPasteboard.h"

#include <utility>

namespace tulvo::editor {

PasteboardEditorClipboard::PasteboardEditorClipboard(std::shared_ptr<GeneralPasteboard> pasteboard,
                                                     std::shared_ptr<OwnPasteboardLedger> ownWrites,
                                                     BackgroundExecutor& executor,
                                                     std::shared_ptr<MainQueue> mainQueue)
    : m_pasteboard(std::move(pasteboard)), m_ownWrites(std::move(ownWrites)),
      m_mainQueue(std::move(mainQueue)),
      m_reads(std::make_unique<SerialQueue>(executor, "annotation editor clipboard reads"))
{
}

PasteboardEditorClipboard::~PasteboardEditorClipboard()
{
    m_lifetime.end();
    m_subscription.reset();
    // The queued reads use the clipboard: they finish before it may go.
    m_reads.reset();
}

void PasteboardEditorClipboard::editorOpened()
{
    if (m_openEditors++ > 0 || !m_pasteboard) return;
    // Change events come on the clipboard's thread; the read starts from the main thread.
    auto subscription = std::make_shared<Subscription>(m_pasteboard->observeChanges(
        [mainQueue = m_mainQueue, readNow = m_lifetime.bind([this] { readNow(); })] {
            mainQueue->async(readNow);
        }));
    m_subscription = subscription;
    readNow();
}

void PasteboardEditorClipboard::editorClosed()
{
    if (m_openEditors == 0 || --m_openEditors > 0) return;
    m_subscription.reset();
    m_picture = {};
    m_askedCount = -1;
    m_readCount = -1;
    m_waiting.clear();
}

void PasteboardEditorClipboard::readNow()
{
    if (m_openEditors == 0) return;
    const int count = m_pasteboard->changeCount();
    if (count == m_askedCount) return;
    m_askedCount = count;
    // Only the bytes travel: the paste decodes and bounds them as a drop does, so nothing here
    // holds up the next copy's read.
    auto arrived =
        m_lifetime.bind([this, count](Picture picture) { readArrived(count, std::move(picture)); });
    m_reads->async([pasteboard = m_pasteboard, mainQueue = m_mainQueue, arrived]() mutable {
        Picture picture;
        picture.filePath = ClipboardImageReader::currentImageFile(*pasteboard);
        picture.data = ClipboardImageReader::currentImageData(*pasteboard);
        mainQueue->async([arrived, picture = std::move(picture)]() mutable { arrived(std::move(picture)); });
    });
}

void PasteboardEditorClipboard::readArrived(int count, Picture picture)
{
    if (m_openEditors == 0) return;
    // An answer older than what was read already changes nothing.
    if (count < m_readCount) return;
    m_readCount = count;
    m_picture = std::move(picture);
    if (isReading()) {
        // Something was copied since: the pastes wait for that copy, which may not have been asked
        // for yet (a clipboard without change events, an event still on its way).
        readNow();
        return;
    }
    std::vector<std::function<void()>> waiting = std::exchange(m_waiting, {});
    for (std::function<void()>& done : waiting)
        done();
}

std::int64_t PasteboardEditorClipboard::changeCount() const
{
    return m_pasteboard ? m_pasteboard->changeCount() : 0;
}

std::optional<QString> PasteboardEditorClipboard::imageFilePath() const
{
    if (m_readCount != changeCount()) return std::nullopt;
    return m_picture.filePath;
}

std::optional<QByteArray> PasteboardEditorClipboard::imageData() const
{
    if (m_readCount != changeCount()) return std::nullopt;
    return m_picture.data;
}

bool PasteboardEditorClipboard::writeOwnText(const QString& text)
{
    return m_pasteboard &&
           OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *m_pasteboard, m_ownWrites.get());
}

bool PasteboardEditorClipboard::isReading() const
{
    return m_openEditors > 0 && m_pasteboard && m_readCount != changeCount();
}

void PasteboardEditorClipboard::afterReading(std::function<void()> done)
{
    if (!done) return;
    if (!isReading()) {
        if (m_openEditors > 0) done();
        return;
    }
    m_waiting.push_back(std::move(done));
    readNow();
}

} // namespace tulvo::editor

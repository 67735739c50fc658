#include "editor/PasteboardEditorClipboard.h"

#include "core/MainQueue.h"
#include "core/SerialQueue.h"
#include "core/Subscription.h"
#include "editor/ClipboardImageReader.h"
#include "pasteboard/OwnPasteboard.h"
#include "platform/GeneralPasteboard.h"

#include <QBuffer>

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
    m_readCount = -1;
}

void PasteboardEditorClipboard::readNow()
{
    if (m_openEditors == 0) return;
    const int count = m_pasteboard->changeCount();
    if (count == m_readCount) return;
    m_readCount = count;
    ClipboardImageReader::readLater(
        *m_pasteboard, *m_reads, *m_mainQueue, m_lifetime, [this, count](std::optional<QImage> image) {
            // A later change already asked again: its answer counts.
            if (count != m_readCount) return;
            // Made a PNG on the queue as well, so a paste takes the bytes as they are; without a
            // picture, the picture file the clipboard names, if any.
            auto keep = m_lifetime.bind([this, count](Picture picture) {
                if (count == m_readCount) m_picture = std::move(picture);
            });
            m_reads->async([image = std::move(image), pasteboard = m_pasteboard, mainQueue = m_mainQueue,
                            keep]() mutable {
                Picture picture;
                if (image && !image->isNull()) {
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    // Light compression: the bytes are decoded again at once.
                    if (image->save(&buffer, "PNG", 90)) picture.png = std::move(bytes);
                } else {
                    picture.filePath = ClipboardImageReader::currentImageFile(*pasteboard);
                }
                mainQueue->async(
                    [keep, picture = std::move(picture)]() mutable { keep(std::move(picture)); });
            });
        });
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
    return m_picture.png;
}

bool PasteboardEditorClipboard::writeOwnText(const QString& text)
{
    return m_pasteboard &&
           OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *m_pasteboard, m_ownWrites.get());
}

} // namespace tulvo::editor

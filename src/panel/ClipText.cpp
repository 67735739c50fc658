#include "panel/ClipText.h"

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/UTI.h"
#include "panel/OfflineTextDocument.h"
#include "pasteboard/RtfReader.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

namespace tulvo {

namespace ClipText {

std::optional<QString> wholePlainText(ClipStore& store, std::int64_t id)
{
    QString text;
    std::int64_t offset = 0;
    for (;;) {
        auto chunk = store.plainTextChunk(id, offset, wholeTextPieceBytes);
        if (!chunk || !*chunk) return std::nullopt;
        text += (*chunk)->text;
        // A store that does not move on has nothing more to give.
        if ((*chunk)->isFinal || (*chunk)->nextByteOffset <= offset) return text;
        offset = (*chunk)->nextByteOffset;
    }
}

std::optional<QString> resolvePlainText(const std::vector<Representation>& reps, std::int64_t id,
                                        ClipStore& store)
{
    const auto found = std::ranges::find(reps, UTI::plainText, &Representation::uti);
    if (found != reps.end())
        if (auto text = PlainTextDecoding::decode(found->data, UTI::plainText)) return text;
    auto preview = store.plainText(id, plainTextLimit);
    if (!preview || !*preview) return std::nullopt;
    return (*preview)->text;
}

std::unique_ptr<QTextDocument> parseRTF(const QByteArray& data, QThread* owner)
{
    if (data.size() > maxRTFBytes) return nullptr;
    std::optional<RtfReader::Result> result = RtfReader::read(data);
    if (!result) return nullptr;
    if (owner && owner != QThread::currentThread()) result->document->moveToThread(owner);
    return std::move(result->document);
}

std::unique_ptr<QTextDocument> parseHTML(const QByteArray& data, QThread* owner)
{
    if (data.size() > maxHTMLBytes) return nullptr;
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringConverter::Utf8);
    std::unique_ptr<QTextDocument> document = OfflineTextDocument::fromHtml(decoder.decode(data));
    if (owner && owner != QThread::currentThread()) document->moveToThread(owner);
    return document;
}

} // namespace ClipText

struct ClipTextReader::ChunkRead {
    std::int64_t id = 0;
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    // Bound to the owner's lifetime.
    std::function<void(PlainTextChunk)> onChunk;
    std::function<void()> onEnd;
    std::atomic<bool> cancelled = false;
};

ClipTextReader::ClipTextReader(ClipTextServices services, const Lifetime& lifetime)
    : m_services(std::move(services)), m_lifetime(lifetime)
{
}

Subscription ClipTextReader::plainTextChunks(std::int64_t id, std::function<void(PlainTextChunk)> onChunk,
                                             std::function<void()> onEnd)
{
    auto read = std::make_shared<ChunkRead>();
    read->id = id;
    read->store = m_services.store;
    read->mainQueue = m_services.mainQueue;
    read->executor = m_services.executor;
    read->onChunk = m_lifetime.bind(std::move(onChunk));
    read->onEnd = m_lifetime.bind([onEnd = std::move(onEnd)] {
        if (onEnd) onEnd();
    });
    request(read, 0, ClipText::firstChunkBytes);
    return Subscription([weak = std::weak_ptr<ChunkRead>(read)] {
        if (const auto read = weak.lock()) read->cancelled = true;
    });
}

void ClipTextReader::request(const std::shared_ptr<ChunkRead>& read, std::int64_t offset,
                             std::int64_t maxBytes)
{
    read->executor->post([read, offset, maxBytes] {
        if (read->cancelled) return;
        auto answer = read->store->plainTextChunk(read->id, offset, maxBytes);
        std::optional<PlainTextChunk> chunk;
        if (answer && *answer) chunk = std::move(**answer);
        read->mainQueue->async([read, offset, chunk = std::move(chunk)]() mutable {
            if (read->cancelled) return;
            if (!chunk) {
                read->onEnd();
                return;
            }
            const bool more = !chunk->isFinal && chunk->nextByteOffset > offset;
            const std::int64_t next = chunk->nextByteOffset;
            read->onChunk(std::move(*chunk));
            // The consumer may have stopped reading inside onChunk.
            if (more && !read->cancelled)
                request(read, next, ClipText::nextChunkBytes);
            else if (!read->cancelled)
                read->onEnd();
        });
    });
}

} // namespace tulvo

#pragma once

// The text side of a clip: its whole plain text, its rich text as a document, and a very long text
// read in pieces so that the preview can show the beginning at once.
//
// Threads. resolvePlainText, parseRTF and parseHTML block and run on any thread (the panel calls them on the
// background executor). plainTextChunks runs each store read on the executor and hands every piece
// to the consumer on the main thread, tied to the owner's lifetime; cancelling the returned
// subscription (or dropping it) stops the reading: no store call is made after that and nothing
// more is handed over.

#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/PlainText.h"
#include "core/Subscription.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;
class QThread;

namespace tulvo {

class BackgroundExecutor;
class Lifetime;
class MainQueue;

namespace ClipText {

// The store's plain text of a clip is read up to this many UTF-8 bytes.
inline constexpr std::int64_t plainTextLimit = 5'000'000;
// The first piece of a long text is small so that it shows at once; the others are larger.
inline constexpr std::int64_t firstChunkBytes = 8192;
inline constexpr std::int64_t nextChunkBytes = 65536;
// Rich text above this size is not read.
inline constexpr qsizetype maxRTFBytes = 262'144;
// HTML above this size is not read as a document (markup copied from web pages is verbose).
inline constexpr qsizetype maxHTMLBytes = 1'048'576;

// The clip's first plain-text representation when it is valid UTF-8; otherwise (no such
// representation, or not valid UTF-8, other representations not tried) the store's text of the clip;
// none when the store has none or fails.
std::optional<QString> resolvePlainText(const std::vector<Representation>& reps, std::int64_t id,
                                        ClipStore& store);

// Reads of a clip's whole text go in pieces of this many bytes.
inline constexpr std::int64_t wholeTextPieceBytes = 1'048'576;

// The clip's whole plain text, read from the store piece by piece (on the calling thread); none when
// the store has none or a read fails.
std::optional<QString> wholePlainText(ClipStore& store, std::int64_t id);

// The RTF as a document (its plain text when it is not well formed), none above maxRTFBytes. The
// document belongs to the calling thread; `owner` (when given) is the thread it is moved to.
std::unique_ptr<QTextDocument> parseRTF(const QByteArray& data, QThread* owner = nullptr);

// The HTML (in the encoding it declares, else UTF-8) as a document that loads nothing the markup
// points to: no pictures, style sheets or remote addresses. None above maxHTMLBytes. The document
// belongs to the calling thread; `owner` (when given) is the thread it is moved to.
std::unique_ptr<QTextDocument> parseHTML(const QByteArray& data, QThread* owner = nullptr);

} // namespace ClipText

struct ClipTextServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
};

class ClipTextReader {
public:
    // `lifetime` is the owner's; nothing is handed over after it has ended.
    ClipTextReader(ClipTextServices services, const Lifetime& lifetime);

    // Reads the clip's text piece by piece: `onChunk` gets each piece in order, `onEnd` runs once
    // when the text is complete, a read fails or answers nothing, or the store stops making progress
    // (a next offset that does not move forward). Neither runs after the subscription is cancelled.
    [[nodiscard]] Subscription plainTextChunks(std::int64_t id, std::function<void(PlainTextChunk)> onChunk,
                                               std::function<void()> onEnd = {});

private:
    struct ChunkRead;
    static void request(const std::shared_ptr<ChunkRead>& read, std::int64_t offset, std::int64_t maxBytes);

    ClipTextServices m_services;
    const Lifetime& m_lifetime;
};

} // namespace tulvo

#include "panel/ClipDocuments.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipKind.h"
#include "core/FileURLPathDecoder.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/PlainText.h"
#include "core/UTI.h"
#include "localization/Localizer.h"
#include "panel/ClipImages.h"
#include "panel/ClipText.h"
#include "panel/RepresentationLookup.h"
#include "pasteboard/PasteboardReader.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <utility>

namespace tulvo {

namespace ContentEditing {

std::optional<CapturedClip> editedTextClip(const QString& text, TimePoint now)
{
    if (std::ranges::all_of(text, [](QChar c) { return c.isSpace(); })) return std::nullopt;
    // Only the line breaks at the end go: an editor's last newline is not content, but indentation
    // at the start (code) is.
    QString kept = text;
    while (!kept.isEmpty() &&
           (kept.back() == u'\n' || kept.back() == u'\r' || kept.back() == QChar::LineSeparator ||
            kept.back() == QChar::ParagraphSeparator))
        kept.chop(1);

    return PasteboardReader::textClip(kept, now);
}

EditableText readEditableText(ClipStore& store, std::int64_t id, std::int64_t characterLimit)
{
    // A character takes at most four UTF-8 bytes: this many bytes hold every text the editor takes,
    // and a longer text shows as more characters than the limit or as cut by the store.
    const auto read = store.plainText(id, characterLimit * 4);
    if (!read || !*read) return {};
    const PlainTextPreview& preview = **read;
    std::int64_t characters = 0;
    for (const QChar c : preview.text)
        if (!c.isLowSurrogate()) ++characters;
    if (preview.isTruncated || characters > characterLimit) return {QString(), true};
    return {preview.text, false};
}

} // namespace ContentEditing

ClipDocuments::ClipDocuments(PanelState& state, PanelPublisher& publisher, ClipDocumentServices services,
                             const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_services(std::move(services)), m_lifetime(lifetime),
      m_mainThread(QThread::currentThread())
{
}

Cancellable ClipDocuments::attributedDocument(std::int64_t id, Done<std::shared_ptr<QTextDocument>> done)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto deliver = m_lifetime.bind(std::move(done));
    // The parsed document is handed to the main thread.
    QThread* owner = m_mainThread;
    m_services.executor->post([store = m_services.store, mainQueue = m_services.mainQueue, id, cancelled,
                               owner, deliver = std::move(deliver)]() mutable {
        const auto parse = [&]() -> std::shared_ptr<QTextDocument> {
            if (*cancelled) return nullptr;
            auto reps = store->representations(id);
            if (!reps || *cancelled) return nullptr;
            // RTF wins over HTML whatever their order, as for Quick Look.
            std::unique_ptr<QTextDocument> document;
            if (const Representation* rtf = firstOfType(*reps, UTI::rtf)) {
                if (rtf->data.size() > ClipText::maxRTFBytes) return nullptr;
                document = ClipText::parseRTF(rtf->data, owner);
            } else if (const Representation* html = firstOfType(*reps, UTI::html)) {
                document = ClipText::parseHTML(html->data, owner);
            }
            if (!document || *cancelled) return nullptr;
            return std::shared_ptr<QTextDocument>(document.release(),
                                                  [](QTextDocument* d) { d->deleteLater(); });
        };
        auto document = parse();
        mainQueue->async([deliver = std::move(deliver), cancelled, document = std::move(document)]() mutable {
            deliver(*cancelled ? nullptr : std::move(document));
        });
    });
    return Cancellable([cancelled] { *cancelled = true; });
}

void ClipDocuments::fileClipByteSize(const ClipItem& clip, Done<std::optional<std::int64_t>> done)
{
    if (clip.kind != ClipKind::fileURL) {
        m_services.mainQueue->async(m_lifetime, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    auto deliver = m_lifetime.bind(std::move(done));
    m_services.executor->post([store = m_services.store, mainQueue = m_services.mainQueue, id = clip.id,
                               deliver = std::move(deliver)]() mutable {
        std::optional<std::int64_t> total;
        if (auto reps = store->representations(id)) {
            for (const QString& path : FileURLPathDecoder::paths(*reps)) {
                // Only the metadata is read; nothing is opened.
                const QFileInfo info(path);
                if (!info.exists() || !info.isFile()) continue;
                total = total.value_or(0) + info.size();
            }
        }
        mainQueue->async([deliver = std::move(deliver), total]() mutable { deliver(total); });
    });
}

namespace {

// Longest window title a preview takes from a clip's text.
constexpr qsizetype kMaxPreviewTitleLength = 120;

} // namespace

QString ClipDocuments::previewTitle(const ClipItem& clip)
{
    if (const auto title = clip.resolvedTitle()) return *title;
    QString line = clip.preview.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.size() > kMaxPreviewTitleLength) line = line.left(kMaxPreviewTitleLength - 1) + QChar(0x2026);
    return line;
}

QuickLookPayload ClipDocuments::payloadFor(const ClipItem& clip,
                                           const StoreResult<std::vector<Representation>>& reps)
{
    // Content written to a temporary file is shown by the clip, not by the file's made-up name.
    const QString title = previewTitle(clip);
    const auto previewText = [&] {
        return QuickLookPayload::data(clip.preview.toUtf8(), QStringLiteral("txt"), title);
    };
    switch (clip.kind) {
    case ClipKind::image: {
        if (!reps) return QuickLookPayload::none();
        auto data = ClipImages::bestImageData(*reps);
        if (!data) return QuickLookPayload::none();
        return QuickLookPayload::data(std::move(*data), ClipImages::imageFileExtension(*reps), title);
    }
    case ClipKind::fileURL: {
        if (!reps) return QuickLookPayload::none();
        std::vector<QUrl> urls;
        for (const QString& path : FileURLPathDecoder::paths(*reps))
            if (QFileInfo::exists(path)) urls.push_back(QUrl::fromLocalFile(path));
        if (urls.empty()) return QuickLookPayload::none();
        return QuickLookPayload::files(std::move(urls));
    }
    default: break;
    }
    if (!reps) return previewText();
    // RTF wins over HTML whatever their order.
    if (const Representation* rtf = firstOfType(*reps, UTI::rtf))
        return QuickLookPayload::data(rtf->data, QStringLiteral("rtf"), title);
    if (const Representation* html = firstOfType(*reps, UTI::html))
        return QuickLookPayload::data(html->data, QStringLiteral("html"), title);
    if (auto utf8 = PlainTextDecoding::utf8Data(*reps))
        return QuickLookPayload::data(std::move(*utf8), QStringLiteral("txt"), title);
    return previewText();
}

void ClipDocuments::quickLookPayload(const ClipItem& clip, Done<QuickLookPayload> done)
{
    auto deliver = m_lifetime.bind(std::move(done));
    m_services.executor->post([store = m_services.store, mainQueue = m_services.mainQueue, clip,
                               deliver = std::move(deliver)]() mutable {
        auto payload = std::make_shared<QuickLookPayload>(payloadFor(clip, store->representations(clip.id)));
        mainQueue->async([deliver = std::move(deliver), payload]() mutable { deliver(std::move(*payload)); });
    });
}

void ClipDocuments::editableText(std::int64_t id, Done<ContentEditing::EditableText> done)
{
    auto deliver = m_lifetime.bind(std::move(done));
    m_services.executor->post([store = m_services.store, mainQueue = m_services.mainQueue, id,
                               deliver = std::move(deliver)]() mutable {
        auto text = std::make_shared<ContentEditing::EditableText>(
            ContentEditing::readEditableText(*store, id, tooLargeToEditLimit));
        mainQueue->async([deliver = std::move(deliver), text]() mutable { deliver(std::move(*text)); });
    });
}

void ClipDocuments::toast(const QString& key)
{
    if (!m_services.showToast) return;
    m_services.showToast(m_services.localizer ? m_services.localizer->string(key) : key);
}

void ClipDocuments::notifyTooLargeToEdit()
{
    if (QThread::currentThread() == m_mainThread) {
        toast(QStringLiteral("toast.tooLargeToEdit"));
        return;
    }
    m_services.mainQueue->async(m_lifetime, [this] { toast(QStringLiteral("toast.tooLargeToEdit")); });
}

void ClipDocuments::saveClipContentEdit(std::int64_t id, const QString& content,
                                        Done<std::optional<ClipItem>> done)
{
    std::optional<CapturedClip> clip = ContentEditing::editedTextClip(content, m_services.clock->now());
    if (!clip) {
        toast(QStringLiteral("toast.contentEmpty"));
        m_services.mainQueue->async(m_lifetime, [done = std::move(done)] {
            if (done) done(std::nullopt);
        });
        return;
    }
    auto apply = m_lifetime.bind([this, done = std::move(done)](StoreResult<ClipItem> result) {
        if (result) {
            toast(QStringLiteral("toast.saved"));
            if (done) done(std::move(*result));
            return;
        }
        toast(result.error().is(ClipStoreError::duplicateContent)
                  ? QStringLiteral("toast.identicalExists")
                  : QStringLiteral("toast.couldNotSaveChanges"));
        if (done) done(std::nullopt);
    });
    m_services.executor->post([store = m_services.store, mainQueue = m_services.mainQueue, id,
                               clip = std::move(*clip), apply = std::move(apply)]() mutable {
        auto result = std::make_shared<StoreResult<ClipItem>>(store->replaceContent(id, clip));
        mainQueue->async([apply = std::move(apply), result]() mutable { apply(std::move(*result)); });
    });
}

void ClipDocuments::setEditingPreviewContent(bool editing)
{
    if (m_state.content.isEditingPreviewContent == editing) return;
    m_state.content.isEditingPreviewContent = editing;
    m_publisher.publish(PanelTopic::contentEditing);
}

void ClipDocuments::requestContentEdit()
{
    ++m_state.content.contentEditRequestToken;
    m_publisher.publish(PanelTopic::contentEditRequest);
}

void ClipDocuments::requestPreviewReload()
{
    ++m_state.content.previewReloadToken;
    m_publisher.publish(PanelTopic::previewReload);
}

} // namespace tulvo

#include "panel/PanelPaste.h"

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/PlainText.h"
#include "diagnostics/TulvoLog.h"
#include "panel/ClipSyncing.h"
#include "panel/ClipText.h"
#include "panel/OffMainThread.h"

#include <memory>
#include <utility>

namespace tulvo {

namespace {

const QString kContentOnOtherDevice = QStringLiteral("sync.toast.contentOnOtherDevice");
const QString kDownloading = QStringLiteral("sync.toast.downloading");
const QString kDownloadFailed = QStringLiteral("sync.toast.downloadFailed");
const QString kCopied = QStringLiteral("toast.copied");
const QString kCouldNotCopy = QStringLiteral("toast.couldNotCopy");

bool needsLocalContent(ClipKind kind)
{
    return kind == ClipKind::image || kind == ClipKind::fileURL;
}

std::vector<Representation> orEmpty(StoreResult<std::vector<Representation>> result)
{
    return result ? std::move(*result) : std::vector<Representation>{};
}

} // namespace

PanelPaste::PanelPaste(PanelState& state, SelectionRules& selection, HistoryList& list,
                       ListNavigation& navigation, PanelToasts& toasts, const PanelRequests& requests,
                       const PointerHiding& setPointerHidden, std::shared_ptr<ClipSyncing> sync,
                       PanelServicesForList services, const Lifetime& lifetime)
    : m_state(state), m_selection(selection), m_list(list), m_navigation(navigation), m_toasts(toasts),
      m_requests(requests), m_setPointerHidden(setPointerHidden), m_sync(std::move(sync)),
      m_services(std::move(services)), m_lifetime(lifetime)
{
}

bool PanelPaste::pastesAsText(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::color:
    case ClipKind::link: return true;
    case ClipKind::image:
    case ClipKind::fileURL:
    case ClipKind::other: return false;
    }
    return false;
}

std::vector<MultiPasteSegment>
PanelPaste::multiPasteSegments(const std::vector<std::pair<ClipItem, std::optional<QString>>>& entries)
{
    std::vector<MultiPasteSegment> segments;
    QStringList pending;
    const auto closeText = [&] {
        if (pending.isEmpty()) return;
        segments.push_back({MultiPasteSegment::Text{pending.join(QLatin1Char('\n'))}});
        pending.clear();
    };
    for (const auto& [clip, text] : entries) {
        if (pastesAsText(clip.kind)) {
            // A blank or unreadable text is left out without breaking the run around it.
            if (text && !text->trimmed().isEmpty()) pending.push_back(*text);
            continue;
        }
        closeText();
        segments.push_back({MultiPasteSegment::Clip{clip}});
    }
    closeText();
    return segments;
}

void PanelPaste::pasteSelected(bool plainText)
{
    if (m_state.selection.selection.loadMoreRowSelected) {
        m_list.loadMore();
        return;
    }
    if (m_state.selection.multiSelectedIDs.size() >= 2) {
        pasteMultiSelection();
        return;
    }
    const ClipItem* selected = m_selection.selected();
    if (!selected) {
        TulvoLog::paste(
            QStringLiteral("pasteSelected skipped — no selection (items=%1)").arg(m_state.list.items.size()));
        return;
    }
    TulvoLog::paste(QStringLiteral("pasteSelected id=%1 kind=%2 length=%3 plainText=%4")
                        .arg(selected->id)
                        .arg(rawName(selected->kind))
                        .arg(selected->byteSize)
                        .arg(TulvoLog::boolText(plainText)));
    requestPaste(*selected, plainText);
}

void PanelPaste::pasteMultiSelection()
{
    std::vector<ClipItem> clips = m_navigation.multiSelectedItemsInOrder();
    if (clips.empty()) return;
    runOffMain<std::vector<MultiPasteSegment>>(
        m_services, m_lifetime,
        [clips = std::move(clips)](ClipStore& store) {
            std::vector<std::pair<ClipItem, std::optional<QString>>> entries;
            for (const ClipItem& clip : clips) {
                std::optional<QString> text;
                // The whole text: a long clip is pasted in full, as it would be on its own.
                if (pastesAsText(clip.kind)) text = ClipText::wholePlainText(store, clip.id);
                entries.emplace_back(clip, std::move(text));
            }
            return multiPasteSegments(entries);
        },
        [this](std::vector<MultiPasteSegment> segments) { applyMultiPaste(std::move(segments)); });
}

void PanelPaste::applyMultiPaste(std::vector<MultiPasteSegment> segments)
{
    if (segments.empty()) return;
    m_selection.clearMultiSelection();
    if (segments.size() >= 2) {
        m_requests.pasting->pasteSegments(segments);
        return;
    }
    if (const auto* clip = std::get_if<MultiPasteSegment::Clip>(&segments.front().value)) {
        requestPaste(clip->clip, false);
        return;
    }
    m_requests.pasting->pasteCombinedText(std::get<MultiPasteSegment::Text>(segments.front().value).text);
}

void PanelPaste::pasteShortcut(int n)
{
    const auto& items = m_state.list.items;
    if (n < 1 || n > kShortcutRows || static_cast<std::size_t>(n) > items.size()) return;
    PanelSelectionState& selection = m_state.selection;
    // As keyboard navigation does: the resting pointer must not take the selection back.
    if (selection.isMouseInListPane && !selection.listCursorHidden) {
        selection.suppressListHover = true;
        m_setPointerHidden(true);
        selection.listCursorHidden = true;
    }
    selection.selectionScrollAnchor.reset();
    const ClipItem clip = items[static_cast<std::size_t>(n - 1)];
    m_selection.setSelectedID(clip.id);
    requestPaste(clip, false);
}

void PanelPaste::startPasteQueue()
{
    std::vector<ClipItem> clips = m_navigation.multiSelectedItemsInOrder();
    if (m_requests.pasteQueue && m_state.selection.multiSelectedIDs.size() > 1 && clips.size() > 1) {
        m_requests.pasteQueue->startPasteQueue(clips);
        return;
    }
    pasteSelected(false);
}

void PanelPaste::requestPaste(const ClipItem& clip, bool plainText)
{
    if (!needsLocalContent(clip.kind)) {
        m_requests.pasting->paste(clip, plainText);
        return;
    }
    pasteWhenContentIsHere(clip, plainText);
}

void PanelPaste::pasteWhenContentIsHere(const ClipItem& clip, bool plainText)
{
    runOffMain<std::vector<Representation>>(
        m_services, m_lifetime,
        [id = clip.id](ClipStore& store) { return orEmpty(store.representations(id)); },
        [this, clip, plainText](std::vector<Representation> representations) {
            if (!representations.empty()) {
                m_requests.pasting->paste(clip, plainText);
                return;
            }
            withContentFetched(clip, [this, clip, plainText] { pasteFetched(clip, plainText); });
        });
}

void PanelPaste::withContentFetched(const ClipItem& clip, std::function<void()> fetched)
{
    if (!m_sync) {
        m_toasts.showToastKey(kContentOnOtherDevice);
        return;
    }
    // The sync answers on any thread; the panel's work happens on the main thread.
    m_sync->canDownload(
        clip.id,
        onMainThread<bool>(m_services.mainQueue, m_lifetime,
                           [this, id = clip.id, fetched = std::move(fetched)](bool canDownload) mutable {
                               if (!canDownload) {
                                   m_toasts.showToastKey(kContentOnOtherDevice);
                                   return;
                               }
                               m_toasts.showToastKey(kDownloading);
                               m_sync->downloadOriginal(
                                   id, [](double) {},
                                   onMainThread<bool>(m_services.mainQueue, m_lifetime,
                                                      [this, fetched = std::move(fetched)](bool downloaded) {
                                                          if (!downloaded) {
                                                              m_toasts.showToastKey(kDownloadFailed);
                                                              return;
                                                          }
                                                          fetched();
                                                      }));
                           }));
}

void PanelPaste::pasteFetched(const ClipItem& clip, bool plainText)
{
    runOffMain<std::vector<Representation>>(
        m_services, m_lifetime,
        [id = clip.id](ClipStore& store) { return orEmpty(store.representations(id)); },
        [this, clip, plainText](std::vector<Representation> representations) {
            if (representations.empty()) {
                m_toasts.showToastKey(kDownloadFailed);
                return;
            }
            m_requests.pasting->paste(clip, plainText);
        });
}

void PanelPaste::promoteAfterPaste(ClipID id)
{
    if (!m_list.settings().returnToTopAfterPaste) return;
    const int generation = m_state.list.listGeneration;
    runOffMain<std::optional<ClipPage>>(
        m_services, m_lifetime,
        [id, query = m_list.currentQuery(), rule = m_list.currentCategoryRule(),
         manualOrder = m_list.currentUsesManualSnippetOrder()](ClipStore& store) -> std::optional<ClipPage> {
            (void)store.touchAndPromote(id);
            auto page = store.page(query, rule, manualOrder, HistoryList::kPageSize, std::nullopt);
            if (!page) return std::nullopt;
            return std::move(*page);
        },
        [this, generation](std::optional<ClipPage> page) {
            // A list rebuilt since (another query or category) is newer than this page.
            if (!page || generation != m_state.list.listGeneration) return;
            m_list.replaceList(std::move(page->items));
            m_selection.jumpToTop();
        });
}

void PanelPaste::copyFromPointer(const ClipItem& clip)
{
    PanelSelectionState& selection = m_state.selection;
    selection.suppressListHover = false;
    if (selection.listCursorHidden) {
        m_setPointerHidden(false);
        selection.listCursorHidden = false;
    }
    selection.selectionScrollAnchor.reset();
    m_selection.setSelectedID(clip.id);

    runOffMain<StoreResult<std::vector<Representation>>>(
        m_services, m_lifetime, [id = clip.id](ClipStore& store) { return store.representations(id); },
        [this, clip](StoreResult<std::vector<Representation>> representations) {
            if (!representations) {
                m_toasts.showToastKey(kCouldNotCopy);
                return;
            }
            // Nothing stored here: the content is on another device. It is fetched first, as for
            // a paste; an empty write would wipe the user's clipboard.
            if (representations->empty()) {
                withContentFetched(clip, [this, clip] { copyToClipboard(clip); });
                return;
            }
            writeAndPromote(clip.id, *representations);
        });
}

void PanelPaste::copyToClipboard(const ClipItem& clip)
{
    runOffMain<std::vector<Representation>>(
        m_services, m_lifetime,
        [id = clip.id](ClipStore& store) { return orEmpty(store.representations(id)); },
        [this, id = clip.id](std::vector<Representation> representations) {
            if (representations.empty()) {
                m_toasts.showToastKey(kDownloadFailed);
                return;
            }
            writeAndPromote(id, representations);
        });
}

void PanelPaste::writeAndPromote(ClipID id, const std::vector<Representation>& representations)
{
    // A clipboard that refused the write: nothing was copied, and the toast must not say otherwise.
    if (!m_requests.clipboard->writeClip(representations)) {
        m_toasts.showToastKey(kCouldNotCopy);
        return;
    }
    runOffMain<bool>(
        m_services, m_lifetime, [id](ClipStore& store) { return store.touchAndPromote(id).has_value(); },
        [this](bool) { m_toasts.showToastKey(kCopied); });
}

} // namespace tulvo

#include "panel/PinRequests.h"

#include "core/BackgroundExecutor.h"
#include "core/FileURLPathDecoder.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "media/BoundedImageDecoder.h"
#include "panel/ClipFileSaving.h"
#include "panel/OffMainThread.h"
#include "panel/PreviewFileExport.h"
#include "pin/PinnedContentPayloadResolver.h"
#include "system/SecurityScopedFileAccess.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <utility>

namespace tulvo {

namespace {

const QString kCouldNotPin = QStringLiteral("toast.couldNotPin");
const QString kCouldNotAnnotate = QStringLiteral("toast.couldNotAnnotate");
const QString kCouldNotSave = QStringLiteral("toast.couldNotSave");

} // namespace

PinRequests::PinRequests(PanelState& state, SelectionRules& selection, PanelToasts& toasts,
                         const PanelRequests& requests, ClipFileSaving& fileSaving,
                         PanelServicesForList services,
                         std::shared_ptr<const SecurityScopedFileAccess> fileAccess, const Lifetime& lifetime)
    : m_state(state), m_selection(selection), m_toasts(toasts), m_requests(requests),
      m_fileSaving(fileSaving), m_services(std::move(services)),
      m_fileAccess(fileAccess ? std::move(fileAccess) : std::make_shared<const SecurityScopedFileAccess>()),
      m_lifetime(lifetime)
{
}

bool PinRequests::canPinOrAnnotate(ClipKind kind)
{
    return kind != ClipKind::color && kind != ClipKind::other;
}

void PinRequests::pinPayloads(std::vector<std::vector<Representation>> items,
                              std::function<void(const std::vector<PinnedContentPayload>&)> pin)
{
    runOffMain<std::vector<PinnedContentPayload>>(
        m_services, m_lifetime,
        [access = m_fileAccess, items = std::move(items)](ClipStore&) {
            std::vector<PinnedContentPayload> payloads;
            for (const auto& item : items)
                std::ranges::move(PinnedContentPayloadResolver::payloads(*access, item),
                                  std::back_inserter(payloads));
            return payloads;
        },
        [this, pin = std::move(pin)](std::vector<PinnedContentPayload> payloads) {
            if (payloads.empty()) {
                m_toasts.showToastKey(kCouldNotPin);
                return;
            }
            pin(payloads);
        });
}

void PinRequests::requestPinFromClipboard()
{
    if (m_requests.pinning) m_requests.pinning->pinClipboardContent();
}

void PinRequests::requestPinImage()
{
    // Without pinned windows nothing is pinned, and the clipboard and the history stay as they are.
    if (!m_requests.pinning) return;
    if (m_state.selection.multiSelectedIDs.size() > 1) {
        pinSelection();
        return;
    }
    const ClipItem* selected = m_selection.selected();
    if (!selected || !canPinOrAnnotate(selected->kind) || !m_requests.pinning->hasPinnedView(*selected))
        return;
    runOffMain<StoreResult<std::vector<Representation>>>(
        m_services, m_lifetime, [id = selected->id](ClipStore& store) { return store.representations(id); },
        [this, id = selected->id](StoreResult<std::vector<Representation>> representations) {
            if (!representations) {
                m_toasts.showToastKey(kCouldNotPin);
                return;
            }
            // The pinned clip is also left on the clipboard, as a clip the history already holds.
            if (!representations->empty()) m_requests.clipboard->writeClip(*representations);
            runOffMain<bool>(
                m_services, m_lifetime,
                [id](ClipStore& store) { return store.touchAndPromote(id).has_value(); }, [](bool) {});
            pinPayloads({*representations}, [pinning = m_requests.pinning](const auto& payloads) {
                pinning->pinImages(payloads);
            });
        });
}

void PinRequests::pinSelection()
{
    if (!m_requests.pinning) return;
    std::vector<ClipID> ids;
    for (const ClipItem& clip : m_state.list.items)
        if (m_state.selection.multiSelectedIDs.contains(clip.id) &&
            std::ranges::find(ids, clip.id) == ids.end())
            ids.push_back(clip.id);
    runOffMain<std::vector<std::vector<Representation>>>(
        m_services, m_lifetime,
        [ids = std::move(ids)](ClipStore& store) {
            // A clip that cannot be read is left out; the others are still pinned.
            std::vector<std::vector<Representation>> items;
            for (const ClipID id : ids)
                if (auto representations = store.representations(id);
                    representations && !representations->empty())
                    items.push_back(std::move(*representations));
            return items;
        },
        [this](std::vector<std::vector<Representation>> items) {
            m_selection.clearMultiSelection();
            pinPayloads(items, [pinning = m_requests.pinning](const auto& payloads) {
                pinning->pinImages(payloads);
            });
        });
}

void PinRequests::pinClip(const ClipItem& clip)
{
    if (!m_requests.pinning || !m_requests.pinning->hasPinnedView(clip)) return;
    runOffMain<StoreResult<std::vector<Representation>>>(
        m_services, m_lifetime, [id = clip.id](ClipStore& store) { return store.representations(id); },
        [this](StoreResult<std::vector<Representation>> representations) {
            if (!representations || representations->empty()) {
                m_toasts.showToastKey(kCouldNotPin);
                return;
            }
            pinPayloads({*representations}, [pinning = m_requests.pinning](const auto& payloads) {
                pinning->pinToDesktop(payloads);
            });
        });
}

void PinRequests::canPinToDesktop(const ClipItem& clip, std::function<void(bool)> answer)
{
    if (!m_requests.pinning || !m_requests.pinning->hasPinnedView(clip)) {
        answer(false);
        return;
    }
    if (clip.kind != ClipKind::fileURL) {
        answer(canPinOrAnnotate(clip.kind));
        return;
    }
    runOffMain<bool>(
        m_services, m_lifetime,
        [id = clip.id](ClipStore& store) {
            const auto representations = store.representations(id);
            if (!representations) return false;
            for (const QString& path : FileURLPathDecoder::paths(*representations))
                if (QFileInfo::exists(path)) return true;
            return false;
        },
        std::move(answer));
}

void PinRequests::requestAnnotateImage()
{
    if (!m_requests.annotation) return;
    const ClipItem* selected = m_selection.selected();
    if (!selected || !canPinOrAnnotate(selected->kind)) return;
    auto done = m_lifetime.bind([this](std::optional<QImage> image) {
        if (!image || image->isNull()) {
            m_toasts.showToastKey(kCouldNotAnnotate);
            return;
        }
        m_requests.annotation->annotate(*image);
    });
    if (m_fullResolutionImage)
        m_fullResolutionImage(selected->id, std::move(done));
    else
        decodeFromStore(selected->id, std::move(done));
}

void PinRequests::setFullResolutionImageSource(FullResolutionImage source)
{
    m_fullResolutionImage = std::move(source);
}

void PinRequests::decodeFromStore(ClipID id, std::function<void(std::optional<QImage>)> done)
{
    runOffMain<std::optional<QImage>>(
        m_services, m_lifetime,
        [id](ClipStore& store) -> std::optional<QImage> {
            const auto representations = store.representations(id);
            if (!representations) return std::nullopt;
            const Representation* best =
                PinnedImagePayloadResolver::bestImageRepresentation(*representations);
            if (!best) return std::nullopt;
            // Bounded: a hostile header is refused before any memory is asked for.
            ImageDecodeLimits limits;
            limits.autoTransform = false;
            std::expected<DecodedImage, ImageDecodeError> decoded =
                BoundedImageDecoder::decode(best->data, limits);
            if (!decoded) return std::nullopt;
            return std::move(decoded->image);
        },
        std::move(done));
}

void PinRequests::saveSelectedToFile()
{
    const ClipItem* selected = m_selection.selected();
    if (!selected) return;
    runOffMain<std::optional<PreviewFileExportPayload>>(
        m_services, m_lifetime,
        [clip = *selected](ClipStore& store) -> std::optional<PreviewFileExportPayload> {
            const auto representations = store.representations(clip.id);
            if (!representations) return std::nullopt;
            return PreviewFileExport::payload(clip, *representations);
        },
        [this](std::optional<PreviewFileExportPayload> payload) {
            if (!payload) {
                m_toasts.showToastKey(kCouldNotSave);
                return;
            }
            if (const auto* files = std::get_if<PreviewFileExportPayload::Files>(&payload->value)) {
                m_fileSaving.presentFileCopyPanel(files->paths);
                return;
            }
            m_fileSaving.presentDataSavePanel(std::get<PreviewDataFileExport>(payload->value));
        });
}

} // namespace tulvo

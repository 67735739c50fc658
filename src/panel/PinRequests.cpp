#include "panel/PinRequests.h"

#include "core/BackgroundExecutor.h"
#include "core/FileURLPathDecoder.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "panel/OffMainThread.h"
#include "panel/PreviewFileExport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <utility>

namespace tulvo {

namespace {

const QString kCouldNotPin = QStringLiteral("toast.couldNotPin");
const QString kCouldNotAnnotate = QStringLiteral("toast.couldNotAnnotate");
const QString kCouldNotSave = QStringLiteral("toast.couldNotSave");

} // namespace

PinRequests::PinRequests(PanelState& state, SelectionRules& selection, PanelToasts& toasts,
                         PanelCallbacks& callbacks, PanelServicesForList services, const Lifetime& lifetime)
    : m_state(state), m_selection(selection), m_toasts(toasts), m_callbacks(callbacks),
      m_services(std::move(services)), m_lifetime(lifetime)
{
}

bool PinRequests::canPinOrAnnotate(ClipKind kind)
{
    return kind != ClipKind::color && kind != ClipKind::other;
}

void PinRequests::pinPayloads(const std::vector<std::vector<Representation>>& items,
                              const std::function<void(const std::vector<PinnedContentPayload>&)>& pin)
{
    const auto payloads = PinnedContentPayload::resolve(items);
    if (payloads.empty()) {
        m_toasts.showToastKey(kCouldNotPin);
        return;
    }
    if (pin) pin(payloads);
}

void PinRequests::requestPinFromClipboard()
{
    const auto items =
        m_callbacks.readClipboard ? m_callbacks.readClipboard() : std::vector<std::vector<Representation>>{};
    pinPayloads(items, m_callbacks.onPinImageRequested);
}

void PinRequests::requestPinImage()
{
    if (m_state.selection.multiSelectedIDs.size() > 1) {
        pinSelection();
        return;
    }
    const ClipItem* selected = m_selection.selected();
    if (!selected || !canPinOrAnnotate(selected->kind)) return;
    runOffMain<StoreResult<std::vector<Representation>>>(
        m_services, m_lifetime, [id = selected->id](ClipStore& store) { return store.representations(id); },
        [this, id = selected->id](StoreResult<std::vector<Representation>> representations) {
            if (!representations) {
                m_toasts.showToastKey(kCouldNotPin);
                return;
            }
            // The pinned clip is also left on the clipboard, as a clip the history already holds.
            if (m_callbacks.writeClipToClipboard && !representations->empty())
                m_callbacks.writeClipToClipboard(*representations);
            runOffMain<bool>(
                m_services, m_lifetime,
                [id](ClipStore& store) { return store.touchAndPromote(id).has_value(); }, [](bool) {});
            pinPayloads({*representations}, m_callbacks.onPinImageRequested);
        });
}

void PinRequests::pinSelection()
{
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
            pinPayloads(items, m_callbacks.onPinImageRequested);
        });
}

void PinRequests::pinClip(const ClipItem& clip)
{
    runOffMain<StoreResult<std::vector<Representation>>>(
        m_services, m_lifetime, [id = clip.id](ClipStore& store) { return store.representations(id); },
        [this](StoreResult<std::vector<Representation>> representations) {
            if (!representations || representations->empty()) {
                m_toasts.showToastKey(kCouldNotPin);
                return;
            }
            pinPayloads({*representations}, m_callbacks.onPinClipToDesktopRequested);
        });
}

void PinRequests::canPinToDesktop(const ClipItem& clip, std::function<void(bool)> answer)
{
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
    const ClipItem* selected = m_selection.selected();
    if (!selected || !canPinOrAnnotate(selected->kind)) return;
    auto done = m_lifetime.bind([this](std::optional<QImage> image) {
        if (!image || image->isNull()) {
            m_toasts.showToastKey(kCouldNotAnnotate);
            return;
        }
        if (m_callbacks.onAnnotateImageRequested) m_callbacks.onAnnotateImageRequested(*image);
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
            const Representation* best = bestImageRepresentation(*representations);
            if (!best) return std::nullopt;
            QBuffer buffer;
            buffer.setData(best->data);
            buffer.open(QIODevice::ReadOnly);
            // The reader's allocation limit keeps a hostile header from asking for huge memory.
            QImageReader reader(&buffer);
            QImage image = reader.read();
            if (image.isNull()) return std::nullopt;
            return image;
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
                if (m_callbacks.onSaveFilesRequested) m_callbacks.onSaveFilesRequested(files->paths);
                return;
            }
            if (m_callbacks.onSaveDataRequested)
                m_callbacks.onSaveDataRequested(std::get<PreviewDataFileExport>(payload->value));
        });
}

} // namespace tulvo

#include "panel/DragOut.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "panel/ListNavigation.h"

#include <algorithm>
#include <utility>

namespace tulvo {

DragOut::DragOut(PanelState& state, PanelPublisher& publisher, const ListNavigation& navigation,
                 DragOutServices services, PanelWindowRequests& window, const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_navigation(navigation), m_services(std::move(services)),
      m_window(window), m_lifetime(lifetime)
{
    if (m_services.files) m_services.files->removeAll();
}

DragOut::~DragOut()
{
    if (!m_services.files) return;
    for (const QString& folder : m_state.drag.temporaryFolders)
        m_services.files->remove(folder);
    for (const auto& [folder, removal] : m_retiring) {
        removal.cancel();
        m_services.files->remove(folder);
    }
}

void DragOut::prepareDragPayload(const ClipItem& clip)
{
    PanelDragState& drag = m_state.drag;
    // A payload that was prepared but never dragged is of no use to anyone.
    retireFolders(std::exchange(drag.temporaryFolders, {}), false);
    drag.pendingDragItemID = clip.id;
    drag.pendingDragWriters.reset();
    const int generation = ++drag.preparationGeneration;

    std::vector<ClipItem> clips;
    if (m_state.selection.multiSelectedIDs.size() > 1 && m_state.selection.multiSelectedIDs.contains(clip.id))
        clips = m_navigation.multiSelectedItemsInOrder();
    else
        clips.push_back(clip);
    drag.draggingItemIDs.clear();
    std::vector<DragItemSpec> specs;
    for (const ClipItem& dragged : clips) {
        drag.draggingItemIDs.push_back(dragged.id);
        specs.push_back(
            {dragged.id, dragged.kind, DragOutContents::suggestedName(dragged, QStringLiteral("png"))});
    }
    m_publisher.publish(PanelTopic::dragPayload);

    auto ran = std::make_shared<bool>(false);
    auto apply = m_lifetime.bind([this, ran, generation, id = clip.id](ResolvedDragContents resolved) {
        *ran = true;
        PanelDragState& current = m_state.drag;
        if (generation != current.preparationGeneration || current.pendingDragItemID != id) {
            // A newer press or the end of the drag came first.
            retireFolders(std::move(resolved.temporaryFolders), false);
            return;
        }
        std::vector<DragContent> items;
        for (DragContent& content : resolved.contents)
            if (!content.isEmpty()) items.push_back(std::move(content));
        current.pendingDragWriters = std::move(items);
        current.temporaryFolders = std::move(resolved.temporaryFolders);
        m_publisher.publish(PanelTopic::dragPayload);
    });
    m_services.executor->post([store = m_services.store, files = m_services.files,
                               mainQueue = m_services.mainQueue, specs = std::move(specs), ran,
                               apply = std::move(apply)]() mutable {
        auto resolved = std::make_shared<ResolvedDragContents>();
        for (const DragItemSpec& spec : specs) {
            ResolvedDragContents one = DragOutContents::resolve(spec, *store, *files);
            std::ranges::move(one.contents, std::back_inserter(resolved->contents));
            std::ranges::move(one.temporaryFolders, std::back_inserter(resolved->temporaryFolders));
        }
        mainQueue->async([apply = std::move(apply), resolved, files, ran]() mutable {
            const std::vector<QString> folders = resolved->temporaryFolders;
            apply(std::move(*resolved));
            // The panel has ended meanwhile: nobody will ever drag these files.
            if (!*ran)
                for (const QString& folder : folders)
                    files->remove(folder);
        });
    });
}

void DragOut::cancelDragPreparation()
{
    clearPayload();
    m_publisher.publish(PanelTopic::dragPayload);
}

void DragOut::beginDragOut()
{
    if (m_state.drag.isDraggingOut) return;
    m_state.drag.isDraggingOut = true;
    m_publisher.publish(PanelTopic::dragOut);
}

void DragOut::dragOutMoved(bool insidePanel)
{
    PanelDragState& drag = m_state.drag;
    if (insidePanel == drag.dragOutWasInsidePanel) return;
    drag.dragOutWasInsidePanel = insidePanel;
    cancelHideWork();
    // Coming back inside keeps the panel; a pinned panel stays open anyway.
    if (insidePanel || m_state.window.isPinned) return;
    const int generation = drag.dragOutHideGeneration;
    drag.dragOutHidePending = true;
    m_services.mainQueue->after(kCloseAfterLeavingSeconds, m_lifetime, [this, generation] {
        PanelDragState& current = m_state.drag;
        if (generation != current.dragOutHideGeneration || !current.dragOutHidePending) return;
        current.dragOutHidePending = false;
        if (current.isDraggingOut) m_window.closePanel(true);
    });
}

void DragOut::setDragHandledInternally(bool handled)
{
    m_state.drag.dragHandledInternally = handled;
}

void DragOut::setCurrentDragImage(std::optional<QImage> image)
{
    m_state.drag.currentDragImage = std::move(image);
}

void DragOut::endDragOut(bool dropped)
{
    PanelDragState& drag = m_state.drag;
    const bool wasDragging = drag.isDraggingOut;
    drag.isDraggingOut = false;
    cancelHideWork();
    drag.dragOutWasInsidePanel = true;
    // The files were handed over with the drop; the taker gets a grace period to copy them.
    retireFolders(std::exchange(drag.temporaryFolders, {}), true);
    clearPayload();
    drag.currentDragImage.reset();
    const bool handledInternally = std::exchange(drag.dragHandledInternally, false);
    if (wasDragging) m_publisher.publish(PanelTopic::dragOut);
    m_publisher.publish(PanelTopic::dragPayload);
    if (dropped && !handledInternally && !m_state.window.isPinned) m_window.closePanel(true);
}

void DragOut::cancelHideWork()
{
    ++m_state.drag.dragOutHideGeneration;
    m_state.drag.dragOutHidePending = false;
}

void DragOut::clearPayload()
{
    PanelDragState& drag = m_state.drag;
    retireFolders(std::exchange(drag.temporaryFolders, {}), false);
    drag.pendingDragItemID.reset();
    drag.pendingDragWriters.reset();
    drag.draggingItemIDs.clear();
    // A preparation under way is outdated now.
    ++drag.preparationGeneration;
}

void DragOut::retireFolders(std::vector<QString> folders, bool afterGrace)
{
    if (folders.empty() || !m_services.files) return;
    if (!afterGrace) {
        m_services.executor->post([files = m_services.files, folders = std::move(folders)] {
            for (const QString& folder : folders)
                files->remove(folder);
        });
        return;
    }
    for (QString& folder : folders) {
        // After the grace the folder goes, off the main thread; one still waiting when the panel
        // goes is removed by the destructor.
        Cancellable removal = m_services.mainQueue->after(kFileGraceSeconds, m_lifetime, [this, folder] {
            std::erase_if(m_retiring, [&](const auto& entry) { return entry.first == folder; });
            m_services.executor->post([files = m_services.files, folder] { files->remove(folder); });
        });
        m_retiring.emplace_back(std::move(folder), std::move(removal));
    }
}

} // namespace tulvo

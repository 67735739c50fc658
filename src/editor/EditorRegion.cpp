#include "editor/AnnotationEditorController.h"

#include "annotation/AnnotationTool.h"
#include "core/MainQueue.h"

namespace tulvo::editor {

namespace region_update {

// Images are inserted at their natural size in image pixels.
constexpr double kInsertedImagePointsPerPixel = 1;

// Everything that has to follow the elements when the region under them moves by `offset`: the
// geometry, a callout's tip and the bend points of a segment or leader (which are absolute image
// points, so a bent element would otherwise change its shape).
void shiftElement(AnnotationElement& element, Size offset)
{
    element.geometry = annotation::ToolDraft::translate(element.geometry, offset);
    const Point delta{offset.width, offset.height};
    if (element.style.leaderTip) *element.style.leaderTip = *element.style.leaderTip + delta;
    if (element.style.midPoints) {
        for (Point& point : *element.style.midPoints)
            point = point + delta;
    }
}

// The region change applied to one snapshot: elements shifted, the crop with them, watermarks
// stretched over the whole new image.
void adjustSnapshot(AnnotationSnapshot& snapshot, Size offset, const Rect& newBounds)
{
    const bool moves = offset.width != 0 || offset.height != 0;
    for (AnnotationElement& element : snapshot.elements) {
        if (moves) shiftElement(element, offset);
        if (element.kind.kind() == annotation::AnnotationKind::Case::watermark) {
            element.geometry = annotation::Geometry::rect(newBounds);
        }
    }
    if (moves && snapshot.cropRect) {
        snapshot.cropRect = snapshot.cropRect->offsetBy(offset.width, offset.height);
    }
}

} // namespace region_update

void AnnotationEditorController::applyMarqueeSelection(const Rect& rect)
{
    const std::optional<QUuid> before = selectedID();
    m_marquee.apply(rect);
    syncMarqueePrimary(before);
}

void AnnotationEditorController::syncMarqueePrimary(const std::optional<QUuid>& before)
{
    if (!selectedID() || selectedID() == before) return;
    if (const auto primaryElement = element(selectedID())) m_style.syncStyleControls(*primaryElement);
}

void AnnotationEditorController::adjustRegion(const QImage& newBase, Size elementOffsetPixels)
{
    const Rect newBounds(0, 0, newBase.width(), newBase.height());
    const auto adjust = [&](AnnotationSnapshot& snapshot) {
        region_update::adjustSnapshot(snapshot, elementOffsetPixels, newBounds);
    };
    document.modify([&](AnnotationDocument& edited) {
        edited.base = newBase;
        AnnotationSnapshot current = edited.snapshot();
        adjust(current);
        edited.apply(current);
    });
    m_undo.transformAll(adjust);
    // Baselines of edits still open become history when those edits end; they must land in the
    // new frame as well.
    for (auto* baseline : {&m_gestureBaseline, &m_styleGestureBaseline}) {
        if (*baseline) adjust(**baseline);
    }
    m_mosaic = std::make_unique<annotation::MosaicEngine>(newBase);
    notifyChange();
}

QUuid AnnotationEditorController::insertImage(const AnnotationImage& image, std::optional<Point> at)
{
    return m_selectionCommands.insertImage(image, at, region_update::kInsertedImagePointsPerPixel);
}

void AnnotationEditorController::beginStyleGesture()
{
    if (!m_styleGestureWrites && m_services.settings) m_styleGestureWrites.emplace(*m_services.settings);
    m_styleGestureBaseline =
        selectedID().has_value() ? std::optional<AnnotationSnapshot>(document->snapshot()) : std::nullopt;
}

void AnnotationEditorController::endStyleGesture()
{
    if (m_styleGestureBaseline) recordIfChanged(*m_styleGestureBaseline);
    m_styleGestureBaseline.reset();
    m_styleGestureWrites.reset();
}

void AnnotationEditorController::commitColorGesture()
{
    m_style.persistDefaults();
    m_undo.closeMerging();
}

void AnnotationEditorController::transientChange(const std::function<void()>& body)
{
    holdBurstWrites();
    // A burst may change an element that is only under the pointer (its opacity or leader while
    // nothing is selected); that change is undoable like any other.
    const AnnotationSnapshot before = document->snapshot();
    body();
    recordMergingStep(before, MergeId::styleSteps, kStyleGestureEndDelay);
}

void AnnotationEditorController::recordMergingStep(const AnnotationSnapshot& before, MergeId id,
                                                   double window)
{
    m_undo.recordMerging(before, document->snapshot(), static_cast<int>(id), m_services.clock->now(), window);
    refreshUndoFlags();
}

void AnnotationEditorController::holdBurstWrites()
{
    if (!m_services.settings) return;
    if (!m_burstWrites) m_burstWrites.emplace(*m_services.settings);
    m_burstWritesRelease.cancel();
    m_burstWritesRelease =
        m_services.mainQueue->after(kStyleGestureEndDelay, m_lifetime, [this] { m_burstWrites.reset(); });
}

} // namespace tulvo::editor

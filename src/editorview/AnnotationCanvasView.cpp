#include "editorview/AnnotationCanvasView.h"

#include "annotation/AnnotationImage.h"
#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/CanvasDocumentLayers.h"
#include "widgets/CanvasCursors.h"

#include <algorithm>

namespace tulvo::editorview {

namespace {

// Image scales below this would divide by nearly nothing.
constexpr double kMinImageScale = 0.0001;

// Room around an element being changed, besides its visual box: strokes, heads, shadows and the
// handles drawn around it (image pixels per unit of line width, then image pixels, then points).
constexpr double kDirtyPadPerLineWidth = 5;
constexpr double kDirtyPadImage = 56;
constexpr double kDirtyPadView = 24;
constexpr double kMarqueeDirtyOutset = 2;

} // namespace

AnnotationCanvasView::AnnotationCanvasView(editor::AnnotationEditorController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_cursors(std::make_unique<widgets::CanvasCursors>()),
      m_images(std::make_unique<annotation::AnnotationImageDecodeCache>()),
      m_layers(std::make_unique<CanvasDocumentLayers>())
{
    // Pointer moves arrive without a button held, for hover and the cursor.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Focus (and with it the keys) comes with the first press.
    setFocusPolicy(Qt::ClickFocus);
    // Every pass fills the whole dirty area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

AnnotationCanvasView::~AnnotationCanvasView()
{
    // No delayed work of the canvas runs while its members go.
    m_lifetime.end();
}

QRectF AnnotationCanvasView::contentRect() const
{
    const annotation::Size pixels = m_controller.document->pixelSize();
    const double width = this->width();
    const double height = this->height();
    if (pixels.width <= 0 || pixels.height <= 0 || width <= 0 || height <= 0)
        return QRectF(0, 0, width, height);
    const double s = std::min(width / pixels.width, height / pixels.height) * m_zoomScale;
    const double w = pixels.width * s;
    const double h = pixels.height * s;
    return {(width - w) / 2, (height - h) / 2, w, h};
}

double AnnotationCanvasView::imageScale() const
{
    const double pixelWidth = m_controller.document->pixelSize().width;
    const double contentWidth = contentRect().width();
    return std::max(pixelWidth >= 1 ? contentWidth / pixelWidth : contentWidth, kMinImageScale);
}

annotation::Point AnnotationCanvasView::imagePoint(QPointF viewPoint) const
{
    const QRectF c = contentRect();
    const double s = imageScale();
    return {(viewPoint.x() - c.x()) / s, (viewPoint.y() - c.y()) / s};
}

QPointF AnnotationCanvasView::viewPoint(annotation::Point imagePoint) const
{
    const QRectF c = contentRect();
    const double s = imageScale();
    return {c.x() + imagePoint.x * s, c.y() + imagePoint.y * s};
}

annotation::Rect AnnotationCanvasView::imageRect(const QRectF& viewRect) const
{
    const QRectF v = viewRect.normalized();
    const QRectF c = contentRect();
    const double s = imageScale();
    return {(v.left() - c.x()) / s, (v.top() - c.y()) / s, v.width() / s, v.height() / s};
}

QRectF AnnotationCanvasView::viewRect(const annotation::Rect& imageRect) const
{
    const annotation::Rect r = imageRect.standardized();
    const QRectF c = contentRect();
    const double s = imageScale();
    return {c.x() + r.minX() * s, c.y() + r.minY() * s, r.width() * s, r.height() * s};
}

void AnnotationCanvasView::controllerDidChange()
{
    refreshInlineFieldAfterControllerChange();
    const annotation::AnnotationTool tool = m_controller.tool();
    if ((tool == annotation::AnnotationTool::freehand || tool == annotation::AnnotationTool::highlighter) &&
        !m_controller.spacePanActive && !isEditingText() && !m_hoveredID && !m_hoveredHandle &&
        m_pointerViewPoint && rect().contains(m_pointerViewPoint->toPoint()) &&
        !hostClaims(*m_pointerViewPoint))
        setCursor(m_cursors->brushCursor(brushDiameter(), m_controller.style().strokeColor));
    if (m_pathEditID && !m_controller.element(*m_pathEditID)) m_pathEditID.reset();
    if (!m_suppressBlanketInvalidation) update();
}

std::optional<QRectF> AnnotationCanvasView::interactionDirtyRect() const
{
    std::vector<QUuid> ids = m_controller.allSelectedIDs();
    if (const std::optional<QUuid> draft = m_controller.drafts().draftID()) ids.push_back(*draft);
    std::optional<QRectF> dirty;
    if (const std::optional<annotation::Rect> marquee = m_controller.marqueeRect())
        dirty = viewRect(*marquee).adjusted(-kMarqueeDirtyOutset, -kMarqueeDirtyOutset, kMarqueeDirtyOutset,
                                            kMarqueeDirtyOutset);
    if (ids.empty()) return dirty;
    const QRectF c = contentRect();
    const double s = imageScale();
    for (const annotation::AnnotationElement& element : m_controller.document->elements) {
        if (std::find(ids.begin(), ids.end(), element.id) == ids.end()) continue;
        const double pad =
            (element.style.lineWidth * kDirtyPadPerLineWidth + kDirtyPadImage) * s + kDirtyPadView;
        const annotation::Rect visual = annotation::ElementBounds::visualBox(element);
        const annotation::Rect box =
            visual.united(annotation::ElementRotation::worldBounds(visual, element)).standardized();
        const QRectF mapped(c.x() + box.minX() * s, c.y() + box.minY() * s, box.width() * s,
                            box.height() * s);
        const QRectF grown = mapped.adjusted(-pad, -pad, pad, pad);
        dirty = dirty ? dirty->united(grown) : grown;
    }
    return dirty;
}

} // namespace tulvo::editorview

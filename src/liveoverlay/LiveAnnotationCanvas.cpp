#include "liveoverlay/LiveAnnotationCanvas.h"

#include "editor/EditorInlineText.h"
#include "editor/ElementSelection.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::Geometry;
using annotation::Point;
using annotation::Rect;
using annotation::Size;

namespace {

// A side of the canvas in whole points: rounded half away from zero, at least 1 (also for a
// negative or NaN side).
int wholeSide(double side)
{
    const double rounded = std::round(side);
    if (!(rounded >= 1)) return 1;
    return rounded > double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(rounded);
}

Point scaled(Point point, double sx, double sy)
{
    return {point.x * sx, point.y * sy};
}

// The element stretched by (sx, sy); widths and font sizes follow the smaller factor.
AnnotationElement scaledElement(AnnotationElement element, double sx, double sy)
{
    const double s = std::min(sx, sy);
    switch (element.geometry.kind()) {
    case Geometry::Case::segment: {
        const Geometry::Segment segment = *element.geometry.asSegment();
        element.geometry = Geometry::segment(scaled(segment.from, sx, sy), scaled(segment.to, sx, sy));
        break;
    }
    case Geometry::Case::rect: {
        const Rect box = element.geometry.asRect()->standardized();
        element.geometry =
            Geometry::rect(Rect(box.minX() * sx, box.minY() * sy, box.width() * sx, box.height() * sy));
        break;
    }
    case Geometry::Case::path: {
        std::vector<Point> points = *element.geometry.asPath();
        for (Point& point : points)
            point = scaled(point, sx, sy);
        element.geometry = Geometry::path(std::move(points));
        break;
    }
    case Geometry::Case::point:
        element.geometry = Geometry::point(scaled(*element.geometry.asPoint(), sx, sy));
        break;
    }
    element.style.lineWidth *= s;
    element.style.fontSize *= s;
    if (element.style.leaderTip) element.style.leaderTip = scaled(*element.style.leaderTip, sx, sy);
    if (element.style.curvature != 0) element.style.curvature *= s;
    return element;
}

} // namespace

LiveAnnotationCanvas::LiveAnnotationCanvas(Size size, LiveCanvasServices services)
    : m_services(std::move(services)), m_document(transparentBase(size), 1.0),
      m_mosaic(std::make_unique<annotation::MosaicEngine>(m_document.base))
{
}

LiveAnnotationCanvas::~LiveAnnotationCanvas()
{
    // In this order; a pending wheel or nudge edit is dropped unrecorded.
    for (std::optional<LiveCanvasTimer>* timer :
         {&m_state.laserTimer, &m_state.sizeHintTimer, &m_state.expiryTimer})
        if (*timer) (*timer)->invalidate();
    m_draftBend.stop();
    if (m_state.wheelCommitTimer) m_state.wheelCommitTimer->invalidate();
    m_lifetime.end();
}

QImage LiveAnnotationCanvas::transparentBase(Size size)
{
    QImage image(wholeSide(size.width), wholeSide(size.height), QImage::Format_ARGB32_Premultiplied);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    image.fill(Qt::transparent);
    return image;
}

bool LiveAnnotationCanvas::hasSelection() const
{
    return m_state.selectedID.has_value() || !m_state.coSelectedIDs.empty();
}

bool LiveAnnotationCanvas::isEditingText() const
{
    return m_state.textField.has_value();
}

QString LiveAnnotationCanvas::nextStepLabel() const
{
    return editor::EditorInlineText::stepLabelAfter(m_document.elements);
}

bool LiveAnnotationCanvas::canUndo() const
{
    return m_undoStack.canUndo();
}

bool LiveAnnotationCanvas::canRedo() const
{
    return m_undoStack.canRedo();
}

void LiveAnnotationCanvas::resizeCanvas(Size size)
{
    const Size newSize{double(wholeSide(size.width)), double(wholeSide(size.height))};
    const Size oldSize = m_document.pixelSize();
    if (newSize == oldSize) return;
    tearDownTextField();
    clearLaser();
    std::vector<AnnotationElement> elements = m_document.elements;
    if (oldSize.width > 0 && oldSize.height > 0) {
        const double sx = newSize.width / oldSize.width;
        const double sy = newSize.height / oldSize.height;
        for (AnnotationElement& element : elements)
            element = scaledElement(std::move(element), sx, sy);
    }
    m_document =
        annotation::AnnotationDocument(transparentBase(newSize), 1.0, std::nullopt, std::move(elements));
    m_mosaic = std::make_unique<annotation::MosaicEngine>(m_document.base);
    m_undoStack = annotation::UndoStack(kUndoLimit);
    setNeedsDisplay();
}

std::vector<QUuid> LiveAnnotationCanvas::allSelectedIDs() const
{
    return editor::ElementSelection::allIDs(m_state.selectedID, m_state.coSelectedIDs);
}

const AnnotationElement* LiveAnnotationCanvas::element(const QUuid& id) const
{
    const auto found = std::ranges::find(m_document.elements, id, &AnnotationElement::id);
    return found == m_document.elements.end() ? nullptr : &*found;
}

AnnotationElement* LiveAnnotationCanvas::mutableElement(const QUuid& id)
{
    const auto found = std::ranges::find(m_document.elements, id, &AnnotationElement::id);
    return found == m_document.elements.end() ? nullptr : &*found;
}

std::vector<AnnotationElement> LiveAnnotationCanvas::resolvedSelection() const
{
    std::vector<AnnotationElement> resolved;
    for (const QUuid& id : allSelectedIDs())
        if (const AnnotationElement* found = element(id)) resolved.push_back(*found);
    return resolved;
}

double LiveAnnotationCanvas::now() const
{
    return m_services.clock->uptime();
}

void LiveAnnotationCanvas::setNeedsDisplay(std::optional<Rect> dirty)
{
    if (onNeedsDisplay) onNeedsDisplay(dirty);
}

void LiveAnnotationCanvas::setCursor(const LiveCanvasCursor& cursor)
{
    if (onCursorChange) onCursorChange(cursor);
}

void LiveAnnotationCanvas::notifyDocumentChange()
{
    if (onDocumentChange) onDocumentChange();
}

void LiveAnnotationCanvas::modifyDocument(const std::function<void(annotation::AnnotationDocument&)>& change)
{
    change(m_document);
    m_state.gestureChanged = true;
}

annotation::AnnotationStyle LiveAnnotationCanvas::newElementStyle() const
{
    // The inline fields place only texts.
    return currentStyle(annotation::AnnotationTool::text);
}

void LiveAnnotationCanvas::insertElement(const annotation::AnnotationElement& element)
{
    m_document.elements.push_back(element);
}

void LiveAnnotationCanvas::beginUndoGroup()
{
    m_state.gestureBaseline = m_document.snapshot();
    m_state.gestureChanged = false;
}

void LiveAnnotationCanvas::commitUndoGroup()
{
    if (m_state.gestureBaseline && m_document.snapshot() != *m_state.gestureBaseline)
        m_undoStack.record(*m_state.gestureBaseline);
    m_state.gestureBaseline.reset();
    m_state.gestureChanged = false;
}

bool LiveAnnotationCanvas::revertUndoGroup()
{
    if (!m_state.gestureBaseline) return false;
    m_document.apply(*m_state.gestureBaseline);
    m_state.gestureBaseline.reset();
    m_state.gestureChanged = false;
    return true;
}

void LiveAnnotationCanvas::recordUndoStep(const annotation::AnnotationSnapshot& before)
{
    m_undoStack.record(before);
}

LiveCanvasTimer LiveAnnotationCanvas::startTimer(double interval, bool repeats, std::function<void()> tick)
{
    return LiveCanvasTimer::start(m_services.mainQueue, m_lifetime, interval, repeats, std::move(tick));
}

} // namespace tulvo

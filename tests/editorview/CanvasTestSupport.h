#pragma once

// A canvas over the editor fixture's controller (the test environment provides the widget
// application on the offscreen platform, with the annotation typefaces loaded); elements made in a
// line, pointer and wheel events sent straight to the canvas, and the canvas drawn into an image.

#include "../editor/EditorFixture.h"
#include "annotation/AnnotationFonts.h"
#include "editorview/AnnotationCanvasView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <memory>

namespace tulvo::canvas_testing {

using namespace tulvo::annotation;
using editor::AnnotationEditorController;
using editorview::AnnotationCanvasView;

inline AnnotationElement makeElement(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

inline AnnotationElement rectangleAt(const Rect& box, AnnotationStyle style = {})
{
    return makeElement(AnnotationKind::rectangle(), Geometry::rect(box), std::move(style));
}

inline AnnotationElement arrowFrom(Point from, Point to, AnnotationStyle style = {})
{
    return makeElement(AnnotationKind::arrow(), Geometry::segment(from, to), std::move(style));
}

class CanvasFixture : public editor_testing::EditorFixture {
protected:
    // The canvas, made on first use at `viewSize`.
    AnnotationCanvasView& canvas()
    {
        if (!m_canvas) {
            m_canvas = std::make_unique<AnnotationCanvasView>(controller());
            m_canvas->resize(viewSize);
            controller().onChange = [this] {
                ++changes;
                if (m_canvas) m_canvas->controllerDidChange();
            };
        }
        return *m_canvas;
    }

    void addElements(std::vector<AnnotationElement> elements)
    {
        controller().document.modify([&](AnnotationDocument& document) {
            for (AnnotationElement& element : elements)
                document.elements.push_back(std::move(element));
        });
    }

    void hover(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, at, canvas().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         modifiers);
        QApplication::sendEvent(&canvas(), &move);
    }

    void leave()
    {
        QEvent left(QEvent::Leave);
        QApplication::sendEvent(&canvas(), &left);
    }

    // One wheel event: angle deltas in eighths of a degree (120 a line), or pixel deltas from a
    // trackpad.
    void wheel(QPointF at, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               QPoint pixelDelta = {})
    {
        QWheelEvent event(at, canvas().mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas(), &event);
    }

    // The whole canvas drawn as it would be on screen.
    QImage rendered(const QColor& window = QColor(236, 236, 236), const QColor& accent = QColor(10, 132, 255))
    {
        QPalette palette = canvas().palette();
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Highlight, accent);
        canvas().setPalette(palette);
        QImage image(canvas().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        canvas().render(&image);
        return image;
    }

    QSize viewSize{1000, 800};

private:
    std::unique_ptr<AnnotationCanvasView> m_canvas;
};

} // namespace tulvo::canvas_testing

#pragma once

// The annotation editor the selection overlay marks a region up with: a controller over the
// region's picture (select tool, no crop), its canvas laid over the region and its toolbar, which
// the overlay floats beside it. The overlay hears the endings and the gestures it answers through
// its callbacks. Main thread only.

#include "editor/AnnotationEditorController.h"
#include "editorview/ToolbarContext.h"
#include "screenshotoverlay/InPlaceAnnotationEditor.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace tulvo {

namespace annotation {
class AnnotationImageDecodeCache;
} // namespace annotation

namespace editorview {
class AnnotationCanvasView;
class AnnotationToolbar;
} // namespace editorview

class InPlaceEditorSession final : public InPlaceAnnotationEditor {
public:
    // `closed` runs when the session goes.
    InPlaceEditorSession(const QImage& regionImage, double scale, QWidget* parent,
                         editor::EditorServices services, editorview::ToolbarContext toolbar,
                         std::function<void()> closed);
    ~InPlaceEditorSession() override;

    void setCallbacks(Callbacks callbacks) override;
    QWidget* canvas() override;
    QWidget* toolbar() override;
    const annotation::AnnotationDocument& document() const override;
    std::shared_ptr<const OverlayElementsDrawing> elementsDrawing() const override { return m_elements; }
    OverlayPointerRouting::EditorState pointerState() const override;
    bool isEditingText() const override;
    void adjustRegion(const QImage& newBase, QPoint elementOffsetPixels) override;
    void setToolbarPlacedAbove(bool above) override;

    editor::AnnotationEditorController& controller() { return *m_controller; }

private:
    // What decides the toolbar's rows: when it changes, the toolbar may change size.
    using ToolbarShape = std::tuple<annotation::AnnotationTool, std::optional<QUuid>, std::set<QUuid>, bool>;
    ToolbarShape toolbarShape() const;

    std::unique_ptr<editor::AnnotationEditorController> m_controller;
    QPointer<editorview::AnnotationCanvasView> m_canvas;
    QPointer<editorview::AnnotationToolbar> m_toolbar;
    // The document's pictures for the overlay's drawing of the elements.
    std::unique_ptr<annotation::AnnotationImageDecodeCache> m_images;
    std::shared_ptr<const OverlayElementsDrawing> m_elements;
    Callbacks m_callbacks;
    ToolbarShape m_shape;
    std::function<void()> m_closed;
};

} // namespace tulvo

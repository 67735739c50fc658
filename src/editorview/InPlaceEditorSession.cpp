#include "editorview/InPlaceEditorSession.h"

#include "annotation/AnnotationImage.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationToolbar.h"
#include "screenshotoverlay/OverlayPainter.h"

namespace tulvo {

InPlaceEditorSession::InPlaceEditorSession(const QImage& regionImage, double scale, QWidget* parent,
                                           editor::EditorServices services,
                                           editorview::ToolbarContext toolbar, std::function<void()> closed)
    : m_controller(std::make_unique<editor::AnnotationEditorController>(
          annotation::AnnotationDocument(regionImage, scale), std::move(services), std::nullopt, true)),
      m_closed(std::move(closed))
{
    editor::AnnotationEditorController& controller = *m_controller;
    // In place the region is the crop: no crop tool; people start by pointing, not drawing.
    controller.allowsCropTool = false;
    controller.setTool(annotation::AnnotationTool::select);
    // It translates the region where the application gave the editors translation.
    controller.supportsTranslation = controller.services().translation != nullptr;
    m_canvas = new editorview::AnnotationCanvasView(controller, parent);
    m_canvas->texts = toolbar.texts;
    m_canvas->setCommands(toolbar.commands);
    m_toolbar = new editorview::AnnotationToolbar(controller, std::move(toolbar), parent);
    m_images = std::make_unique<annotation::AnnotationImageDecodeCache>();
    m_elements = documentElements(
        controller.document.get(),
        [&controller]() -> annotation::MosaicEngine& { return controller.mosaic(); }, *m_images);
    controller.onChange = [canvas = m_canvas] {
        if (canvas) canvas->controllerDidChange();
    };
    m_shape = toolbarShape();
    // Published values change on every drag step; the toolbar only cares when its rows may change.
    QObject::connect(&controller, &editor::AnnotationEditorController::published, m_toolbar, [this] {
        ToolbarShape shape = toolbarShape();
        if (shape == m_shape) return;
        m_shape = std::move(shape);
        if (m_callbacks.onToolbarContentChanged) m_callbacks.onToolbarContentChanged();
    });
}

InPlaceEditorSession::~InPlaceEditorSession()
{
    delete m_toolbar.data();
    delete m_canvas.data();
    if (m_closed) m_closed();
}

InPlaceEditorSession::ToolbarShape InPlaceEditorSession::toolbarShape() const
{
    const editor::AnnotationEditorController& controller = *m_controller;
    return {controller.tool(), controller.selectedID(), controller.coSelectedIDs(), controller.ocrMode()};
}

void InPlaceEditorSession::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    if (m_toolbar) {
        m_toolbar->onFinish = m_callbacks.onFinish;
        m_toolbar->onCancel = m_callbacks.onCancel;
        m_toolbar->onDrag = m_callbacks.onToolbarDrag;
        m_toolbar->onDragEnded = m_callbacks.onToolbarDragEnded;
        m_toolbar->onSwitchToRecording = m_callbacks.onSwitchToRecording;
        m_toolbar->onSwitchToScrollCapture = m_callbacks.onSwitchToScrollCapture;
        m_toolbar->refresh();
    }
    if (m_canvas) {
        m_canvas->onEscape = m_callbacks.onCancel;
        m_canvas->onConfirm = m_callbacks.onConfirm;
        m_canvas->onRegionZoom = m_callbacks.onRegionZoom;
        // The overlay speaks of its own coordinates; the canvas of its own.
        m_canvas->hostChromeClaimsPoint = [canvas = m_canvas,
                                           claims = m_callbacks.hostClaimsPoint](QPointF point) {
            return canvas && claims && claims(canvas->mapToParent(point));
        };
    }
}

QWidget* InPlaceEditorSession::canvas()
{
    return m_canvas.data();
}

QWidget* InPlaceEditorSession::toolbar()
{
    return m_toolbar.data();
}

const annotation::AnnotationDocument& InPlaceEditorSession::document() const
{
    return m_controller->document();
}

OverlayPointerRouting::EditorState InPlaceEditorSession::pointerState() const
{
    const editor::AnnotationEditorController& controller = *m_controller;
    std::optional<annotation::AnnotationKind::Case> selectedKind;
    if (const auto element = controller.element(controller.selectedID())) selectedKind = element->kind.kind();
    return {.spacePanActive = controller.spacePanActive,
            .hasSelectedElements = !controller.allSelectedIDs().empty(),
            .selectToolActive = controller.tool() == annotation::AnnotationTool::select,
            .hasPrimarySelection = controller.selectedID().has_value(),
            .ocrMode = controller.ocrMode(),
            .tool = controller.tool(),
            .selectedKind = selectedKind,
            .hasCoSelection = !controller.coSelectedIDs().empty(),
            .isEditingText = isEditingText()};
}

bool InPlaceEditorSession::isEditingText() const
{
    return m_canvas && m_canvas->isEditingText();
}

void InPlaceEditorSession::adjustRegion(const QImage& newBase, QPoint elementOffsetPixels)
{
    m_controller->adjustRegion(
        newBase, annotation::Size{double(elementOffsetPixels.x()), double(elementOffsetPixels.y())});
}

void InPlaceEditorSession::setToolbarPlacedAbove(bool above)
{
    m_controller->toolbarPlacedAbove = above;
}

} // namespace tulvo

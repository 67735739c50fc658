#pragma once

// An annotation editor session for the overlay's tests: plain widgets for the canvas and the
// toolbar, a real document over the region's image, and every call the overlay makes recorded. The
// test plays the user through the callbacks the overlay installed.

#include "screenshotoverlay/InPlaceAnnotationEditor.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace tulvo {

class FakeInPlaceAnnotationEditor final : public InPlaceAnnotationEditor {
public:
    FakeInPlaceAnnotationEditor(const QImage& image, double scale, QWidget* parent)
        : m_document(image, scale), m_canvas(new QWidget(parent)), m_toolbar(new QWidget(parent))
    {
        m_canvas->setObjectName(QStringLiteral("fakeCanvas"));
        m_toolbar->setObjectName(QStringLiteral("fakeToolbar"));
        m_toolbar->setMinimumSize(360, 34);
    }

    ~FakeInPlaceAnnotationEditor() override
    {
        // The overlay may have reparented or deleted them already.
        delete m_canvas.data();
        delete m_toolbar.data();
    }

    void setCallbacks(Callbacks callbacks) override { callbacksSet = std::move(callbacks); }
    QWidget* canvas() override { return m_canvas.data(); }
    QWidget* toolbar() override { return m_toolbar.data(); }
    const annotation::AnnotationDocument& document() const override { return m_document; }
    annotation::AnnotationDocument& mutableDocument() { return m_document; }
    std::shared_ptr<const OverlayElementsDrawing> elementsDrawing() const override { return elements; }
    OverlayPointerRouting::EditorState pointerState() const override { return state; }
    bool isEditingText() const override { return editingText; }

    void adjustRegion(const QImage& newBase, QPoint elementOffsetPixels) override
    {
        m_document =
            annotation::AnnotationDocument(newBase, m_document.scale(), std::nullopt, m_document.elements);
        adjustments.push_back(elementOffsetPixels);
    }
    void setToolbarPlacedAbove(bool above) override { placedAbove.push_back(above); }

    Callbacks callbacksSet;
    // What the overlay is handed to draw the elements with; none unless a test sets it.
    std::shared_ptr<const OverlayElementsDrawing> elements;
    OverlayPointerRouting::EditorState state{.selectToolActive = true};
    bool editingText = false;
    std::vector<QPoint> adjustments;
    std::vector<bool> placedAbove;

private:
    annotation::AnnotationDocument m_document;
    QPointer<QWidget> m_canvas;
    QPointer<QWidget> m_toolbar;
};

// Makes fake sessions and keeps a pointer to the last one (owned by the overlay).
class FakeInPlaceAnnotationEditorFactory final : public InPlaceAnnotationEditorFactory {
public:
    std::unique_ptr<InPlaceAnnotationEditor> makeEditor(const QImage& regionImage, double scale,
                                                        QWidget* parent) override
    {
        auto editor = std::make_unique<FakeInPlaceAnnotationEditor>(regionImage, scale, parent);
        last = editor.get();
        ++made;
        return editor;
    }

    FakeInPlaceAnnotationEditor* last = nullptr;
    int made = 0;
};

} // namespace tulvo

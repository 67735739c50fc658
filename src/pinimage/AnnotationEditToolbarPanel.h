#pragma once

// The annotation toolbar of an image pin edited in place, in a frameless floating panel of its own
// that the pin window moves along with itself. It is placed centred 8 pixels under the pin, or
// above the pin when there is no room below (telling the editor, so the toolbar knows its side), and
// kept 8 pixels inside the screen's free area. It is placed again whenever the editor's tool or
// selection changes. Once the user drags it by the toolbar's background it stays where it was put,
// only kept on the screen.
//
// Coordinates are Qt's global ones, y down. GUI thread only.

#include "annotation/AnnotationAction.h"
#include "editorview/ToolbarContext.h"

#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tulvo {

namespace editor {
class AnnotationEditorController;
}
namespace editorview {
class AnnotationToolbar;
}

class AnnotationEditToolbarPanel {
public:
    // Gap to the pin and to the screen's edges.
    static constexpr double kGap = 8;
    static constexpr double kMinimumWidth = 360;
    static constexpr double kMinimumHeight = 40;
    static constexpr int kFadeInMilliseconds = 160;
    // The screen used when the pin's screen is not known.
    static constexpr QRectF kFallbackScreen{0, 0, 1440, 900};

    struct Placement {
        QPoint origin;
        bool placedAbove = false;
        bool operator==(const Placement&) const = default;
    };

    // Where a panel of `size` goes for a pin at `pin` on a screen whose free area is `screen`.
    static Placement placement(const QRectF& pin, QSizeF size, const QRectF& screen);
    // Where a panel the user placed at `origin` is kept: 8 pixels inside the free area, where it fits.
    static QPoint clamped(QPointF origin, QSizeF size, const QRectF& screen);

    // The editor must outlive the panel.
    AnnotationEditToolbarPanel(editor::AnnotationEditorController& editor,
                               const editorview::ToolbarContext& context,
                               std::function<void(AnnotationAction)> onFinish,
                               std::function<void()> onCancel);
    ~AnnotationEditToolbarPanel();
    AnnotationEditToolbarPanel(const AnnotationEditToolbarPanel&) = delete;
    AnnotationEditToolbarPanel& operator=(const AnnotationEditToolbarPanel&) = delete;

    QWidget& panel() const { return *m_panel; }
    editorview::AnnotationToolbar& toolbar() const { return *m_toolbar; }
    bool isUserPositioned() const { return m_isUserPositioned; }

    // Places the panel by the pin window and fades it in from fully transparent.
    void show(QWidget& pinWindow);
    void hide();
    // Places the panel again (nothing while hidden).
    void reflow();

private:
    void dragBy(bool isFirst);
    void setToolbarPlacedAbove(bool above);

    editor::AnnotationEditorController& m_editor;
    std::unique_ptr<QWidget> m_panel;
    editorview::AnnotationToolbar* m_toolbar = nullptr;
    QPointer<QWidget> m_pinWindow;
    std::optional<QPoint> m_dragCursorOffset;
    bool m_isUserPositioned = false;
};

} // namespace tulvo

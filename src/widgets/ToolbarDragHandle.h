#pragma once

// Moving a toolbar by dragging it: a drag that starts anywhere on the toolbar, its gaps and its
// buttons included, becomes a stream of translations for the toolbar's owner, each with a flag that
// marks the first report of a drag. A drag begins once the pointer has travelled 4 pixels from the
// press; a shorter press stays a click of whatever was pressed. A button that was pressed when a
// drag began is let go without a click.
//
// Widgets that track drags themselves (sliders, text fields, adjustable glyph buttons, and any
// widget marked with exempt()) keep their drags.
//
// The translation is in global coordinates (x right, y down) since the press. Main thread.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace tulvo::widgets {

// A widget where text is typed (line and text fields, spin boxes): it keeps its keys and drags.
bool editsText(const QWidget* widget);

class ToolbarDragHandle final : public QObject {
    Q_OBJECT

public:
    static constexpr double kMinimumDistance = 4;

    using DragReport = std::function<void(QSizeF translation, bool isFirst)>;

    // Watches `content` and everything inside it. Without `onDrag` it takes no drag, and the widgets
    // inside keep theirs.
    ToolbarDragHandle(QWidget* content, DragReport onDrag, std::function<void()> onDragEnded);
    ~ToolbarDragHandle() override;

    void setOnDrag(DragReport onDrag) { m_onDrag = std::move(onDrag); }
    void setOnDragEnded(std::function<void()> onDragEnded) { m_onDragEnded = std::move(onDragEnded); }
    // For an owner whose own drag callback may come and go: asked at each press, no drag while it
    // says false.
    void setActiveWhen(std::function<bool()> active) { m_active = std::move(active); }

    bool isDragging() const { return m_dragging; }

    // Keeps drags that start on `widget` (or inside it) for the widget itself.
    static void exempt(QWidget* widget);
    static bool isExempt(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_content;
    DragReport m_onDrag;
    std::function<void()> m_onDragEnded;
    std::function<bool()> m_active;
    // The press that may become a drag.
    QPointer<QWidget> m_pressed;
    QPointF m_pressGlobal;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_isFirst = true;
};

} // namespace tulvo::widgets

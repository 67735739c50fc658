#pragma once

// The content of an image pin: the image filling the window, turned, mirrored and cut to the zoomed
// part as the pin's session says, faded to its opacity where the desktop composites windows, and the
// reveal outline in place of the image while a fully transparent pin is revealed. Dragging it moves
// the pin; the right button asks for the context menu.

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace tulvo {

class PinnedImageSessionController;

class PinnedImageContentView final : public QWidget {
    Q_OBJECT

public:
    // `session` must outlive the view. `translucent`: whether the window can show through (the
    // desktop composites); otherwise the image is always drawn opaque.
    PinnedImageContentView(QImage image, PinnedImageSessionController& session, bool translucent,
                           QWidget* parent = nullptr);

    // The pointer moved over the view (the chrome follows it).
    std::function<void()> onPointerMoved;
    // The pointer left the view.
    std::function<void()> onHoverEnded;
    // The right button was pressed at this global position.
    std::function<void(QPoint)> onRightClick;
    // The user pressed into the pin: it may take the keyboard now.
    std::function<void()> onUserPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_image;
    PinnedImageSessionController& m_session;
    bool m_translucent;
    // Where a drag of the pin started: the pointer's global position minus the window's position.
    std::optional<QPointF> m_dragOffset;
};

} // namespace tulvo

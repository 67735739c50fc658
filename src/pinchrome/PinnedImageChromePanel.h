#pragma once

// One floating panel of a pin's chrome: a frameless top-level above other windows that never takes
// the keyboard, hosting one row of controls (PinnedImageControlsHostingView). The pin's owner places
// it (X11 has no child windows that follow their parent); show(above:) attaches it to the pin window
// (kept above it by the window manager as a transient of the pin) and fades it in over 0.16 s,
// setRevealAlpha sets an opacity at once, hide() fades it out and detaches it.
//
// Dragging the panel's empty chrome (not a button or a slider) moves the pin window: the panel reports
// the drag's start and end and every pointer movement, so that the owner moves the chrome along.
//
// A fade-out completes only if nothing showed or revealed the panel meanwhile (fadeGeneration).
// Main thread.

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace tulvo {

class PinnedImageControlsHostingView final : public QWidget {
public:
    // `rootView` (taken over) is the row of controls.
    explicit PinnedImageControlsHostingView(QWidget* rootView, QWidget* parent = nullptr);

    QWidget& rootView() const { return *m_rootView; }

    std::function<void(bool)> onHoverChanged;
    std::function<void()> onPointerMoved;
    std::function<void(bool)> onDragStateChanged;
    // The pin window this chrome belongs to, while attached.
    QPointer<QWidget> stickerWindow;

    bool isDragging() const { return m_dragStartScreenLocation.has_value(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_rootView;
    std::optional<QPointF> m_dragStartScreenLocation;
    std::optional<QPoint> m_dragStartWindowOrigin;
};

class PinnedImageChromePanel {
public:
    static constexpr double fadeSeconds = 0.16;
    // Alphas at or below this count as hidden.
    static constexpr double hiddenAlpha = 0.001;
    // The panel's frame before it is first laid out.
    static constexpr int creationSide = 10;

    // `rootView` (taken over) is the row of controls; `composites`: whether the desktop shows
    // translucent windows (otherwise the panel is cut to its capsule's shape).
    PinnedImageChromePanel(QWidget* rootView, bool composites);
    ~PinnedImageChromePanel();
    PinnedImageChromePanel(const PinnedImageChromePanel&) = delete;
    PinnedImageChromePanel& operator=(const PinnedImageChromePanel&) = delete;

    QWidget& panel() const { return *m_panel; }
    PinnedImageControlsHostingView& hostingView() const { return *m_hostingView; }

    void setOnHoverChanged(std::function<void(bool)> handler);
    void setOnPointerMoved(std::function<void()> handler);
    void setOnDragStateChanged(std::function<void(bool)> handler);

    // The size the row of controls asks for.
    QSizeF fittingSize() const;
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    // Whether the panel has been placed since it was made.
    bool isLaidOut() const { return m_isLaidOut; }
    // On screen and attached to a pin (not hidden or fading out).
    bool isAttached() const;

    void show(QWidget* parent);
    void setRevealAlpha(double alpha, QWidget* parent);
    void hide();

    int fadeGeneration() const { return m_fadeGeneration; }
    // The running fade, if any (for tests that wait for it to end).
    QVariantAnimation* fade() const { return m_fade; }

private:
    void attach(QWidget* parent);
    void detach();
    void animateAlpha(double to, std::function<void()> completion);

    std::unique_ptr<QWidget> m_panel;
    PinnedImageControlsHostingView* m_hostingView;
    QPointer<QWidget> m_parent;
    QPointer<QVariantAnimation> m_fade;
    int m_fadeGeneration = 0;
    bool m_isLaidOut = false;
    bool m_composites;
};

} // namespace tulvo

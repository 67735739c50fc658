#pragma once

// The window of the presentation toolbar: a rounded translucent panel holding a drag grip and the
// toolbar's bar, floating anywhere on a display or docked to one of its four edges. Dragging the
// grip moves the panel; near an edge the bar turns to the orientation of that edge (a column at the
// left and right edges) and releasing there docks it; releasing elsewhere leaves it floating, kept
// 12 points inside the display's free area. Moves and dock changes are reported so that the owner
// stores them; a right click on the background is reported for the owner's menu.
//
// The panel never takes the keyboard focus, so the presented application keeps it; the toolbar's
// commands are reached from the keyboard through presentation mode's own keys, which the hover
// texts name. Without a compositing manager the panel is shaped to its rounded rectangle.
//
// Coordinates are Qt's global ones (logical pixels, y down). Main thread only.

#include "presentation/PresentationPlatform.h"
#include "presentationview/PresentationViewContext.h"
#include "ui/CaptureChromePanel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::presentationview {

class PresentationToolbarBar;

// The handle the toolbar is dragged by: dots on a 5-point pitch, 2 × 4 on a row, 4 × 2 on a column.
class PresentationToolbarGrip final : public QWidget {
public:
    static constexpr double kDotDiameter = 2.5;
    static constexpr double kDotPitch = 5;
    static constexpr double kDotOpacity = 0.65;

    explicit PresentationToolbarGrip(QWidget* parent = nullptr);

    // The pointer moved by this much with the button held (global logical pixels, y down).
    std::function<void(QPoint delta)> onDrag;
    std::function<void()> onDragEnded;
    bool isVertical = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> m_last;
};

class PresentationToolbar final : public PresentationToolbarWindow {
public:
    static constexpr double kCornerRadius = 12;
    static constexpr int kGripLength = 16;
    static constexpr int kGripStart = 4;
    static constexpr int kAcrossInset = 6;
    static constexpr int kHostGap = 4;
    static constexpr int kHostEndInset = 8;
    // The grip's centre from the leading end of a row (or the top of a column).
    static constexpr int kGripCentre = kGripStart + kGripLength / 2;
    // How near an edge the pointer docks a row; a column stays until the pointer is this far away.
    static constexpr double kHorizontalThreshold = 60;
    static constexpr double kVerticalThreshold = 160;

    struct Environment {
        // Every connected display, the primary first.
        std::function<std::vector<PresentationScreen>()> screens;
        // The pointer now.
        std::function<QPoint()> pointer;
        // The stored floating position as fractions; none when nothing is stored.
        std::function<std::optional<QPointF>()> storedRelativeOrigin;
        // How many pointer effects this build offers.
        int effectsOffered = 4;
    };

    PresentationToolbar(PresentationViewContext context, PresentationToolbarCallbacks callbacks,
                        Environment environment);
    ~PresentationToolbar() override;

    void show(PresentationToolbarModel& model, const PresentationToolbarActions& actions,
              const PresentationScreen& screen,
              const std::optional<PresentationDockPlacement>& dock) override;
    void close() override;
    std::optional<PresentationScreen> hostScreen() const override;
    void moveTo(const PresentationScreen& screen) override;
    void resetPosition() override;
    bool hasPanel() const override { return m_panel != nullptr; }
    void keepWithin(const PresentationScreen& screen) override;
    void orderFront() override;
    void setHiddenForCapture(bool hidden) override;

    // The drag of the grip, as the grip reports it (tests drive it).
    void drag(QPoint delta);
    void dragEnded();

    QWidget* panel() const;
    PresentationToolbarBar* bar() const { return m_bar; }
    PresentationToolbarGrip* grip() const { return m_grip; }
    std::optional<PresentationToolbarDock> dock() const { return m_dock; }
    double dockAlong() const { return m_dockAlong; }
    QSize barSize() const { return m_barSize; }

private:
    class Container;
    void applyOrientation(bool vertical);
    void layOutContent();
    void dockTo(PresentationToolbarDock edge, double along, const PresentationScreen& screen);
    void undock();
    QRect dockedFrame(PresentationToolbarDock edge, const std::optional<PresentationScreen>& screen) const;
    std::optional<PresentationScreen> dockScreen() const;
    std::vector<PresentationScreen> allowed() const;
    std::vector<PresentationScreen> allScreens() const;
    QPoint floatingOrigin(const PresentationScreen& screen, QSize size) const;
    void reportMoved();
    void applyShape();

    PresentationViewContext m_context;
    PresentationToolbarCallbacks m_callbacks;
    Environment m_environment;
    QPointer<CaptureChromePanel> m_panel;
    Container* m_container = nullptr;
    PresentationToolbarGrip* m_grip = nullptr;
    PresentationToolbarBar* m_bar = nullptr;
    PresentationToolbarModel* m_model = nullptr;
    std::optional<PresentationToolbarDock> m_dock;
    double m_dockAlong = 0.5;
    std::optional<PresentationDisplayID> m_dockScreenID;
    bool m_isDragging = false;
    std::optional<QPoint> m_dragStartPointer;
    double m_horizontalWidth = 0;
    QSize m_barSize;
};

} // namespace tulvo::presentationview

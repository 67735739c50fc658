#pragma once

// The one tooltip bubble of the capture toolbars: a small dark bubble with a short text in a window
// of its own, placed above or beside the control under the pointer and kept inside the pointer's
// screen. At most one bubble is on screen; every show replaces the previous one at once, and cancel
// takes it away. There is no delay or fade here: a caller that wants a delay waits itself.
//
// The application makes one and hands it to every toolbar (ToolbarContext::tooltip). The bubble's
// window never takes the pointer or the keyboard, never activates the program, and is marked as
// capture chrome, shown with the sharing type the settings give at the moment of each show.
//
// Rectangles and points are global screen coordinates of Qt (logical pixels, origin at the top-left
// of the virtual desktop, y down). Main thread only.

#include "system/CaptureProcessVisibility.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tulvo::widgets {

// Where the pointer is and which screens there are, for placing a bubble or a menu near it.
class PointerScreens {
public:
    struct Screen {
        // The whole screen.
        QRectF frame;
        // Without the desktop's panels and docks.
        QRectF available;
        bool operator==(const Screen&) const = default;
    };

    virtual ~PointerScreens() = default;
    virtual QPointF pointer() const = 0;
    // In the desktop's order, the primary screen first.
    virtual std::vector<Screen> screens() const = 0;

protected:
    PointerScreens() = default;
};

// The pointer and the screens as Qt reports them.
std::unique_ptr<PointerScreens> makeQtPointerScreens();

class AnnotationTooltip {
public:
    // `above`: over its anchor; `beside`: left or right of it.
    enum class Placement { above, beside };

    // The bubble's look.
    static constexpr double kFontPoints = 12.5;
    static constexpr double kPaddingX = 7;
    static constexpr double kPaddingY = 3.5;
    static constexpr double kCornerRadius = 5;
    // Calibrated white 0.12 at alpha 0.94.
    static constexpr double kBackgroundWhite = 0.12;
    static constexpr double kBackgroundAlpha = 0.94;
    // Gap between the anchor and the bubble.
    static constexpr double kAnchorGap = 11;
    // Without an anchor, the bubble's bottom edge this far above the pointer.
    static constexpr double kPointerGap = 20;
    // The bubble stays this far inside the pointer's screen.
    static constexpr double kScreenMargin = 4;

    // `sharingType` is asked at every show.
    AnnotationTooltip(std::unique_ptr<PointerScreens> screens,
                      std::function<CaptureSharingType()> sharingType);
    ~AnnotationTooltip();

    AnnotationTooltip(const AnnotationTooltip&) = delete;
    AnnotationTooltip& operator=(const AnnotationTooltip&) = delete;

    // Shows `text` by `anchor` (a control's screen rectangle; without one the bubble stands over the
    // pointer), replacing any bubble on screen.
    void show(const QString& text, std::optional<QRectF> anchor, Placement placement = Placement::above);
    // Takes the bubble away; nothing when none is shown.
    void cancel();

    bool isShowing() const;
    // The text and the screen frame of the bubble on screen; empty and null when none is.
    QString text() const;
    QRectF frame() const;
    // The bubble's window while one is shown.
    QWidget* window() const;
    // The pointer and screens the bubble is placed by (menus by a control use them too).
    const PointerScreens& screens() const { return *m_screens; }

    // The bubble's size for a text.
    static QSizeF bubbleSize(const QString& text);
    // Where a bubble of `size` goes: `pointerScreen` is the frame of the screen under the pointer,
    // none when the pointer is on no screen (then nothing is clamped).
    static QRectF bubbleFrame(QSizeF size, std::optional<QRectF> anchor, Placement placement, QPointF pointer,
                              std::optional<QRectF> pointerScreen);

private:
    std::unique_ptr<PointerScreens> m_screens;
    std::function<CaptureSharingType()> m_sharingType;
    QPointer<QWidget> m_panel;
    QString m_text;
};

} // namespace tulvo::widgets

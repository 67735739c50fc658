#pragma once

// The capture cards' desktop over Qt: the screens and the pointer as QGuiApplication sees them, and
// one window per card. A card window is a frameless tool window above other windows that never
// takes the keyboard nor activates the program; it is marked as part of the capture interface and
// shown with the sharing type the settings give, and its corners are see-through where the desktop
// composites (elsewhere the window is cut to the card's rounded shape).
//
// Animations draw their frames on Qt's animation timer; the end of an animation (its final value
// and its completion) comes through the main queue, so it keeps to the injected clock. Main thread.

#include "capture/CaptureCardEscapeWatcher.h"
#include "capture/CaptureCardPanel.h"
#include "capture/CaptureChrome.h"
#include "captureview/CaptureCardView.h"
#include "captureview/CaptureFileDragCoordinator.h"
#include "core/Lifetime.h"
#include "system/CaptureProcessVisibility.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace tulvo {

class CaptureCardCommands;
class Clock;
class DesktopCompositing;
class Localizer;
class MainQueue;

// The card windows as a capture sees them: every window of a card, and those a capture took off the
// screen, to come back when it ends. Shared by the desktop and its panels.
struct QtCaptureCardWindows {
    std::vector<QPointer<QWidget>> made;
    std::vector<QPointer<QWidget>> aside;
    bool hidden = false;
};

struct QtCaptureCardDeps {
    std::shared_ptr<MainQueue> mainQueue;
    // Uptime, for the velocity of a swipe.
    std::shared_ptr<const Clock> clock;
    // The tooltip texts; must outlive every card window.
    const Localizer& texts;
    // Makes a new Escape watcher for each card view; none: Escape does not give up a swipe.
    std::shared_ptr<CaptureCardEscapeWatchers> escapeWatchers;
    // The sharing type a card window takes when it is shown; empty: none.
    std::function<CaptureSharingType()> sharingType;
    // Whether the desktop composites windows now; none: it does not.
    std::shared_ptr<DesktopCompositing> compositing;
    // Runs file drags; empty runs Qt's drag.
    CaptureFileDragCoordinator::DragRunner dragRunner;
    // The commands of the cards' buttons.
    std::weak_ptr<CaptureCardCommands> commands;
    // Shared by every panel of one desktop.
    std::shared_ptr<QtCaptureCardWindows> windows = std::make_shared<QtCaptureCardWindows>();
};

class QtCaptureCardPanel final : public CaptureCardPanel {
public:
    explicit QtCaptureCardPanel(std::shared_ptr<const QtCaptureCardDeps> deps);
    ~QtCaptureCardPanel() override;
    QtCaptureCardPanel(const QtCaptureCardPanel&) = delete;
    QtCaptureCardPanel& operator=(const QtCaptureCardPanel&) = delete;

    void setContent(CaptureCardHost host) override;
    void setColorScheme(std::optional<ColorScheme> scheme) override;
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override;
    double alpha() const override { return m_alpha; }
    void setAlpha(double alpha) override;
    void orderFront() override;
    void orderOut() override;
    bool isVisible() const override;
    void animate(double seconds, CaptureCardAnimationCurve curve, std::optional<QRectF> frame,
                 std::optional<double> alpha, std::function<void()> completion) override;

    QWidget& window() const { return *m_window; }
    // The card view shown now; none before the first content and after orderOut().
    CaptureCardView* view() const { return m_view; }
    std::optional<ColorScheme> colorScheme() const { return m_scheme; }

private:
    void applyFrame(const QRectF& frame);
    void applyAlpha(double alpha);
    void applyShape();

    std::shared_ptr<const QtCaptureCardDeps> m_deps;
    // Deleted later, never while a file drag of its card runs.
    QPointer<QWidget> m_window;
    QPointer<CaptureCardView> m_view;
    std::optional<ColorScheme> m_scheme;
    QRectF m_frame;
    double m_alpha = 1;
    QVariantAnimation* m_frameAnimation = nullptr;
    QVariantAnimation* m_alphaAnimation = nullptr;
    // Which animation, or direct change, last took each property over.
    int m_frameTurn = 0;
    int m_alphaTurn = 0;
    Lifetime m_lifetime;
};

// Also the cards' part of the capture chrome: a capture takes every card window off the screen and
// puts it back when it ends; a card that comes or goes meanwhile follows once the capture has ended.
class QtCaptureCardDesktop final : public CaptureCardDesktop, public CaptureChrome {
public:
    explicit QtCaptureCardDesktop(QtCaptureCardDeps deps);

    std::unique_ptr<CaptureCardPanel> makePanel() override;
    std::vector<CaptureCardScreen> screens() const override;
    std::optional<CaptureCardScreen> primaryScreen() const override;
    QPointF cursorPosition() const override;

    bool hideForCapture() override;
    bool isOffScreen() const override;
    void showAfterCapture() override;

private:
    std::shared_ptr<const QtCaptureCardDeps> m_deps;
};

} // namespace tulvo

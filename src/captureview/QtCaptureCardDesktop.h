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
#include "capture/CaptureFileDragCoordinator.h"
#include "capture/CaptureProcessVisibility.h"
#include "captureview/CaptureCardView.h"
#include "core/Lifetime.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;

namespace tulvo {

class CaptureCardCommands;
class Clock;
class DesktopCompositing;
class Localizer;
class MainQueue;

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

class QtCaptureCardDesktop final : public CaptureCardDesktop {
public:
    explicit QtCaptureCardDesktop(QtCaptureCardDeps deps);

    std::unique_ptr<CaptureCardPanel> makePanel() override;
    std::vector<CaptureCardScreen> screens() const override;
    std::optional<CaptureCardScreen> primaryScreen() const override;
    QPointF cursorPosition() const override;

private:
    std::shared_ptr<const QtCaptureCardDeps> m_deps;
};

} // namespace tulvo

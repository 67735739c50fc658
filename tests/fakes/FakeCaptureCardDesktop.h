#pragma once

// Capture card windows and screens a test looks into: every window the controller makes is kept
// (also after the controller let go of it) with its frame, opacity, content and animations, and
// animations end on the manual clock, so a test moves time to see them finish.

#include "capture/CaptureCardPanel.h"
#include "fakes/ManualClock.h"

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class FakeCaptureCardDesktop final : public CaptureCardDesktop {
public:
    struct Animation {
        double seconds = 0;
        CaptureCardAnimationCurve curve = CaptureCardAnimationCurve::standard;
        std::optional<QRectF> frame;
        std::optional<double> alpha;
    };

    // What one card window shows.
    struct Window {
        QRectF frame;
        double alpha = 1;
        bool visible = false;
        std::optional<ColorScheme> scheme;
        // The card view, none before the first rendering and after the window was ordered out.
        std::optional<CaptureCardHost> host;
        int renders = 0;
        int orderedOut = 0;
        std::vector<Animation> animations;
        // Whether the controller still holds the window.
        bool alive = true;
        // The animation that last took each property over.
        int frameAnimation = 0;
        int alphaAnimation = 0;
    };

    explicit FakeCaptureCardDesktop(std::shared_ptr<ManualClock> clock) : m_clock(std::move(clock)) {}

    std::unique_ptr<CaptureCardPanel> makePanel() override
    {
        windows.push_back(std::make_shared<Window>());
        return std::make_unique<Panel>(windows.back(), m_clock);
    }
    std::vector<CaptureCardScreen> screens() const override { return screenList; }
    std::optional<CaptureCardScreen> primaryScreen() const override { return primary; }
    QPointF cursorPosition() const override { return cursor; }

    // Every window made, oldest first.
    std::vector<std::shared_ptr<Window>> windows;
    std::vector<CaptureCardScreen> screenList;
    std::optional<CaptureCardScreen> primary;
    QPointF cursor;

private:
    class Panel final : public CaptureCardPanel {
    public:
        Panel(std::shared_ptr<Window> window, std::shared_ptr<ManualClock> clock)
            : m_window(std::move(window)), m_clock(std::move(clock))
        {
        }
        ~Panel() override { m_window->alive = false; }
        Panel(const Panel&) = delete;
        Panel& operator=(const Panel&) = delete;

        void setContent(CaptureCardHost host) override
        {
            m_window->host = std::move(host);
            ++m_window->renders;
        }
        void setColorScheme(std::optional<ColorScheme> scheme) override { m_window->scheme = scheme; }
        QRectF frame() const override { return m_window->frame; }
        void setFrame(const QRectF& frame) override
        {
            m_window->frame = frame;
            ++m_window->frameAnimation; // a direct change stops a running move
        }
        double alpha() const override { return m_window->alpha; }
        void setAlpha(double alpha) override
        {
            m_window->alpha = alpha;
            ++m_window->alphaAnimation;
        }
        void orderFront() override { m_window->visible = true; }
        void orderOut() override
        {
            m_window->visible = false;
            m_window->host.reset();
            ++m_window->orderedOut;
        }
        bool isVisible() const override { return m_window->visible; }
        void animate(double seconds, CaptureCardAnimationCurve curve, std::optional<QRectF> frame,
                     std::optional<double> alpha, std::function<void()> completion) override
        {
            m_window->animations.push_back({seconds, curve, frame, alpha});
            const int frameTurn = frame ? ++m_window->frameAnimation : 0;
            const int alphaTurn = alpha ? ++m_window->alphaAnimation : 0;
            m_clock->schedule(seconds, [window = m_window, frame, alpha, frameTurn, alphaTurn,
                                        completion = std::move(completion)]() mutable {
                if (frame && window->frameAnimation == frameTurn) window->frame = *frame;
                if (alpha && window->alphaAnimation == alphaTurn) window->alpha = *alpha;
                // Runs once and lets go of what it holds.
                auto done = std::move(completion);
                if (done) done();
            });
        }

    private:
        std::shared_ptr<Window> m_window;
        std::shared_ptr<ManualClock> m_clock;
    };

    std::shared_ptr<ManualClock> m_clock;
};

} // namespace tulvo

#pragma once

// The window of one selection overlay: a frameless window that stays on top, kept out of the window
// manager's hands, exactly over its display. What it shows (the frozen picture under its veil, the
// region, candidates, guides, loupe and notices) is OverlayPainter's, from a model read off the
// state after each change; only the part whose look changed is repainted. In a corner it keeps the
// keyboard-hint panel, which HintPanelDriver places and fades. Pointer, wheel and key input go
// to the overlay's state, which owns the outcome. Keys arrive as they are, never through an input
// method, so that single letters stay commands whatever input method the desktop has.
//
// It owns that state, so an outcome reported from inside one of its input handlers may close the
// overlay: the overlay then hides it and has it deleted once the handler has returned. A window kept
// for the next session is retired instead: its state goes once the handler has returned, and the
// window, its backing store already made, takes the next session's state (adopt).

#include "screenshotoverlay/HintPanelDriver.h"
#include "screenshotoverlay/OverlayPainter.h"
#include "screenshotoverlay/OverlayServices.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tulvo {

class ScreenshotOverlayView final : public QWidget {
public:
    // `services`: where the keyboard-hint panel reads its texts and whether it is hidden, and which
    // modes its chips show; without texts or a main queue there is no panel. `log` receives the
    // first few slow draws.
    explicit ScreenshotOverlayView(std::unique_ptr<ScreenshotOverlayState> state,
                                   const OverlayServices& services = {},
                                   std::function<void(const QString&)> log = {});
    ~ScreenshotOverlayView() override;

    // Hides the window and lets go of its session: the state, the hint panel and the picture go once
    // the event being handled is over (the state may be reporting from inside it). Until then the
    // window is not idle; input still on its way to it is dropped.
    void retire();
    // Hides the window and lets go of the memory its drawing goes into (a whole display's frame),
    // now rather than when the window goes. For a window that is not shown again: shown anyway, it
    // draws its whole display once more, into new memory.
    void releaseBackingStore();
    // Retired, and its session's state gone: ready to adopt another.
    bool isIdle() const { return !m_state && !m_retiring; }
    // Not retired: it shows a session's state.
    bool hasSession() const { return m_state != nullptr; }
    // Takes the state of a new session, as a new window would: nothing of the last session shows or
    // answers any more. Only an idle window adopts.
    void adopt(std::unique_ptr<ScreenshotOverlayState> state);

    ScreenshotOverlayState& state() { return *m_state; }
    const ScreenshotOverlayState& state() const { return *m_state; }

    // The frozen picture arrived (or the window's size changed): repaints everything.
    void frozenChanged();
    // Repaints what changed in what the state shows.
    void stateChanged();

    // What the view shows now.
    const OverlayPaintModel& shownModel() const { return m_model; }
    // The hint panel's driver; none without texts.
    HintPanelDriver* hints() const { return m_hints.get(); }

protected:
    // Nothing drawn shows the focus: gaining or losing it repaints nothing, but brings the hint
    // panel up to date (only the overlay that holds the keyboard shows hints).
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Everything painted, read from the state. The annotating phase's fields (committed region,
    // the region being moved, its radius and handles, the composition) are filled here too.
    OverlayPaintModel paintModel() const;
    // What the hint panel's choice of hints and corner reads.
    HintPanelFacts hintFacts() const;
    void scheduleHintRefresh();

    std::unique_ptr<ScreenshotOverlayState> m_state;
    const OverlayServices m_services;
    const Localizer* m_texts = nullptr;
    OverlayPainter m_painter;
    OverlayPaintModel m_model;
    const std::function<void(const QString&)> m_log;
    SlowDrawLog m_slow;
    // Last, so it goes first: no refresh of the panel runs once the state is going.
    std::unique_ptr<HintPanelDriver> m_hints;
    // Holds a retired session's state until the event that retired it is over.
    QPointer<QObject> m_retiring;
};

} // namespace tulvo

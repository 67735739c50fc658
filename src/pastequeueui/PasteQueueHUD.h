#pragma once

// The paste queue's floating list: a small frameless window that stays above other windows and on
// every desktop, and never takes the keyboard, so the application the user pastes into keeps it.
// It shows the model (PasteQueueHUDModel) through PasteQueueHUDView; the controller owns one HUD
// for its whole life, shows it when a queue starts, appends rows as copies join, and closes it when
// the queue ends.
//
// The window opens 20 points in from the right and bottom edges of the available area of the screen
// under the pointer, 300 points wide and as tall as its first six rows need; later in the same run
// it opens where it was last closed (as long as that still lies on a connected screen) and at the
// size the user last gave it. Nothing is stored between runs. Main thread only.

#include "pastequeueui/PasteQueueHUDModel.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QRect;
class QWidget;

namespace tulvo {

class DesktopAppearance;
class Localizer;
class MainQueue;
class PasteQueueHUDView;

// Asks the desktop to keep a window on every workspace (the list follows the user from one to
// another). The application answers from the window manager.
class AllDesktopsShowing {
public:
    virtual ~AllDesktopsShowing() = default;
    virtual void showOnAllDesktops(std::uint64_t windowID) = 0;
};

class PasteQueueHUD {
public:
    static constexpr int kWidth = 300;
    static constexpr int kMinimumWidth = 240;
    static constexpr int kMinimumHeight = 150;
    // Header, footer and paddings, and one row; the height grows by a row up to six rows.
    static constexpr int kChromeHeight = 112;
    static constexpr int kRowHeight = 26;
    static constexpr int kMaxGrowRows = 6;
    static constexpr int kScreenInset = 20;

    // `texts`, `appearance` and `desktops` must outlive the HUD. `appearance` tells the view whether
    // the desktop looks dark (none: light); `desktops` is asked, each time the window is put on
    // screen, to keep it on every workspace (none: it is not asked).
    PasteQueueHUD(const Localizer& texts, std::shared_ptr<MainQueue> mainQueue,
                  const DesktopAppearance* appearance, AllDesktopsShowing* desktops);
    ~PasteQueueHUD();
    PasteQueueHUD(const PasteQueueHUD&) = delete;
    PasteQueueHUD& operator=(const PasteQueueHUD&) = delete;

    PasteQueueHUDModel& model() { return m_model; }
    const PasteQueueHUDModel& model() const { return m_model; }

    // A new queue: the model reset to the given rows, and the window on screen if it is not yet (a
    // window on screen keeps its place and size).
    void show(std::vector<std::int64_t> ids, std::vector<QString> titles, bool collecting,
              PasteQueueHUDActions actions);
    // One more row; the window grows upwards to fit, up to six rows, unless the user sized it.
    void append(std::int64_t id, const QString& title);
    // Takes the window off screen and remembers where it was. Nothing while hidden.
    void close();

    // The window while it is on screen; null otherwise.
    QWidget* window() const;
    PasteQueueHUDView* view() const;

    // The height for `rows` rows before the user sizes the window.
    static int heightForRows(std::size_t rows);
    // Where a window of `size` opens first: 20 points in from the bottom-right corner of `available`
    // (the available area of the screen under the pointer).
    static QPoint defaultOrigin(const QSize& size, const QRect& available);
    // A remembered frame on the given screens' available areas: moved fully onto the screen it
    // overlaps most (as far as it fits); none when it overlaps none of them.
    static std::optional<QPoint> placedOnScreens(const QRect& frame, const std::vector<QRect>& screens);

    const std::optional<QPoint>& lastOrigin() const { return m_lastOrigin; }
    const std::optional<QSize>& userSize() const { return m_userSize; }

private:
    class Window;
    friend class Window;

    void windowResized(const QSize& size);
    void resizeKeepingBottom(const QSize& size);
    QPoint originFor(const QSize& size) const;

    const Localizer& m_texts;
    std::shared_ptr<MainQueue> m_mainQueue;
    const DesktopAppearance* m_appearance;
    AllDesktopsShowing* m_desktops;
    PasteQueueHUDModel m_model;
    std::unique_ptr<Window> m_window;
    // Closed windows waiting to be deleted once the event that closed them is handled.
    std::vector<QPointer<QWidget>> m_closing;
    // The sizes this HUD gave the window itself; any other size is the user's.
    QSize m_ownSize;
    std::optional<QPoint> m_lastOrigin;
    std::optional<QSize> m_userSize;
};

} // namespace tulvo

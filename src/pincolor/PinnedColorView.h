#pragma once

// A colour pin's content: its colours as a grid of swatches (PinnedColorStickerMetrics), each painted
// in its colour over a checkerboard where it is translucent, with its name and hex code written over
// it in a dark or light label; a single colour also shows its rgb and hsl forms. The empty cells of
// the last row show the window's surface.
//
// A click on a swatch copies its hex code (never its name) to the clipboard as the program's own
// derived write and shows the "copied" text in that swatch for 1.1 seconds; a second click moves the
// mark at once and restarts the time. Dragging moves the pin, dragging an edge or corner resizes it
// freely (no smaller than 72 by 72), through the card's mouse handling (PinnedCardBackingView).
//
// The card follows the pin's opacity; fully transparent and revealed (Ctrl held), it shows only its
// accent outline. GUI thread only.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "pin/PinnedContentPayload.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

namespace tulvo {

class GeneralPasteboard;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PinnedCardBackingView;
class PinnedImageSessionController;

// What the view uses; everything must outlive it.
struct PinnedColorViewServices {
    const Localizer& texts;
    // Times the copied mark.
    MainQueue& mainQueue;
    // Where a click copies.
    GeneralPasteboard& pasteboard;
    OwnPasteboardLedger& ledger;
};

class PinnedColorView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kTransparentOpacity = 0.0001;
    static constexpr double kCornerRadius = 8;
    static constexpr double kOutlineAlpha = 0.9;
    static constexpr double kCopiedMarkSeconds = 1.1;
    static constexpr double kCheckerSquare = 8;
    static constexpr double kCheckerGrey = 0.85;
    static constexpr double kSinglePadding = 14;
    static constexpr double kGridPadding = 8;
    static constexpr double kLineSpacing = 2;
    static constexpr double kMinimumTextScale = 0.6;

    struct Callbacks {
        std::function<void(bool inside)> onHoverChanged;
        std::function<void()> onPointerMoved;
        std::function<void(QPoint global)> onRightClick;
    };

    // The session controller resizes the pin and gives its opacity and reveal state.
    PinnedColorView(PinnedColorPayload payload, PinnedImageSessionController& sessionController,
                    const PinnedColorViewServices& services, Callbacks callbacks, QWidget* parent = nullptr);
    ~PinnedColorView() override;

    const PinnedColorPayload& payload() const { return m_payload; }
    // The swatch showing the copied mark.
    std::optional<int> copiedIndex() const { return m_copiedIndex; }
    // Whether the pin is fully transparent and revealed, so only its outline shows.
    bool isRevealingTransparent() const;
    // The card's mouse handling, laid over the whole view.
    PinnedCardBackingView& interaction() const { return *m_interaction; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Copies the colour under `point` (the view's coordinates).
    void copy(QPointF point);

    PinnedColorPayload m_payload;
    PinnedImageSessionController& m_session;
    PinnedColorViewServices m_services;
    PinnedCardBackingView* m_interaction = nullptr;
    std::optional<int> m_copiedIndex;
    std::optional<Cancellable> m_clearCopied;
    // Ends first: the pending clear is bound to it.
    Lifetime m_lifetime;
};

} // namespace tulvo

#pragma once

// A text or code pin's content as its window hosts it: a rounded card (a translucent surface in the
// desktop's light or dark look, tinted and outlined in the accent colour while the text is edited)
// holding the scrolling text view, and the outline that alone shows of a fully transparent pin while
// Ctrl reveals it. It follows the pin's session state (text, font size, code flag, zoom, opacity,
// editing, reveal) and turns what happens in the text view into session operations: an edit stores
// the text, Escape or losing the keyboard ends editing, a double click starts it, and an edge drag
// resizes the window freely, folding the zoom into the font size. Hover, pointer motion and
// secondary clicks go to the window through the callbacks given.
//
// Code is coloured by the code highlight provider, when one is given, once per text and look.
//
// GUI thread only.

#include "pin/PinnedContentKeyRouting.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class DesktopAppearance;
class Localizer;
class MainQueue;
class PinnedCodeHighlightProviding;
class PinnedImageSessionController;
class PinnedTextContentView;
class PinnedTextHighlighting;

// What a text pin's view needs of the application; each given service must outlive the view.
struct PinnedTextViewServices {
    const Localizer& texts;
    // Focus changes wait for the next turn of this queue (required).
    std::shared_ptr<MainQueue> mainQueue;
    // Whether the desktop looks dark; none: light.
    const DesktopAppearance* appearance = nullptr;
    // Colours for code; none: code stays in the text colour.
    std::shared_ptr<PinnedCodeHighlightProviding> codeHighlight;
};

class PinnedTextView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kCornerRadius = 8;
    static constexpr double kEditingTintOpacity = 0.08;
    static constexpr double kEditingBorderOpacity = 0.9;
    static constexpr double kBorderOpacity = 0.12;
    // The surface's own alpha, so what lies behind shows faintly where the desktop composites.
    static constexpr double kSurfaceOpacity = 0.94;

    struct Callbacks {
        std::function<void(bool inside)> onHoverChanged;
        std::function<void()> onPointerMoved;
        std::function<void(QPoint screen)> onRightClick;
    };

    // The session controller must outlive the view.
    PinnedTextView(PinnedImageSessionController& sessionController, PinnedTextViewServices services,
                   Callbacks callbacks, QWidget* parent = nullptr);
    ~PinnedTextView() override;

    PinnedTextContentView& contentView() const { return *m_content; }
    const PinnedTextHighlighting& highlighting() const { return *m_highlighting; }
    // Fully transparent and revealed: only the outline shows.
    bool isContentHidden() const;
    // The opacity the card and the text are drawn at.
    double effectiveOpacity() const;
    bool isDark() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Outline;

    // Brings the text view up to date with the session and the desktop's look.
    void syncFromSession();
    void applyAppearance(bool dark);
    void takeFocusSoon(bool caretToEnd);

    PinnedImageSessionController& m_session;
    PinnedTextViewServices m_services;
    PinnedTextContentView* m_content = nullptr;
    Outline* m_outline = nullptr;
    std::unique_ptr<PinnedTextHighlighting> m_highlighting;
    bool m_focusPending = false;
    std::optional<bool> m_appliedDark;
};

} // namespace tulvo

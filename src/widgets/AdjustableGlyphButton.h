#pragma once

// A square toolbar button that switches a style option with a click and also changes a number that
// belongs to the option without a slider: by scrolling over it, by dragging it, or by keys while the
// pointer rests on it. A double click, or the 0 key, asks for the number's reset. Its tooltip names
// the option and shows the current value, refreshed after every change.
//
// The button knows nothing of what it adjusts: it reports toggles, resets and signed steps through
// its callbacks and reads the texts it shows through `value` and `hoverValue`, which are asked anew
// each time, so they always give the owner's latest state.
//
// Steps: 1, or 10 with Shift held; a wheel notch is a step, a precise (touchpad) scroll makes a step
// every 6 pixels, and the remainder is kept across events; a drag makes a step every 4 pixels of
// travel right or up (negative left or down) once it has travelled more than 3 pixels in all. While
// hovered the button takes the keyboard (unless a text is being edited) and gives it back when the
// pointer leaves. After 1 s of hover an adjustable button shows the left-right resize cursor and
// lets its tooltip fall back on `hoverValue`.
//
// Main thread; the hover delay waits on the injected main queue, bound to the button's lifetime.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "widgets/AnnotationTooltip.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {
class MainQueue;
}

namespace tulvo::widgets {

class AdjustableGlyphButton final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSize = 34;
    static constexpr double kCornerRadius = 6;
    static constexpr double kSymbolPoints = 15;
    static constexpr double kHoverDelaySeconds = 1.0;
    static constexpr double kPreciseScrollPerStep = 6;
    static constexpr double kWheelNotchesPerStep = 1;
    static constexpr double kDragPerStep = 4;
    static constexpr double kDragThreshold = 3;
    static constexpr double kShiftStep = 10;
    // Between the caption and the value in the tooltip: the full-width colon, no blanks.
    static constexpr QStringView kValueSeparator = u"\uFF1A";

    // `tooltip` may be null (no tooltip).
    AdjustableGlyphButton(AnnotationTooltip* tooltip, std::shared_ptr<MainQueue> mainQueue, QString symbol,
                          QString caption, QWidget* parent = nullptr);
    ~AdjustableGlyphButton() override;

    // The value text to show, or none.
    std::function<std::optional<QString>()> value;
    // A single click.
    std::function<void()> onToggle;
    // One step by scroll, drag or key.
    std::function<void(double step)> onAdjust;
    // A double click or the 0 key.
    std::function<void()> onReset;
    // When set, a drag reports the pointer's offset from the button's centre (x right, y UP, in
    // pixels) instead of steps.
    std::function<void(QSizeF offset)> onAdjustVector;
    // A second value text, shown once the hover delay has passed when `value` gives none.
    std::function<std::optional<QString>()> hoverValue;

    void setSymbol(const QString& symbol);
    void setCaption(const QString& caption);
    // The option is on: the accent fill.
    void setActive(bool active);
    // Whether hovering arms the resize cursor and the hover value (true by default).
    void setAdjustable(bool adjustable);

    const QString& symbol() const { return m_symbol; }
    const QString& caption() const { return m_caption; }
    bool isActive() const { return m_active; }
    bool isAdjustable() const { return m_adjustable; }
    bool isHovering() const { return m_hovering; }
    // The hover delay has passed since the pointer came in.
    bool isArmed() const { return m_hoverDelayElapsed; }
    // The scroll distance not yet turned into steps.
    double scrollRemainder() const { return m_scrollAccum; }

    // The tooltip's text now.
    QString tooltipText(bool preferCurrentValue) const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTooltip(bool preferCurrentValue);
    void grabKeyboard();
    void returnKeyboard();
    void beginPress(QPointF global, int clickCount);
    void adjust(double step);

    AnnotationTooltip* m_tooltip;
    std::shared_ptr<MainQueue> m_mainQueue;
    QString m_symbol;
    QString m_caption;
    bool m_active = false;
    bool m_adjustable = true;
    bool m_hovering = false;
    double m_scrollAccum = 0;
    Cancellable m_hoverValueWork;
    bool m_hoverDelayElapsed = false;
    QPointer<QWidget> m_priorFocus;
    // The press under way.
    bool m_pressed = false;
    int m_clickCount = 0;
    QPointF m_previous;
    double m_travel = 0;
    bool m_moved = false;
    double m_dragAccum = 0;
    Lifetime m_lifetime;
};

} // namespace tulvo::widgets

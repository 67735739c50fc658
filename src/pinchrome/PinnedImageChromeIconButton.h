#pragma once

// The round icon button every pin chrome panel is made of, and what those panels share: the sizes,
// opacities and highlight rules of the buttons, and the dark capsule that each panel wears.
//
// A button draws its own circle (a faint white disc, brighter under the pointer; the accent colour
// with a soft glow while its mode is on) with one symbol of the symbol registry in white. It acts on
// release inside, never on press; pressing hands the keyboard to its window (a pin window lifts its
// key-focus gate first, see PinnedKeyWindow). A hidden button, or one in a fully transparent window,
// takes no clicks. Main thread.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace tulvo {

// The look of the chrome buttons and panels, in points.
namespace PinnedImageChromeButtonAppearance {

inline constexpr double hitTargetSide = 20;
inline constexpr double toolbarRowHeight = 20;
inline constexpr double toolbarVerticalPadding = 6;
inline constexpr double toolbarCapsuleHeight = toolbarRowHeight + 2 * toolbarVerticalPadding;
inline constexpr double glyphSide = 16;
inline constexpr double symbolPointSize = 12;
inline constexpr double activeSymbolPointSize = 11;
inline constexpr double toolbarBackgroundOpacity = 0.75;
inline constexpr auto finishSymbolName = "checkmark";
// Inset of a panel's content on the left and right (the top and bottom use the vertical padding),
// and the gap between the elements of a row.
inline constexpr double toolbarHorizontalPadding = 6;
inline constexpr double rowSpacing = 5;
// The glow around an active button.
inline constexpr double activeGlowBlur = 5;
inline constexpr double activeGlowOpacity = 0.45;

// A button is highlighted exactly while its transient mode is on.
constexpr bool showsActiveHighlight(bool isTransientMode)
{
    return isTransientMode;
}
// The disc's opacity: 0.95 when active, else 0.34 under the pointer, else 0.16.
constexpr double backgroundOpacity(bool isActive, bool isHovered)
{
    return isActive ? 0.95 : (isHovered ? 0.34 : 0.16);
}
// Active buttons fill with the accent colour, the others with white.
constexpr bool usesAccentBackground(bool isActive)
{
    return isActive;
}
constexpr double foregroundOpacity(bool /*isActive*/, bool /*isHovered*/)
{
    return 1;
}

// The accent colour of active buttons (the desktop's accent as the capture chrome uses it).
QColor accentColor();

} // namespace PinnedImageChromeButtonAppearance

class PinnedImageChromeIconButton : public QWidget {
    Q_OBJECT

public:
    // `help` is the tooltip, already localized.
    PinnedImageChromeIconButton(QString systemName, QString help, bool isActive, std::function<void()> action,
                                QWidget* parent = nullptr);

    // Every field follows the panel that shows the button; a change redraws it.
    void update(QString systemName, QString help, bool isActive, std::function<void()> action);

    const QString& systemSymbolName() const { return m_systemSymbolName; }
    bool isActive() const { return m_isActive; }
    bool isHovered() const { return m_isHovered; }
    const std::function<void()>& onClick() const { return m_onClick; }

    QSize sizeHint() const override;

    // Whether a click at `point` (the widget's coordinates) is this button's: inside it, shown, and its
    // window not fully transparent.
    bool takesClick(const QPointF& point) const;

    // The circle drawn in a button of `bounds`: a square of the smaller side, centred.
    static QRectF circle(const QRectF& bounds);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemSymbolName;
    bool m_isActive = false;
    std::function<void()> m_onClick;
    bool m_isHovered = false;
    bool m_pressed = false;
};

// Gives the keyboard to `window` at the user's request: a pin window first lifts its key-focus gate.
void activateForUserInteraction(QWidget* window);

} // namespace tulvo

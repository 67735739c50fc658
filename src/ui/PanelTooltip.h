#pragma once

// The panel's own tooltip bubble: drawn inside the window by the program, shown at once while its
// trigger is on (the pointer over an icon button, or whatever a caller decides), appearing and
// leaving with a short scale, and never taking the pointer: hover and clicks pass through it.
//
// `panelTooltip(host, ...)` hangs one bubble on any widget; the bubble is a child of the host's
// window laid over everything else, so a bubble wider than its host overhangs it freely.

#include "ui/PanelTheme.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tulvo {

// On which side of its host a bubble stands.
enum class PanelTooltipPlacement { above, below };
// How a bubble lines up with its host horizontally: centred, or with the leading or trailing edges
// aligned.
enum class PanelTooltipAnchor { center, leading, trailing };

// The bubble's look and size, for painting and for tests.
namespace PanelTooltipLabel {

inline constexpr double kTextPoints = 11;
inline constexpr double kShortcutPoints = 10.5;
inline constexpr double kSpacing = 5;
inline constexpr double kPaddingX = 8;
inline constexpr double kPaddingY = 5;
inline constexpr double kCornerRadius = 6;
inline constexpr double kStrokeWidth = 0.5;
inline constexpr double kChipPaddingX = 4;
inline constexpr double kChipPaddingY = 0.5;
inline constexpr double kChipCornerRadius = 4;
inline constexpr double kShadowBlur = 4;
inline constexpr double kShadowOffsetY = 2;

// The bubble's own size: it never wraps or truncates.
QSizeF size(const QString& text, const std::optional<QString>& shortcut);
// The shadow's opacity: 0.28 in dark appearance, 0.14 in light.
double shadowOpacity(const PanelTheme& theme);
// The shortcut chip's fill: fgPrimary at 0.12 in dark appearance, 0.07 in light.
QColor chipFill(const PanelTheme& theme);
// Paints the bubble (without its shadow) into `rect`.
void paint(QPainter& painter, const QRectF& rect, const QString& text, const std::optional<QString>& shortcut,
           const PanelTheme& theme);

} // namespace PanelTooltipLabel

// The bubble's frame for a host frame (both in one coordinate system): lined up by the anchor, its
// top edge on the host's top edge (above) or its bottom edge on the host's bottom edge (below), then
// moved 34 points further out.
inline constexpr double kPanelTooltipOffset = 34;
QRectF panelTooltipFrame(const QRectF& host, const QSizeF& bubble, PanelTooltipPlacement placement,
                         PanelTooltipAnchor anchor, Qt::LayoutDirection direction = Qt::LeftToRight);

// A bubble is shown when its text is present and not empty and its trigger is on.
bool panelTooltipShows(const std::optional<QString>& text, bool trigger);

class PanelTooltip final : public QWidget {
    Q_OBJECT

public:
    // A bubble for `host` (not null); it goes away with the host.
    explicit PanelTooltip(QWidget* host);
    ~PanelTooltip() override;

    void setText(const std::optional<QString>& text);
    void setShortcut(const std::optional<QString>& shortcut);
    void setPlacement(PanelTooltipPlacement placement);
    void setAnchor(PanelTooltipAnchor anchor);
    void setTheme(const PanelTheme& theme);
    // The trigger: the bubble shows while it is on and the text is not empty.
    void setTrigger(bool on);

    // Whether the bubble is (or is becoming) shown; it stays on screen a moment longer while it
    // shrinks away.
    bool isShown() const { return m_shown; }
    // The bubble's frame in the window's coordinates (without the room for its shadow).
    QRectF bubbleFrame() const;
    PanelTooltipPlacement placement() const { return m_placement; }
    PanelTooltipAnchor anchor() const { return m_anchor; }

    // The margin around the bubble that its shadow needs.
    static constexpr int kShadowMargin = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(bool animate);
    void place();

    QPointer<QWidget> m_host;
    std::optional<QString> m_text;
    std::optional<QString> m_shortcut;
    PanelTooltipPlacement m_placement = PanelTooltipPlacement::above;
    PanelTooltipAnchor m_anchor = PanelTooltipAnchor::center;
    PanelTheme m_theme;
    bool m_trigger = false;
    bool m_shown = false;
    double m_scale = 1.0;
    QVariantAnimation* m_animation = nullptr;
    QImage m_shadow;
};

// The bubble of `host`, made on first use and kept as the host's child object: sets its text,
// shortcut, trigger, placement and anchor (and theme when given) and returns it.
PanelTooltip* panelTooltip(QWidget* host, const std::optional<QString>& text,
                           const std::optional<QString>& shortcut, bool isVisible,
                           PanelTooltipPlacement placement = PanelTooltipPlacement::above,
                           PanelTooltipAnchor anchor = PanelTooltipAnchor::center,
                           const std::optional<PanelTheme>& theme = std::nullopt);

} // namespace tulvo

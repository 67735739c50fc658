#pragma once

// The panel's controls: the square glyph button of its bars (PanelIconButton) with its in-window
// tooltip and pressed look, and the capsule glyph pill of a category tab (PanelTabPillLabel), which
// only draws: its caller tracks hover and clicks. Colours come from the theme the button is given.

#include "ui/ButtonTransitions.h"
#include "ui/PanelTheme.h"
#include "ui/PanelTooltip.h"

#include <QAbstractButton>

#include <functional>
#include <optional>


namespace tulvo {

class PanelIconButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double kDefaultFontSize = 16;
    static constexpr double kDefaultFrameSize = 30;
    static constexpr double kDefaultCornerRadius = 8;
    // The pressed look.
    static constexpr double kPressedOpacity = 0.72;
    static constexpr double kPressedScale = 0.96;

    explicit PanelIconButton(QString systemName, std::function<void()> action = {},
                             QWidget* parent = nullptr);
    ~PanelIconButton() override;

    void setSystemName(const QString& name);
    void setFontSize(double points);
    // The side of the square button; the widget takes it as its fixed size.
    void setFrameSize(double points);
    void setCornerRadius(double points);
    void setSelected(bool selected);
    // A disabled button does not run its action and dims its glyph, but still shows its hover
    // tooltip and its pressed look.
    void setActionEnabled(bool enabled);
    void setTooltip(const std::optional<QString>& text);
    void setTooltipPlacement(PanelTooltipPlacement placement);
    void setTooltipAnchor(PanelTooltipAnchor anchor);
    void setTooltipShortcut(const std::optional<QString>& shortcut);
    void setIconRotationDegrees(double degrees);
    void setAction(std::function<void()> action);
    void setTheme(const PanelTheme& theme);

    const QString& systemName() const { return m_systemName; }
    bool isSelected() const { return m_selected; }
    bool isActionEnabled() const { return m_enabled; }
    bool isHovered() const { return m_hovered; }
    // How far the hover and press looks have come, 0 to 1 (they animate).
    double hoverAmount() const { return m_feedback.hover(); }
    double pressAmount() const { return m_feedback.press(); }
    const PanelTheme& theme() const { return m_theme; }
    PanelTooltip* tooltipBubble() const { return m_tooltip; }

    // The looks, by state.
    static QColor glyphColor(const PanelTheme& theme, bool enabled, bool selected, bool hovered);
    // The fill behind the glyph; transparent unless enabled and hovered.
    static QColor hoverFill(const PanelTheme& theme, bool enabled, bool hovered);
    // The symbol drawn: the filled form when selected.
    static QString glyphName(const QString& systemName, bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setHovered(bool hovered);
    void updateAccessibleName();
    void syncTooltip();

    QString m_systemName;
    double m_fontSize = kDefaultFontSize;
    double m_frameSize = kDefaultFrameSize;
    double m_cornerRadius = kDefaultCornerRadius;
    bool m_selected = false;
    bool m_enabled = true;
    std::optional<QString> m_tooltipText;
    std::optional<QString> m_tooltipShortcut;
    PanelTooltipPlacement m_tooltipPlacement = PanelTooltipPlacement::above;
    PanelTooltipAnchor m_tooltipAnchor = PanelTooltipAnchor::center;
    double m_rotation = 0;
    std::function<void()> m_action;
    PanelTheme m_theme;
    bool m_hovered = false;
    // 0 at rest, 1 hovered / pressed; animated.
    button_transitions::Feedback m_feedback;
    PanelTooltip* m_tooltip = nullptr;
};

// The glyph pill of a category tab.
struct PanelTabPillLabel {
    static constexpr double kSymbolPoints = 14;
    static constexpr double kSide = 30;
    static constexpr double kTintFillOpacity = 0.18;

    QString systemName;
    bool isSelected = false;
    bool isHovered = false;
    std::optional<QColor> tint;

    // Selected: the tint at 0.18, else accentSoft; not selected: iconHover when hovered, else clear.
    QColor fill(const PanelTheme& theme) const;
    // Selected: the tint, else accent in dark appearance and fgPrimary in light; not selected:
    // fgPrimary when hovered, fgSecondary otherwise.
    QColor glyphColor(const PanelTheme& theme) const;
    // Draws the pill centred in `rect` (30 × 30 points).
    void paint(QPainter& painter, const QRectF& rect, const PanelTheme& theme) const;
};

} // namespace tulvo

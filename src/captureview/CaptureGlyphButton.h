#pragma once

// The small round icon button of a capture card: a symbol on a translucent disc that darkens under
// the pointer and shrinks a little while pressed. Only the disc takes clicks (a press on the corners
// of its square goes to the widget below). It shows the pointing-hand cursor and, while the pointer
// is on it, the panel's tooltip bubble with its help text. Main thread.

#include "ui/ButtonTransitions.h"
#include "ui/PanelTooltip.h"

#include <QAbstractButton>
#include <QString>

#include <functional>


namespace tulvo {

class CaptureGlyphButton final : public QAbstractButton {
    Q_OBJECT

public:
    // The symbol's size as a share of the button's side.
    static constexpr double kSymbolScale = 0.44;
    // The pressed look.
    static constexpr double kPressedScale = 0.9;
    static constexpr double kPressedOpacity = 0.75;
    static constexpr int kPressMs = 80;
    static constexpr int kHoverMs = 100;
    static constexpr double kOutlineWidth = 0.5;

    // `help` is the tooltip, already in the interface language; `rotation` turns the symbol (not the
    // disc) clockwise by that many degrees.
    CaptureGlyphButton(QString symbol, QString help, double side, double rotation, std::function<void()> action,
                       QWidget* parent = nullptr);
    ~CaptureGlyphButton() override;

    const QString& symbol() const { return m_symbol; }
    const QString& help() const { return m_help; }
    double side() const { return m_side; }
    double rotation() const { return m_rotation; }
    bool isHovered() const { return m_hovered; }
    // How far the pressed look has come, 0 at rest to 1 pressed (animated).
    double pressAmount() const { return m_feedback.press(); }
    PanelTooltip* tooltipBubble() const { return m_tooltip; }

    // Where the tooltip stands, so that it stays inside a small window.
    void setTooltipPlacement(PanelTooltipPlacement placement, PanelTooltipAnchor anchor);
    // Lets go of a press without a click: the pointer went on to drag what lies below the button.
    void cancelPress();
    // The colours of the tooltip bubble; the button itself looks the same in every theme.
    void setTheme(const PanelTheme& theme);

    // The looks, by state.
    static QColor symbolColor(bool hovered);
    static QColor discColor(bool hovered);
    static QColor outlineColor(bool hovered);

    QSize sizeHint() const override;
    // Only the disc takes clicks.
    bool hitButton(const QPoint& pos) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    QString m_symbol;
    QString m_help;
    double m_side;
    double m_rotation;
    std::function<void()> m_action;
    bool m_hovered = false;
    button_transitions::Feedback m_feedback;
    PanelTooltipPlacement m_placement = PanelTooltipPlacement::above;
    PanelTooltipAnchor m_anchor = PanelTooltipAnchor::center;
    PanelTheme m_theme;
    PanelTooltip* m_tooltip = nullptr;
};

} // namespace tulvo

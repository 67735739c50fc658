#pragma once

// The square glyph controls every capture toolbar is built from:
//  - BarButton: a symbol or a short text glyph on a square with active, prominent and disabled
//    states, a hover highlight and the shared tooltip bubble with its caption;
//  - BarMenuButton: a BarButton that opens a pop-up menu of BarMenuEntry items below or above it;
//  - BarSplitButton: a primary action with a narrow "chevron.down" half beside it that asks its
//    owner to show a menu.
// barTooltip() gives any widget the same hover tooltip.
//
// Colours come from the widget's palette, which a toolbar sets once for all its controls
// (barPalette): the glyphs in WindowText, the accent in Highlight. Where the tooltip goes (above or
// beside a control) is set on a container for everything inside it (setBarTooltipPlacement).
// Clicking any of these controls hides the tooltip before the control's action runs. None of them
// takes the keyboard focus.
//
// Rectangles handed out are global screen coordinates of Qt (y down). Main thread.

#include "widgets/AnnotationTooltip.h"

#include <QAbstractButton>
#include <QColor>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {
class PanelTheme;
}

namespace tulvo::widgets {

class HoverSensor;

// The palette of a toolbar's controls in a theme.
QPalette barPalette(const PanelTheme& theme);

// Where the tooltips of the controls inside `container` go; `above` where no container says.
void setBarTooltipPlacement(QWidget* container, AnnotationTooltip::Placement placement);
AnnotationTooltip::Placement barTooltipPlacement(const QWidget* widget);

class BarButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double kDefaultSize = 34;
    static constexpr double kCornerRadius = 6;
    static constexpr double kActiveFillOpacity = 0.25;
    static constexpr double kHoverFillOpacity = 0.12;

    // `tooltip` may be null (no tooltip). The caption is the tooltip's text, with any shortcut hint.
    BarButton(AnnotationTooltip* tooltip, QString symbol, QString caption, std::function<void()> action,
              QWidget* parent = nullptr);
    ~BarButton() override;

    void setSymbol(const QString& symbol);
    void setCaption(const QString& caption);
    // The current mode or tool: the accent fill behind the glyph.
    void setActive(bool active);
    // The glyph in the accent colour.
    void setProminent(bool prominent);
    // A glyph colour that wins over `prominent`.
    void setTint(std::optional<QColor> tint);
    // A short text shown instead of the symbol.
    void setTextGlyph(std::optional<QString> text);
    // The side of the square, in pixels.
    void setSide(double side);
    // A factor on the symbol's size.
    void setGlyphScale(double scale);
    void setIconRotation(double degrees);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    const QString& symbol() const { return m_symbol; }
    const QString& caption() const { return m_caption; }
    bool isActive() const { return m_active; }
    bool isProminent() const { return m_prominent; }
    const std::optional<QColor>& tint() const { return m_tint; }
    const std::optional<QString>& textGlyph() const { return m_textGlyph; }
    double side() const { return m_side; }
    double glyphScale() const { return m_glyphScale; }
    double iconRotation() const { return m_rotation; }
    // The pointer is over the enabled button.
    bool isHovering() const { return m_hovering; }

    // What is drawn, by state.
    QColor glyphColor() const;
    // Transparent when nothing is drawn behind the glyph.
    QColor backgroundColor() const;
    // The size of the symbol, or of the text glyph when there is one, in pixels.
    double glyphPointSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    AnnotationTooltip* tooltip() const { return m_tooltip; }
    // Runs the button's action; subclasses that open something in its place override it.
    virtual void activate();

private:
    void hoverChanged(bool inside, std::optional<QRectF> frame);

    AnnotationTooltip* m_tooltip;
    QString m_symbol;
    QString m_caption;
    std::function<void()> m_action;
    bool m_active = false;
    bool m_prominent = false;
    std::optional<QColor> m_tint;
    std::optional<QString> m_textGlyph;
    double m_side = kDefaultSize;
    double m_glyphScale = 1;
    double m_rotation = 0;
    bool m_hovering = false;
    HoverSensor* m_sensor = nullptr;
};

struct BarMenuEntry {
    QString title;
    bool isChecked = false;
    bool isEnabled = true;
    std::function<void()> action;
};

namespace BarMenuPlacement {

inline constexpr double kGap = 4;

// The top-left corner of a menu `menuHeight` tall for a button at `button`: hanging below the button
// when its bottom edge stays at or above `visibleBottom`, else standing above it, left-aligned with
// the button either way.
QPointF origin(const QRectF& button, double menuHeight, double visibleBottom, double gap = kGap);

// The same with the bottom of the free area of the first screen that the button touches (the
// primary screen's bottom edge when none does); without a button, the pointer.
QPointF origin(const std::optional<QRectF>& button, double menuHeight, const PointerScreens& screens,
               double gap = kGap);

} // namespace BarMenuPlacement

// Opens a menu of `entries` by `button` (the pointer without one) and returns it; nothing for an
// empty list. The menu deletes itself when it closes; a chosen entry's action runs then.
QMenu* presentBarMenu(const std::vector<BarMenuEntry>& entries, const std::optional<QRectF>& button,
                      const PointerScreens& screens, QWidget* parent);

class BarMenuButton final : public BarButton {
    Q_OBJECT

public:
    using Entries = std::function<std::vector<BarMenuEntry>()>;

    // `entries` is asked anew at every click, so the menu shows the state of that moment. The menu is
    // placed on the screens the tooltip knows (Qt's without a tooltip).
    BarMenuButton(AnnotationTooltip* tooltip, QString symbol, QString caption, Entries entries,
                  QWidget* parent = nullptr);
    ~BarMenuButton() override;

    // The menu open now, if any.
    QMenu* openMenu() const { return m_menu; }

protected:
    void activate() override;

private:
    Entries m_entries;
    QPointer<QMenu> m_menu;
};

class BarSplitButton final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDefaultChevronWidth = 20;
    static constexpr double kActiveFillOpacity = 0.18;
    static constexpr double kOutlineOpacity = 0.18;

    // `menuAction` gets the menu half's screen frame (none when it is not on screen) and shows the
    // owner's menu there.
    BarSplitButton(AnnotationTooltip* tooltip, QString symbol, QString caption, std::function<void()> action,
                   QString menuCaption, std::function<void(std::optional<QRectF> menuHalf)> menuAction,
                   QWidget* parent = nullptr);
    ~BarSplitButton() override;

    void setSymbol(const QString& symbol);
    void setCaption(const QString& caption);
    void setMenuCaption(const QString& caption);
    void setActive(bool active);
    // Height of the control and width of the primary half.
    void setSide(double side);
    void setChevronWidth(double width);
    void setAction(std::function<void()> action);
    void setMenuAction(std::function<void(std::optional<QRectF>)> menuAction);

    bool isActive() const { return m_active; }
    const QString& caption() const;
    const QString& menuCaption() const;
    QAbstractButton* primaryHalf() const;
    QAbstractButton* menuHalf() const;
    bool isHoveringPrimary() const;
    bool isHoveringMenu() const;

    // What is drawn, by state.
    double dividerOpacity() const;
    bool showsOutline() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Half;
    void layoutHalves();

    Half* m_primary = nullptr;
    Half* m_menu = nullptr;
    bool m_active = false;
    double m_side = BarButton::kDefaultSize;
    double m_chevronWidth = kDefaultChevronWidth;
};

// Shows `text` in the tooltip bubble while the pointer is over `widget`; returns the sensor, whose
// text can be changed later. It has no enabled state.
class BarTooltip final : public QObject {
    Q_OBJECT

public:
    BarTooltip(QWidget* widget, AnnotationTooltip* tooltip, QString text);
    void setText(const QString& text);
    const QString& text() const { return m_text; }

private:
    QPointer<QWidget> m_widget;
    AnnotationTooltip* m_tooltip;
    QString m_text;
    bool m_inside = false;
};
BarTooltip* barTooltip(QWidget* widget, AnnotationTooltip* tooltip, const QString& text);

} // namespace tulvo::widgets

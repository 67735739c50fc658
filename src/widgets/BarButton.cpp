#include "widgets/BarButton.h"

#include "ui/PanelFont.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"
#include "widgets/HoverSensor.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tulvo::widgets {

namespace {

constexpr auto kPlacementProperty = "tulvoBarTooltipPlacement";
// A disabled control's glyph is drawn this faint.
constexpr double kDisabledGlyphOpacity = 0.35;
// The separator line colour, before the divider's own opacity.
constexpr double kDividerAlpha = 0.5;
// The split button's divider is this much shorter than the control.
constexpr double kDividerInset = 10;
constexpr double kDividerOpacityDisabled = 0.2;
constexpr double kDividerOpacityLit = 0.6;
constexpr double kDividerOpacityIdle = 0.35;

QColor labelColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::Active, QPalette::WindowText);
}

QColor accentColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::Active, QPalette::Highlight);
}

QPainterPath roundedSquare(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void showOrCancel(AnnotationTooltip* tooltip, bool show, const QString& text, std::optional<QRectF> frame,
                  const QWidget* widget)
{
    if (!tooltip) return;
    if (show)
        tooltip->show(text, frame, barTooltipPlacement(widget));
    else
        tooltip->cancel();
}

} // namespace

QPalette barPalette(const PanelTheme& theme)
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, theme.background());
        palette.setColor(group, QPalette::WindowText, theme.fgPrimary());
        palette.setColor(group, QPalette::ButtonText, theme.fgPrimary());
        palette.setColor(group, QPalette::Text, theme.fgPrimary());
        palette.setColor(group, QPalette::PlaceholderText, theme.fgTertiary());
        palette.setColor(group, QPalette::Highlight, theme.vividAccent());
        palette.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
        palette.setColor(group, QPalette::Mid, theme.line());
        // What the style draws slider grooves, knobs and fields from: the bar's own shades, so a
        // dark bar has no light tracks on it.
        palette.setColor(group, QPalette::Button, theme.backgroundSecondary());
        palette.setColor(group, QPalette::Base, theme.backgroundSecondary());
    }
    return palette;
}

void setBarTooltipPlacement(QWidget* container, AnnotationTooltip::Placement placement)
{
    if (container) container->setProperty(kPlacementProperty, int(placement));
}

AnnotationTooltip::Placement barTooltipPlacement(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QVariant value = at->property(kPlacementProperty);
        if (value.isValid()) return AnnotationTooltip::Placement(value.toInt());
    }
    return AnnotationTooltip::Placement::above;
}

// ---- BarButton

BarButton::BarButton(AnnotationTooltip* tooltip, QString symbol, QString caption,
                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_tooltip(tooltip), m_symbol(std::move(symbol)), m_caption(std::move(caption)),
      m_action(std::move(action))
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_caption);
    setFixedSize(sizeHint());
    m_sensor = new HoverSensor(
        this, [this](bool inside, std::optional<QRectF> frame) { hoverChanged(inside, frame); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_tooltip) m_tooltip->cancel();
        activate();
    });
}

BarButton::~BarButton() = default;

void BarButton::activate()
{
    // The action may take the toolbar and this button with it: it runs from a copy.
    if (const auto action = m_action) action();
}

void BarButton::hoverChanged(bool inside, std::optional<QRectF> frame)
{
    m_hovering = inside && isEnabled();
    update();
    showOrCancel(m_tooltip, m_hovering, m_caption, frame, this);
}

void BarButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol) return;
    m_symbol = symbol;
    update();
}

void BarButton::setCaption(const QString& caption)
{
    if (m_caption == caption) return;
    m_caption = caption;
    setAccessibleName(caption);
    // A caption that changes under the pointer (a mode switched by a click) is shown at once.
    if (m_hovering && m_tooltip && m_tooltip->isShowing())
        m_tooltip->show(m_caption, HoverSensor::screenFrame(*this), barTooltipPlacement(this));
}

void BarButton::setActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    update();
}

void BarButton::setProminent(bool prominent)
{
    if (m_prominent == prominent) return;
    m_prominent = prominent;
    update();
}

void BarButton::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    update();
}

void BarButton::setTextGlyph(std::optional<QString> text)
{
    m_textGlyph = std::move(text);
    update();
}

void BarButton::setSide(double side)
{
    if (!(side > 0)) return;
    m_side = side;
    setFixedSize(sizeHint());
    update();
}

void BarButton::setGlyphScale(double scale)
{
    if (!(scale > 0)) return;
    m_glyphScale = scale;
    update();
}

void BarButton::setIconRotation(double degrees)
{
    m_rotation = degrees;
    update();
}

QColor BarButton::glyphColor() const
{
    QColor color = m_tint ? *m_tint : m_prominent ? accentColor(*this) : labelColor(*this);
    if (!isEnabled()) color.setAlphaF(color.alphaF() * kDisabledGlyphOpacity);
    return color;
}

QColor BarButton::backgroundColor() const
{
    if (m_active) return withOpacity(accentColor(*this), kActiveFillOpacity);
    if (m_hovering) return withOpacity(labelColor(*this), kHoverFillOpacity);
    return Qt::transparent;
}

double BarButton::glyphPointSize() const
{
    if (m_textGlyph) return m_side * 20.0 / 34.0;
    return m_side * 0.5 * m_glyphScale;
}

QSize BarButton::sizeHint() const
{
    const int side = int(std::ceil(m_side));
    return {side, side};
}

void BarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_side, m_side);
    painter.setClipPath(roundedSquare(square, kCornerRadius));
    if (const QColor fill = backgroundColor(); fill.alpha() > 0) painter.fillRect(square, fill);

    const QColor color = glyphColor();
    const double points = glyphPointSize();
    if (m_textGlyph) {
        QFont font = panelFont(points, QFont::DemiBold);
        font.setFamilies({QStringLiteral("Nimbus Roman"), QStringLiteral("serif")});
        font.setStyleHint(QFont::Serif);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(square, Qt::AlignCenter, *m_textGlyph);
        return;
    }
    const QRectF glyph(square.center().x() - points / 2, square.center().y() - points / 2, points, points);
    Symbols::paint(painter, glyph, m_symbol, color, m_rotation);
}

void BarButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_hovering) {
        // A disabled button never shows the highlight or its tooltip.
        m_hovering = false;
        if (m_tooltip) m_tooltip->cancel();
    }
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) update();
    QAbstractButton::changeEvent(event);
}

void BarButton::hideEvent(QHideEvent* event)
{
    // A button taken away under the pointer gets no leave: its bubble goes with it.
    if (m_hovering) {
        m_hovering = false;
        if (m_tooltip) m_tooltip->cancel();
    }
    QAbstractButton::hideEvent(event);
}

// ---- Menus

QPointF BarMenuPlacement::origin(const QRectF& button, double menuHeight, double visibleBottom, double gap)
{
    if (button.bottom() + gap + menuHeight <= visibleBottom) return {button.left(), button.bottom() + gap};
    return {button.left(), button.top() - gap - menuHeight};
}

QPointF BarMenuPlacement::origin(const std::optional<QRectF>& button, double menuHeight,
                                 const PointerScreens& screens, double gap)
{
    if (!button) return screens.pointer();
    const std::vector<PointerScreens::Screen> all = screens.screens();
    std::optional<double> visibleBottom;
    for (const PointerScreens::Screen& screen : all) {
        if (screen.frame.intersects(*button)) {
            visibleBottom = screen.available.bottom();
            break;
        }
    }
    // On no screen: the primary screen's bottom edge stands in; with no screens at all the menu hangs.
    if (!visibleBottom)
        visibleBottom = all.empty() ? button->bottom() + gap + menuHeight : all.front().frame.bottom();
    return origin(*button, menuHeight, *visibleBottom, gap);
}

QMenu* presentBarMenu(const std::vector<BarMenuEntry>& entries, const std::optional<QRectF>& button,
                      const PointerScreens& screens, QWidget* parent)
{
    if (entries.empty()) return nullptr;
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const BarMenuEntry& entry : entries) {
        QAction* item = menu->addAction(entry.title);
        item->setCheckable(entry.isChecked);
        item->setChecked(entry.isChecked);
        item->setEnabled(entry.isEnabled);
        QObject::connect(item, &QAction::triggered, menu, [action = entry.action] {
            if (action) action();
        });
    }
    const double height = menu->sizeHint().height();
    menu->popup(BarMenuPlacement::origin(button, height, screens).toPoint());
    return menu;
}

BarMenuButton::BarMenuButton(AnnotationTooltip* tooltip, QString symbol, QString caption, Entries entries,
                             QWidget* parent)
    : BarButton(tooltip, std::move(symbol), std::move(caption), nullptr, parent),
      m_entries(std::move(entries))
{
}

BarMenuButton::~BarMenuButton()
{
    if (m_menu) m_menu->close();
}

void BarMenuButton::activate()
{
    const std::vector<BarMenuEntry> entries = m_entries ? m_entries() : std::vector<BarMenuEntry>{};
    if (entries.empty()) return;
    if (m_menu) m_menu->close();
    const std::unique_ptr<PointerScreens> qtScreens = tooltip() ? nullptr : makeQtPointerScreens();
    const PointerScreens& screens = tooltip() ? tooltip()->screens() : *qtScreens;
    m_menu = presentBarMenu(entries, HoverSensor::screenFrame(*this), screens, this);
}

// ---- BarSplitButton

class BarSplitButton::Half final : public QAbstractButton {
public:
    Half(BarSplitButton& owner, AnnotationTooltip* tooltip, QString symbol, QString caption, bool isChevron)
        : QAbstractButton(&owner), m_owner(owner), m_tooltip(tooltip), m_symbol(std::move(symbol)),
          m_caption(std::move(caption)), m_isChevron(isChevron)
    {
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(m_caption);
        new HoverSensor(this, [this](bool inside, std::optional<QRectF> frame) {
            m_hovering = inside && isEnabled();
            m_owner.update();
            update();
            showOrCancel(m_tooltip, m_hovering, m_caption, frame, this);
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_tooltip) m_tooltip->cancel();
            if (m_isChevron) {
                if (const auto menu = m_menuAction) menu(HoverSensor::screenFrame(*this));
            } else if (const auto action = m_action) {
                action();
            }
        });
    }

    bool hovering() const { return m_hovering; }
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption)
    {
        m_caption = caption;
        setAccessibleName(caption);
    }
    void setSymbol(const QString& symbol)
    {
        m_symbol = symbol;
        update();
    }
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setMenuAction(std::function<void(std::optional<QRectF>)> action)
    {
        m_menuAction = std::move(action);
    }
    void dropHover()
    {
        if (!m_hovering) return;
        m_hovering = false;
        if (m_tooltip) m_tooltip->cancel();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Clipped to the whole control's rounded outline.
        painter.setClipPath(
            roundedSquare(QRectF(m_owner.rect()), kCornerRadiusOfControl).translated(-QPointF(pos())));
        if (m_hovering)
            painter.fillRect(rect(), withOpacity(labelColor(*this), BarButton::kHoverFillOpacity));
        QColor color = !m_isChevron && m_owner.isActive() ? accentColor(*this) : labelColor(*this);
        if (!isEnabled()) color.setAlphaF(color.alphaF() * kDisabledGlyphOpacity);
        const double side = m_owner.m_side;
        const double points = m_isChevron ? side / 3 : side * 0.5;
        const QPointF centre = QRectF(rect()).center();
        Symbols::paint(painter, QRectF(centre.x() - points / 2, centre.y() - points / 2, points, points),
                       m_symbol, color);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && !isEnabled()) dropHover();
        QAbstractButton::changeEvent(event);
    }
    void hideEvent(QHideEvent* event) override
    {
        dropHover();
        QAbstractButton::hideEvent(event);
    }

private:
    static constexpr double kCornerRadiusOfControl = BarButton::kCornerRadius;

    BarSplitButton& m_owner;
    AnnotationTooltip* m_tooltip;
    QString m_symbol;
    QString m_caption;
    bool m_isChevron;
    bool m_hovering = false;
    std::function<void()> m_action;
    std::function<void(std::optional<QRectF>)> m_menuAction;
};

BarSplitButton::BarSplitButton(AnnotationTooltip* tooltip, QString symbol, QString caption,
                               std::function<void()> action, QString menuCaption,
                               std::function<void(std::optional<QRectF>)> menuAction, QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_primary = new Half(*this, tooltip, std::move(symbol), std::move(caption), false);
    m_primary->setAction(std::move(action));
    m_menu = new Half(*this, tooltip, QStringLiteral("chevron.down"), std::move(menuCaption), true);
    m_menu->setMenuAction(std::move(menuAction));
    layoutHalves();
}

BarSplitButton::~BarSplitButton() = default;

void BarSplitButton::setSymbol(const QString& symbol)
{
    m_primary->setSymbol(symbol);
}

void BarSplitButton::setCaption(const QString& caption)
{
    m_primary->setCaption(caption);
}

void BarSplitButton::setMenuCaption(const QString& caption)
{
    m_menu->setCaption(caption);
}

void BarSplitButton::setActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    update();
    m_primary->update();
}

void BarSplitButton::setSide(double side)
{
    if (!(side > 0)) return;
    m_side = side;
    layoutHalves();
}

void BarSplitButton::setChevronWidth(double width)
{
    if (!(width > 0)) return;
    m_chevronWidth = width;
    layoutHalves();
}

void BarSplitButton::setAction(std::function<void()> action)
{
    m_primary->setAction(std::move(action));
}

void BarSplitButton::setMenuAction(std::function<void(std::optional<QRectF>)> menuAction)
{
    m_menu->setMenuAction(std::move(menuAction));
}

const QString& BarSplitButton::caption() const
{
    return m_primary->caption();
}

const QString& BarSplitButton::menuCaption() const
{
    return m_menu->caption();
}

QAbstractButton* BarSplitButton::primaryHalf() const
{
    return m_primary;
}

QAbstractButton* BarSplitButton::menuHalf() const
{
    return m_menu;
}

bool BarSplitButton::isHoveringPrimary() const
{
    return m_primary->hovering();
}

bool BarSplitButton::isHoveringMenu() const
{
    return m_menu->hovering();
}

double BarSplitButton::dividerOpacity() const
{
    if (!isEnabled()) return kDividerOpacityDisabled;
    return isHoveringPrimary() || isHoveringMenu() || m_active ? kDividerOpacityLit : kDividerOpacityIdle;
}

bool BarSplitButton::showsOutline() const
{
    return isEnabled() && (isHoveringPrimary() || isHoveringMenu() || m_active);
}

QSize BarSplitButton::sizeHint() const
{
    return {int(std::ceil(m_side + 1 + m_chevronWidth)), int(std::ceil(m_side))};
}

void BarSplitButton::layoutHalves()
{
    const int side = int(std::ceil(m_side));
    m_primary->setGeometry(0, 0, side, side);
    m_menu->setGeometry(side + 1, 0, int(std::ceil(m_chevronWidth)), side);
    setFixedSize(sizeHint());
    update();
}

void BarSplitButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = QRectF(rect());
    const QPainterPath outline =
        roundedSquare(whole.adjusted(0.5, 0.5, -0.5, -0.5), BarButton::kCornerRadius);
    painter.setClipPath(roundedSquare(whole, BarButton::kCornerRadius));
    if (m_active) painter.fillRect(whole, withOpacity(accentColor(*this), kActiveFillOpacity));
    // The divider between the halves.
    QColor divider = labelColor(*this);
    divider.setAlphaF(kDividerAlpha * dividerOpacity());
    const double x = std::ceil(m_side) + 0.5;
    painter.setPen(QPen(divider, 1));
    painter.drawLine(QPointF(x, kDividerInset / 2), QPointF(x, m_side - kDividerInset / 2));
    if (showsOutline()) {
        painter.setPen(QPen(withOpacity(labelColor(*this), kOutlineOpacity), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
}

void BarSplitButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

// ---- barTooltip

BarTooltip::BarTooltip(QWidget* widget, AnnotationTooltip* tooltip, QString text)
    : QObject(widget), m_widget(widget), m_tooltip(tooltip), m_text(std::move(text))
{
    new HoverSensor(widget, [this](bool inside, std::optional<QRectF> frame) {
        m_inside = inside;
        showOrCancel(m_tooltip, inside, m_text, frame, m_widget);
    });
}

void BarTooltip::setText(const QString& text)
{
    m_text = text;
    if (m_inside && m_tooltip && m_widget && m_tooltip->isShowing())
        m_tooltip->show(m_text, HoverSensor::screenFrame(*m_widget), barTooltipPlacement(m_widget));
}

BarTooltip* barTooltip(QWidget* widget, AnnotationTooltip* tooltip, const QString& text)
{
    if (!widget) return nullptr;
    return new BarTooltip(widget, tooltip, text);
}

} // namespace tulvo::widgets

#include "ui/PanelButtons.h"

#include "ui/SymbolRegistry.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tulvo {

namespace {

// Hover and press feedback of the panel's small controls.
constexpr int kButtonTransitionMs = 120;
constexpr double kDisabledGlyphOpacity = 0.5;
constexpr QStringView kFilledSuffix = u".fill";

QColor mix(const QColor& from, const QColor& to, double t)
{
    if (t <= 0) return from;
    if (t >= 1) return to;
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QVariantAnimation* makeAnimation(QObject* owner, std::function<void(double)> apply)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(kButtonTransitionMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply = std::move(apply)](const QVariant& value) { apply(value.toDouble()); });
    return animation;
}

void animateTo(QVariantAnimation* animation, double from, double to)
{
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

} // namespace

PanelIconButton::PanelIconButton(QString systemName, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), systemName_(std::move(systemName)), action_(std::move(action))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    hoverAnimation_ = makeAnimation(this, [this](double value) {
        hoverProgress_ = value;
        update();
    });
    pressAnimation_ = makeAnimation(this, [this](double value) {
        pressProgress_ = value;
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(pressAnimation_, pressProgress_, 1); });
    connect(this, &QAbstractButton::released, this,
            [this] { animateTo(pressAnimation_, pressProgress_, 0); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (enabled_ && action_) action_();
    });
    updateAccessibleName();
}

PanelIconButton::~PanelIconButton() = default;

void PanelIconButton::setSystemName(const QString& name)
{
    systemName_ = name;
    updateAccessibleName();
    update();
}

void PanelIconButton::setFontSize(double points)
{
    fontSize_ = points;
    update();
}

void PanelIconButton::setFrameSize(double points)
{
    frameSize_ = points;
    setFixedSize(sizeHint());
    update();
}

void PanelIconButton::setCornerRadius(double points)
{
    cornerRadius_ = points;
    update();
}

void PanelIconButton::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void PanelIconButton::setActionEnabled(bool enabled)
{
    enabled_ = enabled;
    update();
}

void PanelIconButton::setTooltip(const std::optional<QString>& text)
{
    tooltipText_ = text;
    updateAccessibleName();
    syncTooltip();
}

void PanelIconButton::setTooltipPlacement(PanelTooltipPlacement placement)
{
    tooltipPlacement_ = placement;
    syncTooltip();
}

void PanelIconButton::setTooltipAnchor(PanelTooltipAnchor anchor)
{
    tooltipAnchor_ = anchor;
    syncTooltip();
}

void PanelIconButton::setTooltipShortcut(const std::optional<QString>& shortcut)
{
    tooltipShortcut_ = shortcut;
    syncTooltip();
}

void PanelIconButton::setIconRotationDegrees(double degrees)
{
    rotation_ = degrees;
    update();
}

void PanelIconButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
}

void PanelIconButton::setTheme(const PanelTheme& theme)
{
    if (theme == theme_) return;
    theme_ = theme;
    if (tooltip_) tooltip_->setTheme(theme);
    update();
}

QColor PanelIconButton::glyphColor(const PanelTheme& theme, bool enabled, bool selected, bool hovered)
{
    if (!enabled) return withOpacity(theme.fgTertiary(), theme.fgTertiary().alphaF() * kDisabledGlyphOpacity);
    if (selected) return theme.accent();
    if (hovered) return theme.fgPrimary();
    return theme.fgSecondary();
}

QColor PanelIconButton::hoverFill(const PanelTheme& theme, bool enabled, bool hovered)
{
    return enabled && hovered ? theme.iconHover() : QColor(Qt::transparent);
}

QString PanelIconButton::glyphName(const QString& systemName, bool selected)
{
    if (!selected || systemName.endsWith(kFilledSuffix)) return systemName;
    return systemName + kFilledSuffix.toString();
}

QSize PanelIconButton::sizeHint() const
{
    const int side = int(std::ceil(frameSize_));
    return {side, side};
}

void PanelIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, frameSize_, frameSize_);
    // The pressed look: the whole label fades a little and shrinks about its centre.
    painter.setOpacity(1.0 - (1.0 - kPressedOpacity) * pressProgress_);
    const double scale = 1.0 - (1.0 - kPressedScale) * pressProgress_;
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());

    const QColor fill = hoverFill(theme_, enabled_, true);
    if (enabled_ && hoverProgress_ > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(fill, fill.alphaF() * hoverProgress_));
        painter.drawRoundedRect(frame, cornerRadius_, cornerRadius_);
    }
    const QColor glyph = mix(glyphColor(theme_, enabled_, selected_, false),
                             glyphColor(theme_, enabled_, selected_, true), hoverProgress_);
    const QRectF glyphRect(frame.center().x() - fontSize_ / 2, frame.center().y() - fontSize_ / 2, fontSize_,
                           fontSize_);
    Symbols::paint(painter, glyphRect, glyphName(systemName_, selected_), glyph, rotation_);
}

void PanelIconButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PanelIconButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

bool PanelIconButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void PanelIconButton::setHovered(bool hovered)
{
    if (hovered == hovered_) return;
    hovered_ = hovered;
    animateTo(hoverAnimation_, hoverProgress_, hovered ? 1 : 0);
    syncTooltip();
}

void PanelIconButton::updateAccessibleName()
{
    setAccessibleName(tooltipText_ ? *tooltipText_ : systemName_);
}

void PanelIconButton::syncTooltip()
{
    if (!tooltip_ && !tooltipText_) return;
    if (!tooltip_) {
        tooltip_ = new PanelTooltip(this);
        tooltip_->setTheme(theme_);
    }
    tooltip_->setPlacement(tooltipPlacement_);
    tooltip_->setAnchor(tooltipAnchor_);
    tooltip_->setText(tooltipText_);
    tooltip_->setShortcut(tooltipShortcut_);
    tooltip_->setTrigger(hovered_);
}

QColor PanelTabPillLabel::fill(const PanelTheme& theme) const
{
    if (isSelected) return tint ? withOpacity(*tint, kTintFillOpacity) : theme.accentSoft();
    return isHovered ? theme.iconHover() : QColor(Qt::transparent);
}

QColor PanelTabPillLabel::glyphColor(const PanelTheme& theme) const
{
    if (!isSelected) return isHovered ? theme.fgPrimary() : theme.fgSecondary();
    if (tint) return *tint;
    return theme.isDark() ? theme.accent() : theme.fgPrimary();
}

void PanelTabPillLabel::paint(QPainter& painter, const QRectF& rect, const PanelTheme& theme) const
{
    const QRectF pill(rect.center().x() - kSide / 2, rect.center().y() - kSide / 2, kSide, kSide);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const QColor background = fill(theme); background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(pill, kSide / 2, kSide / 2);
    }
    const QRectF glyph(pill.center().x() - kSymbolPoints / 2, pill.center().y() - kSymbolPoints / 2,
                       kSymbolPoints, kSymbolPoints);
    Symbols::paint(painter, glyph, PanelIconButton::glyphName(systemName, isSelected), glyphColor(theme));
    painter.restore();
}

} // namespace tulvo

#include "ui/PanelTooltip.h"

#include "ui/PanelFont.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace tulvo {

namespace {

// Hover feedback of the panel's small controls.
constexpr int kTooltipTransitionMs = 120;
constexpr double kHiddenScale = 0.96;
constexpr char kTooltipProperty[] = "tulvo.panelTooltip";

QFont textFont()
{
    return panelFont(PanelTooltipLabel::kTextPoints, QFont::Medium);
}
QFont shortcutFont()
{
    return panelFont(PanelTooltipLabel::kShortcutPoints, QFont::DemiBold);
}

bool hasChip(const std::optional<QString>& shortcut)
{
    return shortcut && !shortcut->isEmpty();
}

QSizeF chipSize(const QString& shortcut)
{
    const QFontMetricsF metrics(shortcutFont());
    return {metrics.horizontalAdvance(shortcut) + 2 * PanelTooltipLabel::kChipPaddingX,
            metrics.height() + 2 * PanelTooltipLabel::kChipPaddingY};
}

// A soft copy of the image's alpha: three box blurs of the radius approach a Gaussian.
QImage blurred(const QImage& source, int radius)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    std::vector<int> alpha(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * width + x] = qAlpha(image.pixel(x, y));
    std::vector<int> scratch(alpha.size());
    const int window = 2 * radius + 1;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += alpha[std::size_t(y) * width + std::clamp(x + k, 0, width - 1)];
                scratch[std::size_t(y) * width + x] = sum / window;
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += scratch[std::size_t(std::clamp(y + k, 0, height - 1)) * width + x];
                alpha[std::size_t(y) * width + x] = sum / window;
            }
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixel(x, y, qRgba(0, 0, 0, alpha[std::size_t(y) * width + x]));
    return result;
}

} // namespace

namespace PanelTooltipLabel {

QSizeF size(const QString& text, const std::optional<QString>& shortcut)
{
    const QFontMetricsF metrics(textFont());
    double width = metrics.horizontalAdvance(text);
    double height = metrics.height();
    if (hasChip(shortcut)) {
        const QSizeF chip = chipSize(*shortcut);
        width += kSpacing + chip.width();
        height = std::max(height, chip.height());
    }
    return {std::ceil(width + 2 * kPaddingX), std::ceil(height + 2 * kPaddingY)};
}

double shadowOpacity(const PanelTheme& theme)
{
    return theme.isDark() ? 0.28 : 0.14;
}

QColor chipFill(const PanelTheme& theme)
{
    QColor color = theme.fgPrimary();
    color.setAlphaF(theme.isDark() ? 0.12 : 0.07);
    return color;
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, const std::optional<QString>& shortcut,
           const PanelTheme& theme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = kStrokeWidth / 2;
    painter.setPen(QPen(theme.stroke(), kStrokeWidth));
    painter.setBrush(theme.tooltipBackground());
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);

    const QRectF content = rect.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    painter.setFont(textFont());
    painter.setPen(theme.fgPrimary());
    const double textWidth = QFontMetricsF(textFont()).horizontalAdvance(text);
    painter.drawText(QRectF(content.left(), content.top(), textWidth, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (hasChip(shortcut)) {
        const QSizeF chip = chipSize(*shortcut);
        const QRectF chipRect(content.left() + textWidth + kSpacing, content.center().y() - chip.height() / 2,
                              chip.width(), chip.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(chipFill(theme));
        painter.drawRoundedRect(chipRect, kChipCornerRadius, kChipCornerRadius);
        painter.setFont(shortcutFont());
        painter.setPen(theme.fgSecondary());
        painter.drawText(chipRect, Qt::AlignCenter | Qt::TextSingleLine, *shortcut);
    }
    painter.restore();
}

} // namespace PanelTooltipLabel

QRectF panelTooltipFrame(const QRectF& host, const QSizeF& bubble, PanelTooltipPlacement placement,
                         PanelTooltipAnchor anchor, Qt::LayoutDirection direction)
{
    const bool rightToLeft = direction == Qt::RightToLeft;
    double x = host.center().x() - bubble.width() / 2;
    if (anchor == PanelTooltipAnchor::leading)
        x = rightToLeft ? host.right() - bubble.width() : host.left();
    else if (anchor == PanelTooltipAnchor::trailing)
        x = rightToLeft ? host.left() : host.right() - bubble.width();
    const double y = placement == PanelTooltipPlacement::above
                         ? host.top() - kPanelTooltipOffset
                         : host.bottom() - bubble.height() + kPanelTooltipOffset;
    return {x, y, bubble.width(), bubble.height()};
}

bool panelTooltipShows(const std::optional<QString>& text, bool trigger)
{
    return trigger && text && !text->isEmpty();
}

PanelTooltip::PanelTooltip(QWidget* host) : QWidget(host->window()), host_(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    host->installEventFilter(this);
    connect(host, &QObject::destroyed, this, &QObject::deleteLater);

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kTooltipTransitionMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        QWidget::update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        if (!shown_) hide();
    });
}

PanelTooltip::~PanelTooltip()
{
    if (host_) host_->removeEventFilter(this);
}

void PanelTooltip::setText(const std::optional<QString>& text)
{
    if (text == text_) return;
    text_ = text;
    shadow_ = {};
    update(true);
}

void PanelTooltip::setShortcut(const std::optional<QString>& shortcut)
{
    if (shortcut == shortcut_) return;
    shortcut_ = shortcut;
    shadow_ = {};
    update(true);
}

void PanelTooltip::setPlacement(PanelTooltipPlacement placement)
{
    placement_ = placement;
    place();
}

void PanelTooltip::setAnchor(PanelTooltipAnchor anchor)
{
    anchor_ = anchor;
    place();
}

void PanelTooltip::setTheme(const PanelTheme& theme)
{
    if (theme == theme_) return;
    theme_ = theme;
    shadow_ = {};
    QWidget::update();
}

void PanelTooltip::setTrigger(bool on)
{
    if (on == trigger_) return;
    trigger_ = on;
    update(true);
}

QRectF PanelTooltip::bubbleFrame() const
{
    if (!host_) return {};
    const QRectF hostFrame(host_->mapTo(host_->window(), QPointF(0, 0)), QSizeF(host_->size()));
    return panelTooltipFrame(hostFrame, PanelTooltipLabel::size(text_.value_or(QString()), shortcut_),
                             placement_, anchor_, host_->layoutDirection());
}

void PanelTooltip::place()
{
    if (!host_) return;
    if (parentWidget() != host_->window()) setParent(host_->window());
    const QRectF frame = bubbleFrame();
    setGeometry(frame.toAlignedRect().adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin));
}

void PanelTooltip::update(bool animate)
{
    const bool shows = host_ && host_->isVisible() && panelTooltipShows(text_, trigger_);
    if (shows == shown_) {
        if (shown_) place();
        QWidget::update();
        return;
    }
    shown_ = shows;
    animation_->stop();
    if (shown_) {
        place();
        show();
        raise();
    }
    if (!animate) {
        scale_ = 1.0;
        if (!shown_) hide();
        return;
    }
    animation_->setStartValue(shown_ ? kHiddenScale : 1.0);
    animation_->setEndValue(shown_ ? 1.0 : kHiddenScale);
    animation_->start();
}

bool PanelTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
        case QEvent::LayoutDirectionChange:
            if (shown_) place();
            break;
        case QEvent::Show:
        case QEvent::Hide: update(event->type() == QEvent::Show); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanelTooltip::paintEvent(QPaintEvent*)
{
    if (!text_ || text_->isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble(kShadowMargin, kShadowMargin, width() - 2 * kShadowMargin,
                        height() - 2 * kShadowMargin);
    // Scaled about the bubble's centre, as one group with its shadow.
    painter.translate(bubble.center());
    painter.scale(scale_, scale_);
    painter.translate(-bubble.center());

    if (shadow_.isNull() || shadow_.size() != size()) {
        QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            shapePainter.setPen(Qt::NoPen);
            shapePainter.setBrush(QColor(0, 0, 0, 255));
            shapePainter.drawRoundedRect(bubble, PanelTooltipLabel::kCornerRadius,
                                         PanelTooltipLabel::kCornerRadius);
        }
        shadow_ = blurred(shape, int(PanelTooltipLabel::kShadowBlur / 2));
    }
    painter.save();
    painter.setOpacity(PanelTooltipLabel::shadowOpacity(theme_));
    painter.drawImage(QPointF(0, PanelTooltipLabel::kShadowOffsetY), shadow_);
    painter.restore();
    PanelTooltipLabel::paint(painter, bubble, *text_, shortcut_, theme_);
}

PanelTooltip* panelTooltip(QWidget* host, const std::optional<QString>& text,
                           const std::optional<QString>& shortcut, bool isVisible,
                           PanelTooltipPlacement placement, PanelTooltipAnchor anchor,
                           const std::optional<PanelTheme>& theme)
{
    if (!host) return nullptr;
    auto* tooltip = qobject_cast<PanelTooltip*>(host->property(kTooltipProperty).value<QObject*>());
    if (!tooltip) {
        tooltip = new PanelTooltip(host);
        host->setProperty(kTooltipProperty, QVariant::fromValue<QObject*>(tooltip));
    }
    if (theme) tooltip->setTheme(*theme);
    tooltip->setPlacement(placement);
    tooltip->setAnchor(anchor);
    tooltip->setText(text);
    tooltip->setShortcut(shortcut);
    tooltip->setTrigger(isVisible);
    return tooltip;
}

} // namespace tulvo

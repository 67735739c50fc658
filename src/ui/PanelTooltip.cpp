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

PanelTooltip::PanelTooltip(QWidget* host) : QWidget(host->window()), m_host(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    host->installEventFilter(this);
    connect(host, &QObject::destroyed, this, &QObject::deleteLater);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kTooltipTransitionMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        QWidget::update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_shown) hide();
    });
}

PanelTooltip::~PanelTooltip()
{
    if (m_host) m_host->removeEventFilter(this);
}

void PanelTooltip::setText(const std::optional<QString>& text)
{
    if (text == m_text) return;
    m_text = text;
    m_shadow = {};
    update(true);
}

void PanelTooltip::setShortcut(const std::optional<QString>& shortcut)
{
    if (shortcut == m_shortcut) return;
    m_shortcut = shortcut;
    m_shadow = {};
    update(true);
}

void PanelTooltip::setPlacement(PanelTooltipPlacement placement)
{
    m_placement = placement;
    place();
}

void PanelTooltip::setAnchor(PanelTooltipAnchor anchor)
{
    m_anchor = anchor;
    place();
}

void PanelTooltip::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    m_shadow = {};
    QWidget::update();
}

void PanelTooltip::setTrigger(bool on)
{
    if (on == m_trigger) return;
    m_trigger = on;
    update(true);
}

QRectF PanelTooltip::bubbleFrame() const
{
    if (!m_host) return {};
    const QRectF hostFrame(m_host->mapTo(m_host->window(), QPointF(0, 0)), QSizeF(m_host->size()));
    return panelTooltipFrame(hostFrame, PanelTooltipLabel::size(m_text.value_or(QString()), m_shortcut),
                             m_placement, m_anchor, m_host->layoutDirection());
}

void PanelTooltip::place()
{
    if (!m_host) return;
    if (parentWidget() != m_host->window()) setParent(m_host->window());
    const QRectF frame = bubbleFrame();
    setGeometry(frame.toAlignedRect().adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin));
}

void PanelTooltip::update(bool animate)
{
    const bool shows = m_host && m_host->isVisible() && panelTooltipShows(m_text, m_trigger);
    if (shows == m_shown) {
        if (m_shown) place();
        QWidget::update();
        return;
    }
    m_shown = shows;
    m_animation->stop();
    if (m_shown) {
        place();
        show();
        raise();
    }
    if (!animate) {
        m_scale = 1.0;
        if (!m_shown) hide();
        return;
    }
    m_animation->setStartValue(m_shown ? kHiddenScale : 1.0);
    m_animation->setEndValue(m_shown ? 1.0 : kHiddenScale);
    m_animation->start();
}

bool PanelTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
        case QEvent::LayoutDirectionChange:
            if (m_shown) place();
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
    if (!m_text || m_text->isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble(kShadowMargin, kShadowMargin, width() - 2 * kShadowMargin,
                        height() - 2 * kShadowMargin);
    // Scaled about the bubble's centre, as one group with its shadow.
    painter.translate(bubble.center());
    painter.scale(m_scale, m_scale);
    painter.translate(-bubble.center());

    if (m_shadow.isNull() || m_shadow.size() != size()) {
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
        m_shadow = blurred(shape, int(PanelTooltipLabel::kShadowBlur / 2));
    }
    painter.save();
    painter.setOpacity(PanelTooltipLabel::shadowOpacity(m_theme));
    painter.drawImage(QPointF(0, PanelTooltipLabel::kShadowOffsetY), m_shadow);
    painter.restore();
    PanelTooltipLabel::paint(painter, bubble, *m_text, m_shortcut, m_theme);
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

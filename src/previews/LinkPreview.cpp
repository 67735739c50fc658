#include "previews/LinkPreview.h"

#include "core/MainQueue.h"
#include "linkpreview/LinkSources.h"
#include "localization/Localizer.h"
#include "ui/LineClamp.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace LinkPreviewRules {

QString displayTitle(const std::optional<QString>& title, const QString& host, const QString& displayText)
{
    if (title && !title->isEmpty()) return *title;
    if (!host.isEmpty()) {
        const QString stripped = host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
        return stripped.isEmpty() ? host : stripped;
    }
    return displayText;
}

double badgeSide(double tileSize)
{
    return std::min(0.34 * tileSize, 22.0);
}

} // namespace LinkPreviewRules

namespace {

// A link's title and text are often one long address: they break anywhere, not only between words.
constexpr LineClamp::Wrap kLinkWrap = LineClamp::Wrap::anywhere;

void openWithDesktop(const QUrl& url)
{
    (void)QDesktopServices::openUrl(url);
}

QString hostOf(const QUrl& url)
{
    return url.host();
}

// A soft shadow under a rounded rectangle: layers of black growing outwards, fainter each.
void paintShadow(QPainter& painter, const QRectF& rect, double radius, double opacity, double blur,
                 QPointF offset)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    const int layers = 6;
    for (int layer = layers; layer >= 1; --layer) {
        const double grow = blur * layer / layers;
        QColor color(0, 0, 0);
        color.setAlphaF(opacity / layers);
        painter.setBrush(color);
        painter.drawRoundedRect(rect.translated(offset).adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
    }
    painter.restore();
}

void paintLinkTile(QPainter& painter, const QRectF& rect, double radius, double glyphPoints)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(PanelTheme::tileGradient(ClipKind::link, rect));
    painter.drawRoundedRect(rect, radius, radius);
    const QRectF glyph(rect.center() - QPointF(glyphPoints / 2, glyphPoints / 2),
                       QSizeF(glyphPoints, glyphPoints));
    Symbols::paint(painter, glyph, QStringLiteral("link"), Qt::white);
    painter.restore();
}

void paintRoundedImage(QPainter& painter, const QRectF& rect, double radius, const QImage& image)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    painter.restore();
}

QSizeF fitted(const QSize& image, double maxSide)
{
    if (image.isEmpty()) return {maxSide, maxSide};
    const double scale = maxSide / std::max(image.width(), image.height());
    return {image.width() * scale, image.height() * scale};
}

} // namespace

// ---- BrowserOpenLink

BrowserOpenLink::BrowserOpenLink(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_opener(openWithDesktop)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(text());
}

void BrowserOpenLink::update(const BrowserOpenLinkInput& input)
{
    if (input == m_input) return;
    m_input = input;
    setToolTip(m_input.url.toDisplayString());
}

void BrowserOpenLink::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    QWidget::update();
}

void BrowserOpenLink::setOpener(std::function<void(const QUrl&)> opener)
{
    m_opener = opener ? std::move(opener) : std::function<void(const QUrl&)>(openWithDesktop);
}

QString BrowserOpenLink::text() const
{
    const QString key = QStringLiteral("preview.openInBrowser");
    return m_services.texts ? m_services.texts->string(key) : key;
}

QFont BrowserOpenLink::font() const
{
    return panelFont(kFontSize, QFont::Medium);
}

QSize BrowserOpenLink::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double height = std::max(metrics.height(), kFontSize) + 4;
    return QSize(int(std::ceil(kFontSize + kSpacing + metrics.horizontalAdvance(text()) + 2)),
                 int(std::ceil(height)));
}

void BrowserOpenLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_theme.accent();
    if (m_hovered) color.setAlphaF(color.alphaF() * kHoveredOpacity);
    const QSize hint = sizeHint();
    const double left = std::max(0.0, (width() - hint.width()) / 2.0);
    const double middle = height() / 2.0;
    Symbols::paint(painter, QRectF(left, middle - kFontSize / 2, kFontSize, kFontSize),
                   QStringLiteral("safari"), color);
    QFont textFont = font();
    const QFontMetricsF metrics(textFont);
    const double textLeft = left + kFontSize + kSpacing;
    const double baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(textFont);
    painter.setPen(color);
    painter.drawText(QPointF(textLeft, baseline), text());
    if (m_hovered) {
        // The underline in the accent at full strength.
        const double y = baseline + std::max(1.0, metrics.underlinePos());
        painter.setPen(QPen(m_theme.accent(), std::max(1.0, metrics.lineWidth())));
        painter.drawLine(QPointF(textLeft, y), QPointF(textLeft + metrics.horizontalAdvance(text()), y));
    }
}

void BrowserOpenLink::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    QWidget::update();
    QWidget::enterEvent(event);
}

void BrowserOpenLink::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QWidget::update();
    QWidget::leaveEvent(event);
}

void BrowserOpenLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
    QWidget::mouseReleaseEvent(event);
}

void BrowserOpenLink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BrowserOpenLink::open()
{
    if (!m_input.url.isValid() || m_input.url.isEmpty()) return;
    m_opener(m_input.url);
}

// ---- LinkDetailPreview

LinkDetailPreview::LinkDetailPreview(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    const auto makeLabel = [this](const QFont& font) {
        auto* label = new QLabel(this);
        label->setFont(font);
        // Page titles are outside text: never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setCursor(Qt::IBeamCursor);
        return label;
    };
    m_titleLabel = makeLabel(panelFont(15, QFont::DemiBold));
    m_textLabel = makeLabel(panelFont(12.5, QFont::Normal));
    m_openLink = new BrowserOpenLink(m_services, this);
    applyTheme();
}

LinkDetailPreview::~LinkDetailPreview()
{
    m_lifetime.end();
}

void LinkDetailPreview::update(const LinkDetailPreviewInput& input)
{
    if (m_hasInput && input == m_input) return;
    const bool urlChanged = !m_hasInput || input.url != m_input.url;
    m_input = input;
    m_hasInput = true;
    m_openLink->update({m_input.url});
    if (urlChanged) load();
    relayout();
}

void LinkDetailPreview::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    applyTheme();
}

void LinkDetailPreview::setOpener(std::function<void(const QUrl&)> opener)
{
    m_openLink->setOpener(std::move(opener));
}

QString LinkDetailPreview::shownTitle() const
{
    return LinkPreviewRules::displayTitle(m_title, hostOf(m_input.url), m_input.displayText);
}

void LinkDetailPreview::load()
{
    const quint64 generation = ++m_generation;
    m_titleStored = false;
    m_pendingIcon.reset();
    const auto storeIcon = [this](const std::optional<QImage>& icon) {
        m_image = icon;
        relayout();
    };
    if (m_services.linkTitles) {
        m_services.linkTitles->title(m_input.url,
                                     onMainThread<std::optional<QString>>(
                                         m_services.mainQueue, m_lifetime,
                                         [this, generation, storeIcon](std::optional<QString> title) {
                                             if (generation != m_generation) return;
                                             m_title = std::move(title);
                                             m_titleStored = true;
                                             if (m_pendingIcon)
                                                 storeIcon(*std::exchange(m_pendingIcon, std::nullopt));
                                             relayout();
                                         }));
    } else {
        m_titleStored = true;
    }
    if (m_services.linkIcons) {
        m_services.linkIcons->icon(
            hostOf(m_input.url),
            onMainThread<std::optional<QImage>>(m_services.mainQueue, m_lifetime,
                                                [this, generation, storeIcon](std::optional<QImage> icon) {
                                                    if (generation != m_generation) return;
                                                    if (m_titleStored)
                                                        storeIcon(icon);
                                                    else
                                                        m_pendingIcon = std::move(icon);
                                                }));
    }
}

void LinkDetailPreview::applyTheme()
{
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, m_theme.fgPrimary());
    m_titleLabel->setPalette(titlePalette);
    QPalette textPalette = m_textLabel->palette();
    textPalette.setColor(QPalette::WindowText, m_theme.fgSecondary());
    m_textLabel->setPalette(textPalette);
    m_openLink->setTheme(m_theme);
    QWidget::update();
}

void LinkDetailPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void LinkDetailPreview::relayout()
{
    const double contentWidth = std::max(1.0, width() - 2 * kHorizontalPadding);
    m_titleLabel->setText(
        LineClamp::clamped(shownTitle(), m_titleLabel->font(), contentWidth, kTitleMaxLines, kLinkWrap));
    m_textLabel->setText(
        LineClamp::clamped(m_input.displayText, m_textLabel->font(), contentWidth, kTextMaxLines, kLinkWrap));
    const bool hasText = !m_input.displayText.isEmpty();
    m_textLabel->setVisible(hasText);

    const QSizeF icon =
        m_image ? fitted(m_image->size(), kIconMaxSide) : QSizeF(kPlaceholderSide, kPlaceholderSide);
    const double iconFrame = m_image ? std::min(kIconMaxSide, icon.height()) : kPlaceholderSide;
    const int labelWidth = int(contentWidth);
    const int titleHeight = m_titleLabel->heightForWidth(labelWidth);
    const int textHeight = hasText ? m_textLabel->heightForWidth(labelWidth) : 0;
    const QSize linkSize = m_openLink->sizeHint();
    const int items = hasText ? 4 : 3;
    const double total = iconFrame + titleHeight + textHeight + linkSize.height() + kSpacing * (items - 1);
    double y = std::max(0.0, (height() - total) / 2);

    m_iconRect = QRectF((width() - icon.width()) / 2, y + (iconFrame - icon.height()) / 2, icon.width(),
                        icon.height());
    y += iconFrame + kSpacing;
    m_titleLabel->setGeometry(int(kHorizontalPadding), int(y), labelWidth, titleHeight);
    y += titleHeight + kSpacing;
    if (hasText) {
        m_textLabel->setGeometry(int(kHorizontalPadding), int(y), labelWidth, textHeight);
        y += textHeight + kSpacing;
    }
    m_openLink->setGeometry(int((width() - linkSize.width()) / 2), int(y), linkSize.width(),
                            linkSize.height());
    QWidget::update();
}

void LinkDetailPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_image) {
        paintShadow(painter, m_iconRect, kCornerRadius, 0.18, 6, QPointF(0, 2));
        paintRoundedImage(painter, m_iconRect, kCornerRadius, *m_image);
    } else {
        paintLinkTile(painter, m_iconRect, kCornerRadius, 30);
    }
}

// ---- LinkPreviewIcon

LinkPreviewIcon::LinkPreviewIcon(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
}

LinkPreviewIcon::~LinkPreviewIcon()
{
    m_lifetime.end();
}

void LinkPreviewIcon::update(const LinkPreviewIconInput& input)
{
    if (m_hasInput && input == m_input) return;
    const bool sizeChanged = !m_hasInput || input.size != m_input.size;
    m_input = input;
    m_hasInput = true;
    if (sizeChanged) updateGeometry();
    QWidget::update();

    const QString host = hostOf(m_input.url);
    const QString key = host.isEmpty() ? m_input.url.toString() : host;
    if (key == m_requestedKey) return;
    m_requestedKey = key;
    if (m_image || host.isEmpty() || !m_services.linkIcons) return;
    m_services.linkIcons->icon(
        host, onMainThread<std::optional<QImage>>(m_services.mainQueue, m_lifetime,
                                                  [this, key](std::optional<QImage> icon) {
                                                      if (key != m_requestedKey || m_image || !icon) return;
                                                      m_image = std::move(icon);
                                                      QWidget::update();
                                                  }));
}

void LinkPreviewIcon::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    QWidget::update();
}

QSize LinkPreviewIcon::sizeHint() const
{
    const int side = int(std::ceil(m_input.size));
    return {side, side};
}

QRectF LinkPreviewIcon::tileRect() const
{
    const double side = m_input.size;
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

QRectF LinkPreviewIcon::badgeRect() const
{
    const QRectF tile = tileRect();
    const double side = LinkPreviewRules::badgeSide(m_input.size);
    const double shift = 0.28 * side;
    return {tile.right() - side + shift, tile.top() - shift, side, side};
}

void LinkPreviewIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect();
    if (!m_image) {
        paintLinkTile(painter, tile, 0.28 * m_input.size, 0.42 * m_input.size);
        return;
    }
    const QSizeF shown = fitted(m_image->size(), m_input.size);
    paintRoundedImage(painter, QRectF(tile.center() - QPointF(shown.width() / 2, shown.height() / 2), shown),
                      0.22 * m_input.size, *m_image);
    const QRectF badge = badgeRect();
    QColor fill = m_theme.card();
    fill.setAlphaF(fill.alphaF() * 0.92);
    painter.setBrush(fill);
    painter.setPen(QPen(m_theme.stroke(), 1));
    painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    const double glyph = 0.5 * badge.width();
    Symbols::paint(painter, QRectF(badge.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                   QStringLiteral("link"), m_theme.fgSecondary());
}

} // namespace tulvo

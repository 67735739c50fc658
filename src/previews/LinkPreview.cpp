#include "previews/LinkPreview.h"

#include "core/MainQueue.h"
#include "linkpreview/LinkSources.h"
#include "localization/Localizer.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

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

QString elidedToLines(const QString& text, const QFont& font, double width, int maxLines)
{
    if (text.isEmpty() || maxLines <= 0 || width <= 0) return text;
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
        if (int(starts.size()) > maxLines) break;
    }
    layout.endLayout();
    if (int(starts.size()) <= maxLines) return laidOut;
    const int lastStart = starts[std::size_t(maxLines - 1)];
    QString rest = laidOut.mid(lastStart);
    rest.replace(QChar::LineSeparator, u' ');
    return laidOut.left(lastStart) + QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace LinkPreviewRules

namespace {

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
    : QWidget(parent), services_(services), opener_(openWithDesktop)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(text());
}

void BrowserOpenLink::update(const BrowserOpenLinkInput& input)
{
    if (input == input_) return;
    input_ = input;
    setToolTip(input_.url.toDisplayString());
}

void BrowserOpenLink::setTheme(const PanelTheme& theme)
{
    if (theme == theme_) return;
    theme_ = theme;
    QWidget::update();
}

void BrowserOpenLink::setOpener(std::function<void(const QUrl&)> opener)
{
    opener_ = opener ? std::move(opener) : std::function<void(const QUrl&)>(openWithDesktop);
}

QString BrowserOpenLink::text() const
{
    const QString key = QStringLiteral("preview.openInBrowser");
    return services_.texts ? services_.texts->string(key) : key;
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
    QColor color = theme_.accent();
    if (hovered_) color.setAlphaF(color.alphaF() * kHoveredOpacity);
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
    if (hovered_) {
        // The underline in the accent at full strength.
        const double y = baseline + std::max(1.0, metrics.underlinePos());
        painter.setPen(QPen(theme_.accent(), std::max(1.0, metrics.lineWidth())));
        painter.drawLine(QPointF(textLeft, y), QPointF(textLeft + metrics.horizontalAdvance(text()), y));
    }
}

void BrowserOpenLink::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    QWidget::update();
    QWidget::enterEvent(event);
}

void BrowserOpenLink::leaveEvent(QEvent* event)
{
    hovered_ = false;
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
    if (!input_.url.isValid() || input_.url.isEmpty()) return;
    opener_(input_.url);
}

// ---- LinkDetailPreview

LinkDetailPreview::LinkDetailPreview(PreviewServices& services, QWidget* parent)
    : QWidget(parent), services_(services)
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
    titleLabel_ = makeLabel(panelFont(15, QFont::DemiBold));
    textLabel_ = makeLabel(panelFont(12.5, QFont::Normal));
    openLink_ = new BrowserOpenLink(services_, this);
    applyTheme();
}

LinkDetailPreview::~LinkDetailPreview()
{
    lifetime_.end();
}

void LinkDetailPreview::update(const LinkDetailPreviewInput& input)
{
    if (hasInput_ && input == input_) return;
    const bool urlChanged = !hasInput_ || input.url != input_.url;
    input_ = input;
    hasInput_ = true;
    openLink_->update({input_.url});
    if (urlChanged) load();
    relayout();
}

void LinkDetailPreview::setTheme(const PanelTheme& theme)
{
    if (theme == theme_) return;
    theme_ = theme;
    applyTheme();
}

void LinkDetailPreview::setOpener(std::function<void(const QUrl&)> opener)
{
    openLink_->setOpener(std::move(opener));
}

QString LinkDetailPreview::shownTitle() const
{
    return LinkPreviewRules::displayTitle(title_, hostOf(input_.url), input_.displayText);
}

void LinkDetailPreview::load()
{
    const quint64 generation = ++generation_;
    titleStored_ = false;
    pendingIcon_.reset();
    const auto storeIcon = [this](const std::optional<QImage>& icon) {
        image_ = icon;
        relayout();
    };
    if (services_.linkTitles) {
        services_.linkTitles->title(
            input_.url,
            onMainThread<std::optional<QString>>(
                services_.mainQueue, lifetime_, [this, generation, storeIcon](std::optional<QString> title) {
                    if (generation != generation_) return;
                    title_ = std::move(title);
                    titleStored_ = true;
                    if (pendingIcon_) storeIcon(*std::exchange(pendingIcon_, std::nullopt));
                    relayout();
                }));
    } else {
        titleStored_ = true;
    }
    if (services_.linkIcons) {
        services_.linkIcons->icon(
            hostOf(input_.url),
            onMainThread<std::optional<QImage>>(services_.mainQueue, lifetime_,
                                                [this, generation, storeIcon](std::optional<QImage> icon) {
                                                    if (generation != generation_) return;
                                                    if (titleStored_)
                                                        storeIcon(icon);
                                                    else
                                                        pendingIcon_ = std::move(icon);
                                                }));
    }
}

void LinkDetailPreview::applyTheme()
{
    QPalette titlePalette = titleLabel_->palette();
    titlePalette.setColor(QPalette::WindowText, theme_.fgPrimary());
    titleLabel_->setPalette(titlePalette);
    QPalette textPalette = textLabel_->palette();
    textPalette.setColor(QPalette::WindowText, theme_.fgSecondary());
    textLabel_->setPalette(textPalette);
    openLink_->setTheme(theme_);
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
    titleLabel_->setText(
        LinkPreviewRules::elidedToLines(shownTitle(), titleLabel_->font(), contentWidth, kTitleMaxLines));
    textLabel_->setText(
        LinkPreviewRules::elidedToLines(input_.displayText, textLabel_->font(), contentWidth, kTextMaxLines));
    const bool hasText = !input_.displayText.isEmpty();
    textLabel_->setVisible(hasText);

    const QSizeF icon =
        image_ ? fitted(image_->size(), kIconMaxSide) : QSizeF(kPlaceholderSide, kPlaceholderSide);
    const double iconFrame = image_ ? std::min(kIconMaxSide, icon.height()) : kPlaceholderSide;
    const int labelWidth = int(contentWidth);
    const int titleHeight = titleLabel_->heightForWidth(labelWidth);
    const int textHeight = hasText ? textLabel_->heightForWidth(labelWidth) : 0;
    const QSize linkSize = openLink_->sizeHint();
    const int items = hasText ? 4 : 3;
    const double total = iconFrame + titleHeight + textHeight + linkSize.height() + kSpacing * (items - 1);
    double y = std::max(0.0, (height() - total) / 2);

    iconRect_ = QRectF((width() - icon.width()) / 2, y + (iconFrame - icon.height()) / 2, icon.width(),
                       icon.height());
    y += iconFrame + kSpacing;
    titleLabel_->setGeometry(int(kHorizontalPadding), int(y), labelWidth, titleHeight);
    y += titleHeight + kSpacing;
    if (hasText) {
        textLabel_->setGeometry(int(kHorizontalPadding), int(y), labelWidth, textHeight);
        y += textHeight + kSpacing;
    }
    openLink_->setGeometry(int((width() - linkSize.width()) / 2), int(y), linkSize.width(),
                           linkSize.height());
    QWidget::update();
}

void LinkDetailPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image_) {
        paintShadow(painter, iconRect_, kCornerRadius, 0.18, 6, QPointF(0, 2));
        paintRoundedImage(painter, iconRect_, kCornerRadius, *image_);
    } else {
        paintLinkTile(painter, iconRect_, kCornerRadius, 30);
    }
}

// ---- LinkPreviewIcon

LinkPreviewIcon::LinkPreviewIcon(PreviewServices& services, QWidget* parent)
    : QWidget(parent), services_(services)
{
}

LinkPreviewIcon::~LinkPreviewIcon()
{
    lifetime_.end();
}

void LinkPreviewIcon::update(const LinkPreviewIconInput& input)
{
    if (hasInput_ && input == input_) return;
    const bool sizeChanged = !hasInput_ || input.size != input_.size;
    input_ = input;
    hasInput_ = true;
    if (sizeChanged) updateGeometry();
    QWidget::update();

    const QString host = hostOf(input_.url);
    const QString key = host.isEmpty() ? input_.url.toString() : host;
    if (key == requestedKey_) return;
    requestedKey_ = key;
    if (image_ || host.isEmpty() || !services_.linkIcons) return;
    services_.linkIcons->icon(
        host, onMainThread<std::optional<QImage>>(services_.mainQueue, lifetime_,
                                                  [this, key](std::optional<QImage> icon) {
                                                      if (key != requestedKey_ || image_ || !icon) return;
                                                      image_ = std::move(icon);
                                                      QWidget::update();
                                                  }));
}

void LinkPreviewIcon::setTheme(const PanelTheme& theme)
{
    if (theme == theme_) return;
    theme_ = theme;
    QWidget::update();
}

QSize LinkPreviewIcon::sizeHint() const
{
    const int side = int(std::ceil(input_.size));
    return {side, side};
}

QRectF LinkPreviewIcon::tileRect() const
{
    const double side = input_.size;
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

QRectF LinkPreviewIcon::badgeRect() const
{
    const QRectF tile = tileRect();
    const double side = LinkPreviewRules::badgeSide(input_.size);
    const double shift = 0.28 * side;
    return {tile.right() - side + shift, tile.top() - shift, side, side};
}

void LinkPreviewIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect();
    if (!image_) {
        paintLinkTile(painter, tile, 0.28 * input_.size, 0.42 * input_.size);
        return;
    }
    const QSizeF shown = fitted(image_->size(), input_.size);
    paintRoundedImage(painter, QRectF(tile.center() - QPointF(shown.width() / 2, shown.height() / 2), shown),
                      0.22 * input_.size, *image_);
    const QRectF badge = badgeRect();
    QColor fill = theme_.card();
    fill.setAlphaF(fill.alphaF() * 0.92);
    painter.setBrush(fill);
    painter.setPen(QPen(theme_.stroke(), 1));
    painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    const double glyph = 0.5 * badge.width();
    Symbols::paint(painter, QRectF(badge.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                   QStringLiteral("link"), theme_.fgSecondary());
}

} // namespace tulvo

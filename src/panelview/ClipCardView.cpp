#include "panelview/ClipCardView.h"

#include "localization/Localizer.h"
#include "panel/ClipEditing.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipDrag.h"
#include "panelview/ClipListTitle.h"
#include "panelview/ClipRowPainter.h"
#include "panelview/ClipRowRules.h"
#include "panelview/InlineRenameField.h"
#include "panelview/SourceAppHeaderColor.h"
#include "previews/ColorPreviewPane.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

class CardKeysOnly final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override { return key; }
};

// Space between the title and the time: a column's in a regular header, a row's in a compact one.
constexpr double kCardTitleTimeSpacing = 2;
constexpr double kCardCompactRowSpacing = 5;
constexpr double kCardStarSpacing = 4;
constexpr double kCardChipPaddingH = 6;
constexpr double kCardChipHeightFactor = 1.7;
// The drop shadow's blur, which Qt measures as a diameter.
constexpr double kCardShadowBlur = 2 * clipcard::kShadowRadius;
constexpr double kCardFileShadowOpacity = 0.2;
constexpr double kCardPlayShadowOpacity = 0.55;
constexpr double kCardFooterTextGap = 4;

QPainterPath cardRounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void paintCardCheckerboard(QPainter& painter, const QRectF& rect, QColor ink)
{
    ink.setAlphaF(clipcard::kCheckerOpacity);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const double cell = clipcard::kCheckerCell;
    for (int row = 0; row * cell < rect.height(); ++row)
        for (int column = row % 2; column * cell < rect.width(); column += 2)
            painter.fillRect(QRectF(rect.left() + column * cell, rect.top() + row * cell, cell, cell), ink);
    painter.restore();
}

QRectF cardFitted(const QSizeF& size, const QRectF& into)
{
    if (size.isEmpty()) return {};
    const QSizeF scaled = size.scaled(into.size(), Qt::KeepAspectRatio);
    return QRectF(into.center().x() - scaled.width() / 2, into.center().y() - scaled.height() / 2,
                  scaled.width(), scaled.height());
}

QColor cardOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QString cardElided(const QString& text, const QFont& font, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

} // namespace

struct ClipCardView::Layout {
    QRectF card;
    QRectF header;
    QRectF body;
    QRectF footer;
    QRectF star;
    QRectF title;
    QString titleText;
    QRectF time;
    QString timeText;
    QRectF chip;
    QString chipText;
    QRectF icon;
    QFont titleFont;
    QFont timeFont;
    QFont chipFont;
};

ClipCardView::ClipCardView(ClipboardPanelViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_keysOnly(std::make_unique<CardKeysOnly>())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(static_cast<int>(std::round(m_cardWidth)));
    applyShadow();
    const auto repaint = [this] { update(); };
    connect(&model, &ClipboardPanelViewModel::selectionChanged, this, repaint);
    connect(&model, &ClipboardPanelViewModel::pointerOverSelectionBarChanged, this, repaint);
    connect(&model, &ClipboardPanelViewModel::settingsChanged, this, repaint);
    connect(&model, &ClipboardPanelViewModel::inlineEditorsChanged, this, [this] {
        syncEditors();
        update();
    });
}

ClipCardView::~ClipCardView() = default;

const Localizer& ClipCardView::texts() const
{
    const Localizer* texts = m_model.texts();
    return texts ? *texts : *m_keysOnly;
}

void ClipCardView::setClip(const ClipItem& clip)
{
    const bool sameClip = clip.id == m_clip.id;
    m_clip = clip;
    if (!sameClip) m_showsAbsoluteTime = false;
    const QString key = clipcard::loadTaskID(clip);
    if (key != m_loadKey) {
        m_loadKey = key;
        loadContent();
    }
    syncEditors();
    update();
}

void ClipCardView::setShortcut(int shortcut)
{
    if (shortcut == m_shortcut) return;
    m_shortcut = shortcut;
    update();
}

void ClipCardView::setSelected(bool selected)
{
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

void ClipCardView::setMultiSelectionNumber(std::optional<int> number)
{
    if (number == m_multiSelectionNumber) return;
    m_multiSelectionNumber = number;
    update();
}

void ClipCardView::setCardWidth(double width)
{
    m_cardWidth = width;
    setFixedWidth(static_cast<int>(std::round(width)));
    syncEditors();
    update();
}

void ClipCardView::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    if (m_renameField) m_renameField->setTheme(theme);
    applyShadow();
    update();
}

void ClipCardView::applyShadow()
{
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (!shadow) {
        shadow = new QGraphicsDropShadowEffect(this);
        setGraphicsEffect(shadow);
    }
    shadow->setBlurRadius(kCardShadowBlur);
    shadow->setOffset(0, 0);
    shadow->setColor(cardOpacity(Qt::black, m_theme.isDark() ? clipcard::kDarkShadowOpacity
                                                             : clipcard::kLightShadowOpacity));
}

QSize ClipCardView::sizeHint() const
{
    return QSize(static_cast<int>(std::round(m_cardWidth)), 240);
}

bool ClipCardView::isRenaming() const
{
    return m_model.state().editing.renamingItemID == m_clip.id;
}

bool ClipCardView::isEditingAbbreviation() const
{
    return m_model.state().editing.abbreviationEditingItemID == m_clip.id;
}

std::optional<QString> ClipCardView::chipText() const
{
    if (isEditingAbbreviation() || !m_model.textExpansionEnabled()) return std::nullopt;
    return activeAbbreviation(m_clip);
}

bool ClipCardView::hoverHighlight() const
{
    const PanelState& state = m_model.state();
    return m_hovered && !state.selection.suppressListHover && !state.selection.pointerOverSelectionBar;
}

QString ClipCardView::headerTitleText() const
{
    return clipcard::headerTitle(m_clip, texts());
}

QString ClipCardView::timeText() const
{
    const QString language = languageCode ? languageCode() : QStringLiteral("en");
    if (m_showsAbsoluteTime) return clipcard::absoluteTime(m_clip.lastUsedAt, language);
    const TimePoint current = now ? now() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
    return clipcard::relativeAge(current - m_clip.lastUsedAt, language);
}

QString ClipCardView::footerText() const
{
    clipcard::FooterFacts facts;
    if (m_bodyPreview) facts.totalCharacterCount = m_bodyPreview->totalCharacterCount;
    facts.imagePixelSize = m_imagePixelSize;
    return clipcard::footerText(m_clip, facts, texts());
}

QColor ClipCardView::headerColor() const
{
    if (m_clip.showsColorTile() && m_clip.parsedColor()) return clipcard::kindHeaderColor(m_clip);
    if (m_clip.source) {
        const auto icon = appIcon;
        const bool dark = m_theme.isDark();
        const auto colour = SourceAppHeaderColor::color(
            *m_clip.source, [icon, dark](const SourceApp& app) -> std::optional<QImage> {
                if (!icon) return std::nullopt;
                return icon(app, SourceAppHeaderColor::kSide * 2, dark);
            });
        if (colour) return *colour;
    }
    return clipcard::kindHeaderColor(m_clip);
}

ClipCardView::Layout ClipCardView::layout() const
{
    const clipcard::Metrics m = metrics();
    Layout out;
    out.card = QRectF(rect());
    out.header = QRectF(0, 0, width(), m.headerHeight);
    out.footer = QRectF(0, height() - clipcard::kFooterBottomInset - clipcard::kFooterHeight, width(),
                        clipcard::kFooterHeight);
    out.body = QRectF(0, out.header.bottom(), width(), std::max(0.0, out.footer.top() - out.header.bottom()));
    out.titleFont = panelFont(m.titleFontSize, QFont::Bold);
    out.timeFont = panelFont(m.timeFontSize, QFont::Medium);
    out.chipFont = panelFont(m.chipFontSize, QFont::Medium);

    // From the trailing end: the icon, then the chip.
    const double iconRight = width() - m.trailingInset;
    out.icon = QRectF(iconRight - m.trailingIconSide, out.header.center().y() - m.trailingIconSide / 2,
                      m.trailingIconSide, m.trailingIconSide);
    double trailing = out.icon.left() - clipcard::kHeaderSpacing;
    const QFontMetricsF chipMetrics(out.chipFont);
    const double chipHeight = chipMetrics.height() * kCardChipHeightFactor / 1.2;
    if (const auto chip = chipText()) {
        const double chipWidth =
            std::min(m.chipMaxWidth, chipMetrics.horizontalAdvance(*chip) + 2 * kCardChipPaddingH);
        out.chip =
            QRectF(trailing - chipWidth, out.header.center().y() - chipHeight / 2, chipWidth, chipHeight);
        out.chipText = cardElided(*chip, out.chipFont, chipWidth - 2 * kCardChipPaddingH);
        trailing = out.chip.left() - clipcard::kHeaderSpacing;
    } else if (isEditingAbbreviation()) {
        const double fieldWidth = m.chipMaxWidth + 2 * kCardChipPaddingH;
        out.chip =
            QRectF(trailing - fieldWidth, out.header.center().y() - chipHeight / 2, fieldWidth, chipHeight);
        trailing = out.chip.left() - clipcard::kHeaderSpacing;
    }
    const double right = trailing - clipcard::kHeaderMinGap + clipcard::kHeaderSpacing;
    double left = clipcard::kHeaderLeadingInset;

    const QFontMetricsF titleMetrics(out.titleFont);
    const QFontMetricsF timeMetrics(out.timeFont);
    const QString title = headerTitleText();
    const QString time = timeText();
    const double titleHeight = titleMetrics.height();
    const double timeHeight = timeMetrics.height();
    const double starSide = m.starSize;

    if (m.compact) {
        const double centre = out.header.center().y();
        if (m_clip.isSnippet) {
            out.star = QRectF(left, centre - starSide / 2, starSide, starSide);
            left = out.star.right() + kCardCompactRowSpacing;
        }
        const double timeWidth = std::min(timeMetrics.horizontalAdvance(time), std::max(0.0, right - left));
        const double titleRoom = std::max(0.0, right - left - timeWidth - kCardCompactRowSpacing);
        out.titleText = cardElided(title, out.titleFont, titleRoom);
        const double titleWidth = isRenaming() ? titleRoom : titleMetrics.horizontalAdvance(out.titleText);
        out.title = QRectF(left, centre - titleHeight / 2, titleWidth, titleHeight);
        out.timeText = cardElided(time, out.timeFont, timeWidth);
        out.time = QRectF(out.title.right() + kCardCompactRowSpacing, centre - timeHeight / 2, timeWidth,
                          timeHeight);
    } else {
        const double block = titleHeight + kCardTitleTimeSpacing + timeHeight;
        const double top = out.header.center().y() - block / 2;
        double titleLeft = left;
        if (m_clip.isSnippet) {
            out.star = QRectF(left, top + (titleHeight - starSide) / 2, starSide, starSide);
            titleLeft = out.star.right() + kCardStarSpacing;
        }
        const double titleRoom = std::max(0.0, right - titleLeft);
        out.titleText = cardElided(title, out.titleFont, titleRoom);
        const double titleWidth = isRenaming() ? titleRoom : titleMetrics.horizontalAdvance(out.titleText);
        out.title = QRectF(titleLeft, top, titleWidth, titleHeight);
        out.timeText = cardElided(time, out.timeFont, std::max(0.0, right - left));
        out.time = QRectF(left, top + titleHeight + kCardTitleTimeSpacing,
                          timeMetrics.horizontalAdvance(out.timeText), timeHeight);
    }
    return out;
}

ClipCardView::HeaderFrames ClipCardView::headerFrames() const
{
    const Layout l = layout();
    return {l.title, l.time, l.chip, l.icon};
}

InlineRenameField* ClipCardView::renameField() const
{
    return m_renameField;
}

void ClipCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Layout l = layout();
    const clipcard::Metrics m = metrics();
    const QPainterPath shape = cardRounded(l.card, m.cornerRadius);

    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(l.card, m_theme.card());
    paintHeader(painter, l);
    painter.save();
    painter.setClipRect(l.body, Qt::IntersectClip);
    paintBody(painter, l.body);
    painter.restore();
    paintFooter(painter, l);
    painter.restore();

    // The border is drawn over the clip so that it is not cut.
    double lineWidth = clipcard::kBorderWidth;
    QColor border = m_theme.stroke();
    if (m_selected) {
        lineWidth = clipcard::kSelectedBorderWidth;
        border = m_theme.vividAccent();
    } else if (hoverHighlight()) {
        lineWidth = clipcard::kHoverBorderWidth;
        border = m_theme.vividAccent();
    }
    QPen pen(border, lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double half = lineWidth / 2;
    painter.drawPath(
        cardRounded(l.card.adjusted(half, half, -half, -half), std::max(0.0, m.cornerRadius - half)));
}

void ClipCardView::paintHeader(QPainter& painter, const Layout& l) const
{
    const clipcard::Metrics m = metrics();
    painter.fillRect(l.header, headerColor());
    if (!l.star.isEmpty()) Symbols::paint(painter, l.star, QStringLiteral("star.fill"), Qt::white);
    if (!isRenaming()) {
        painter.setFont(l.titleFont);
        painter.setPen(Qt::white);
        painter.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, l.titleText);
    }
    painter.setFont(l.timeFont);
    painter.setPen(cardOpacity(Qt::white, clipcard::kTimeOpacity));
    painter.drawText(l.time, Qt::AlignLeft | Qt::AlignVCenter, l.timeText);

    if (!l.chipText.isEmpty()) {
        painter.setPen(Qt::NoPen);
        // A light header (orange, yellow) would leave the white abbreviation unreadable on a white veil.
        painter.setBrush(clipcard::abbreviationChipFill(headerColor()));
        painter.drawRoundedRect(l.chip, l.chip.height() / 2, l.chip.height() / 2);
        painter.setFont(l.chipFont);
        painter.setPen(Qt::white);
        painter.drawText(l.chip, Qt::AlignCenter, l.chipText);
    }

    std::optional<QImage> icon;
    if (m_clip.source && appIcon) icon = appIcon(*m_clip.source, m.trailingIconSide, m_theme.isDark());
    // Without the application's icon the kind's symbol says more than an initial would.
    if (icon && !icon->isNull()) {
        painter.drawImage(l.icon, *icon);
    } else {
        const QRectF symbol(l.icon.center().x() - m.kindSymbolSize / 2,
                            l.icon.center().y() - m.kindSymbolSize / 2, m.kindSymbolSize, m.kindSymbolSize);
        Symbols::paint(painter, symbol, clipcard::kindSymbol(m_clip),
                       cardOpacity(Qt::white, clipcard::kKindSymbolOpacity));
    }
}

void ClipCardView::paintFooter(QPainter& painter, const Layout& l) const
{
    const QFont footerFont = panelFont(clipcard::kFooterTextFontSize, QFont::Medium);
    const QFont hintFont = panelFont(m_selected ? clipcard::kSelectedHintFontSize : clipcard::kHintFontSize);
    const QString hint = cliprow::shortcutHint(m_selected, m_shortcut);
    // The text stays centred and clear of what sits at the trailing end (Linux key names are wider
    // than a glyph).
    const double trailingWidth = m_multiSelectionNumber ? clipcard::kBadgeSize
                                 : hint.isEmpty()       ? 0
                                                        : QFontMetricsF(hintFont).horizontalAdvance(hint);
    const double inset = std::max(clipcard::kFooterTextInset,
                                  trailingWidth + clipcard::kFooterTrailingInset + kCardFooterTextGap);
    const QRectF textRect = l.footer.adjusted(inset, 0, -inset, 0);
    painter.setFont(footerFont);
    // The secondary level: the tertiary one is too faint for text this small on a card.
    painter.setPen(m_theme.fgSecondary());
    const QFontMetricsF metrics(footerFont);
    QString text = footerText();
    // At most two lines, the second elided.
    if (metrics.horizontalAdvance(text) > textRect.width()) {
        QTextLayout layout(text, footerFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(textRect.width());
        const int rest = first.textLength();
        layout.endLayout();
        text = text.left(rest).trimmed() + QLatin1Char('\n') +
               metrics.elidedText(text.mid(rest).trimmed(), Qt::ElideRight, textRect.width());
    }
    painter.drawText(textRect, Qt::AlignCenter, text);

    const double right = l.footer.right() - clipcard::kFooterTrailingInset;
    if (m_multiSelectionNumber) {
        ClipRowPainter(m_theme, texts())
            .paintMultiSelectionBadge(painter,
                                      QPointF(right - clipcard::kBadgeSize / 2, l.footer.center().y()),
                                      *m_multiSelectionNumber, clipcard::kBadgeSize);
        return;
    }
    if (hint.isEmpty()) return;
    painter.setFont(hintFont);
    painter.setPen(m_selected ? readableText(m_theme.vividAccent(), m_theme.fgPrimary(), {m_theme.card()})
                              : m_theme.fgSecondary());
    painter.drawText(QRectF(l.footer.left(), l.footer.top(), right - l.footer.left(), l.footer.height()),
                     Qt::AlignRight | Qt::AlignVCenter, hint);
}

void ClipCardView::paintBody(QPainter& painter, const QRectF& rect) const
{
    switch (bodyKind()) {
    case clipcard::Body::color: paintColorBody(painter, rect); return;
    case clipcard::Body::file: paintFileBody(painter, rect); return;
    case clipcard::Body::image: paintImageBody(painter, rect); return;
    case clipcard::Body::placeholder: {
        const double side = clipcard::kPlaceholderSymbolSize;
        Symbols::paint(painter,
                       QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                       QStringLiteral("photo"), m_theme.fgTertiary());
        return;
    }
    case clipcard::Body::link: paintLinkBody(painter, rect); return;
    case clipcard::Body::text: paintTextBody(painter, rect); return;
    }
}

void ClipCardView::paintTextBody(QPainter& painter, const QRectF& rect) const
{
    const bool code = m_clip.subkind == ClipSubkind::code;
    if (code) painter.fillRect(rect, clipcard::kCodeBackground);
    QFont font = panelFont(clipcard::kTextFontSize);
    if (code) {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamilies(fixed.families());
        font.setStyleHint(QFont::Monospace);
    }
    QString text = m_bodyPreview ? m_bodyPreview->text : m_clip.preview;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QRectF inner = rect.adjusted(clipcard::kBodyInset, clipcard::kBodyInset, -clipcard::kBodyInset,
                                       -clipcard::kBodyInset);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    while (y < inner.height() + rect.height()) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(inner.width());
        line.setPosition(QPointF(0, y));
        y += line.height() + clipcard::kTextLineSpacing;
    }
    layout.endLayout();
    painter.setPen(code ? clipcard::kCodeText : m_theme.fgPrimary());
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    layout.draw(&painter, inner.topLeft());
    painter.restore();
}

void ClipCardView::paintLinkBody(QPainter& painter, const QRectF& rect) const
{
    if (clipcard::linkShowsIcon(m_clip)) {
        if (m_linkIcon) return; // the site's icon shows over the body
        // Without the icon: a link tile of at most the icon size, centred.
        const double side = std::min({clipcard::kLinkIconSize, rect.width(), rect.height()}) * 0.6;
        const QRectF tile(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        painter.fillPath(cardRounded(tile, side * 0.25), PanelTheme::tileGradient(ClipKind::link, tile));
        Symbols::paint(painter, tile.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22),
                       QStringLiteral("link"), Qt::white);
        return;
    }
    const QRectF inner = rect.adjusted(clipcard::kBodyInset, clipcard::kBodyInset, -clipcard::kBodyInset,
                                       -clipcard::kBodyInset);
    const QFont titleFont = panelFont(clipcard::kLinkTitleFontSize, QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(m_theme.fgPrimary());
    const QRectF textRect(
        inner.left(), inner.top(), inner.width(),
        std::min(inner.height(), titleMetrics.lineSpacing() * clipcard::kLinkTitleMaxLines));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, m_clip.preview);
    if (const auto host = clipcard::linkHost(m_clip)) {
        const QFont hostFont = panelFont(clipcard::kLinkHostFontSize);
        const QFontMetricsF hostMetrics(hostFont);
        painter.setFont(hostFont);
        painter.setPen(m_theme.fgTertiary());
        painter.drawText(
            QRectF(inner.left(), inner.bottom() - hostMetrics.height(), inner.width(), hostMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, cardElided(*host, hostFont, inner.width()));
    }
}

void ClipCardView::paintImageBody(QPainter& painter, const QRectF& rect) const
{
    painter.fillRect(rect, m_theme.backgroundSecondary());
    paintCardCheckerboard(painter, rect, m_theme.fgPrimary());
    if (!m_thumbnail) return;
    const QRectF inner = rect.adjusted(clipcard::kImageInset, clipcard::kImageInset, -clipcard::kImageInset,
                                       -clipcard::kImageInset);
    painter.drawImage(cardFitted(m_thumbnail->deviceIndependentSize(), inner), *m_thumbnail);
}

void ClipCardView::paintFileBody(QPainter& painter, const QRectF& rect) const
{
    if (m_fileThumb && m_fileThumb->isFileIcon) {
        const double side = clipcard::fileIconSide(m_cardWidth);
        const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        painter.drawImage(cardFitted(m_fileThumb->image.deviceIndependentSize(), square), m_fileThumb->image);
        return;
    }
    if (m_fileThumb) {
        const QRectF inner = rect.adjusted(clipcard::kFileThumbInsetH, clipcard::kFileThumbInsetV,
                                           -clipcard::kFileThumbInsetH, -clipcard::kFileThumbInsetV);
        const QRectF target = cardFitted(m_fileThumb->image.deviceIndependentSize(), inner);
        // A soft shadow one point down, then the picture with rounded corners.
        for (int step = 1; step <= 3; ++step) {
            const double grow = step * clipcard::kShadowRadius / 3;
            painter.fillPath(cardRounded(target.translated(0, 1).adjusted(-grow, -grow, grow, grow),
                                         clipcard::kFileThumbCornerRadius + grow),
                             cardOpacity(Qt::black, kCardFileShadowOpacity / 6));
        }
        painter.save();
        painter.setClipPath(cardRounded(target, clipcard::kFileThumbCornerRadius), Qt::IntersectClip);
        painter.drawImage(target, m_fileThumb->image);
        painter.restore();
        if (isVideoFile(m_clip.subkind)) {
            const double side = clipcard::kPlayBadgeSize;
            const QRectF play(target.center().x() - side / 2, target.center().y() - side / 2, side, side);
            Symbols::paint(painter, play.translated(0, 0.5), QStringLiteral("play.fill"),
                           cardOpacity(Qt::black, kCardPlayShadowOpacity));
            Symbols::paint(painter, play, QStringLiteral("play.fill"), Qt::white);
        }
        return;
    }
    const double side = clipcard::kFileTileSide;
    const QRectF tile(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.fillPath(cardRounded(tile, clipcard::kFileTileCornerRadius),
                     PanelTheme::tileGradient(ClipKind::fileURL, tile));
    const double symbol = clipcard::kFileTileSymbolSize;
    Symbols::paint(painter,
                   QRectF(tile.center().x() - symbol / 2, tile.center().y() - symbol / 2, symbol, symbol),
                   clipcard::fileTileSymbol(m_clip.subkind), Qt::white);
}

void ClipCardView::paintColorBody(QPainter& painter, const QRectF& rect) const
{
    paintCardCheckerboard(painter, rect, m_theme.fgPrimary());
    const auto parsed = m_clip.parsedColor();
    if (!parsed) return;
    const double diameter = clipcard::swatchDiameter(rect.size());
    const QFont caption = [] {
        QFont font = panelFont(clipcard::kColorCaptionFontSize, QFont::DemiBold);
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        return font;
    }();
    const QFontMetricsF captionMetrics(caption);
    const double block = diameter + clipcard::kLinkSpacing + captionMetrics.height();
    const double top = rect.center().y() - block / 2;
    const QRectF swatch(rect.center().x() - diameter / 2, top, diameter, diameter);
    ClipColorSwatch::paint(painter, swatch.center(), *parsed, diameter);
    painter.setFont(caption);
    painter.setPen(m_theme.fgSecondary());
    painter.drawText(
        QRectF(rect.left(), swatch.bottom() + clipcard::kLinkSpacing, rect.width(), captionMetrics.height()),
        Qt::AlignCenter, cardElided(m_clip.preview, caption, rect.width()));
}

RowPointerActions ClipCardView::actions(std::function<void()> leftClick)
{
    RowPointerActions actions;
    QPointer<ClipCardView> self(this);
    const ClipItem clip = m_clip;
    actions.onLeftClick = std::move(leftClick);
    actions.onModifiedClick = [self, clip](bool command, bool shift) {
        if (self) self->m_model.navigation().handleModifiedClick(clip, command, shift);
    };
    actions.onRightClick = [self, clip] {
        if (self) self->m_model.navigation().selectFromPointer(clip);
    };
    if (onStartDrag) {
        actions.dragOut = RowPointerActions::DragOutActions{
            [self, clip] {
                if (self) self->m_model.prepareDragPayload(clip);
            },
            [self, clip] { return self && ClipDrag::payloadReady(self->m_model, clip); },
            [self, clip] {
                if (!self || !self->onStartDrag) return;
                const std::vector<ClipItem> clips = ClipDrag::draggedClips(self->m_model, clip);
                self->onStartDrag(clips, self);
                if (self) self->m_pointer.dragEnded();
            },
            [self] {
                if (self) self->m_model.dragOut().cancelDragPreparation();
            }};
    }
    return actions;
}

void ClipCardView::mousePressEvent(QMouseEvent* event)
{
    // An open inline field takes the clicks.
    if (isRenaming() || isEditingAbbreviation()) return;
    QPointer<ClipCardView> self(this);
    const ClipItem clip = m_clip;
    const Layout l = layout();
    const QPointF at = event->position();
    std::function<void()> click;
    if (!l.title.isEmpty() && l.title.contains(at)) {
        click = [self, clip] {
            if (!self) return;
            self->m_model.navigation().selectFromPointer(clip);
            self->m_model.clipEditing().setRenamingItemID(clip.id);
        };
    } else if (!l.time.isEmpty() && l.time.contains(at)) {
        click = [self] {
            if (!self) return;
            self->m_showsAbsoluteTime = !self->m_showsAbsoluteTime;
            self->update();
        };
    } else if (!l.chip.isEmpty() && !l.chipText.isEmpty() && l.chip.contains(at)) {
        click = [self, clip] {
            if (self) self->m_model.requestAbbreviationEdit(clip);
        };
    } else {
        click = [self, clip] {
            if (!self) return;
            ClipboardPanelViewModel& model = self->m_model;
            model.navigation().showPointerAgain();
            model.selectionRules().clearMultiSelection();
            model.navigation().selectFromPointer(clip);
            model.requestPaste(clip, false);
        };
    }
    m_pointer.press(actions(std::move(click)), at, event->scenePosition().y(), event->button(),
                    event->modifiers(), false);
    if (event->button() == Qt::RightButton && onContextMenu)
        onContextMenu(clip, event->globalPosition().toPoint());
}

void ClipCardView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pointer.isBusy()) {
        m_pointer.move(event->position(), event->scenePosition().y());
        return;
    }
    if (m_enteredAt && event->globalPosition() != *m_enteredAt) {
        m_enteredAt.reset();
        selectFromHover();
    }
    const Layout l = layout();
    const bool overTitle = !isRenaming() && !l.title.isEmpty() && l.title.contains(event->position());
    setCursor(overTitle ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void ClipCardView::mouseReleaseEvent(QMouseEvent*)
{
    m_pointer.release();
}

// A card that comes to lie under a resting pointer (the bar opening there, the strip scrolling) is
// entered too; only a pointer that then moves picks it.
void ClipCardView::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    m_enteredAt = event->globalPosition();
    update();
}

void ClipCardView::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_enteredAt.reset();
    update();
}

void ClipCardView::selectFromHover()
{
    const PanelState& state = m_model.state();
    if (!state.selection.suppressListHover && !m_model.hasInlineTextSession() &&
        state.selection.multiSelectedIDs.empty())
        m_model.navigation().selectFromPointer(m_clip);
}

void ClipCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncEditors();
}

void ClipCardView::syncEditors()
{
    const clipcard::Metrics m = metrics();
    if (isRenaming()) {
        if (!m_renameField) {
            const QString title = headerTitleText();
            const QString initial =
                m_clip.customTitle && !m_clip.customTitle->isEmpty() ? *m_clip.customTitle : title;
            m_renameField = new InlineRenameField(m_model, m_clip, title, initial, m.titleFontSize,
                                                  InlineRenameField::Ring::overlay, m_theme, title, this);
            m_renameField->show();
        }
        const QRectF title = layout().title;
        const int fieldHeight = m_renameField->preferredHeight();
        m_renameField->setGeometry(QRectF(title.left() - InlineRenameField::kPaddingH,
                                          title.center().y() - fieldHeight / 2.0,
                                          title.width() + InlineRenameField::kPaddingH, fieldHeight)
                                       .toAlignedRect());
    } else if (m_renameField) {
        m_renameField->hide();
        m_renameField->deleteLater();
        m_renameField = nullptr;
    }

    // A web link's body is its site's icon.
    const auto url = clipcard::linkShowsIcon(m_clip) ? m_clip.navigableURL() : std::nullopt;
    if (url && linkIcon && clipcard::body(m_clip, m_thumbnail.has_value()) == clipcard::Body::link) {
        if (!m_linkIcon || m_linkIconURL != *url) {
            delete m_linkIcon;
            m_linkIconURL = *url;
            m_linkIcon = linkIcon(*url, clipcard::kLinkIconSize, this);
            if (m_linkIcon) {
                m_linkIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_linkIcon->show();
            }
        }
        if (m_linkIcon) m_linkIcon->setGeometry(layout().body.toAlignedRect());
    } else if (m_linkIcon) {
        delete m_linkIcon;
    }

    if (isEditingAbbreviation() && abbreviationField) {
        if (!m_abbreviationField) {
            m_abbreviationField = abbreviationField(m_clip, m.abbreviationFieldFontSize, this);
            if (m_abbreviationField) m_abbreviationField->show();
        }
        if (m_abbreviationField) m_abbreviationField->setGeometry(layout().chip.toAlignedRect());
    } else if (m_abbreviationField) {
        m_abbreviationField->hide();
        m_abbreviationField->deleteLater();
        m_abbreviationField = nullptr;
    }
}

void ClipCardView::loadContent()
{
    // A new load: earlier answers are dropped.
    m_loadGeneration = std::make_shared<int>(*m_loadGeneration + 1);
    m_textRead = Subscription();
    m_bodyPreview.reset();
    m_thumbnail.reset();
    m_imagePixelSize.reset();
    m_fileThumb.reset();
    const std::weak_ptr<int> generation = m_loadGeneration;
    QPointer<ClipCardView> self(this);
    const auto current = [self, generation] { return self && !generation.expired(); };
    const ClipItem clip = m_clip;

    switch (clip.kind) {
    case ClipKind::fileURL:
        m_model.images().cardFilePath(clip, [self, current](std::optional<QString> path) {
            if (!current() || !path || !self->fileThumbnail) return;
            self->fileThumbnail(*path, clipcard::kFileThumbnailMaxPixel,
                                [self, current](std::optional<QImage> image, bool isFileIcon) {
                                    if (!current() || !image || image->isNull()) return;
                                    self->m_fileThumb = FileThumb{*image, isFileIcon};
                                    self->update();
                                });
        });
        return;
    case ClipKind::image:
        m_model.images().cardImagePreview(clip, [self, current](CardImagePreview preview) {
            if (!current()) return;
            if (preview.image && !preview.image->isNull()) self->m_thumbnail = preview.image;
            self->m_imagePixelSize = preview.pixelSize;
            self->update();
        });
        return;
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
        // The first piece of the text is enough for the preview.
        m_textRead = m_model.textReader().plainTextChunks(clip.id, [self, current](PlainTextChunk chunk) {
            if (!current() || self->m_bodyPreview) return;
            self->m_bodyPreview =
                PlainTextPreview::make(chunk.text, chunk.totalByteSize, clipcard::kTextPreviewLimit);
            self->update();
            // The rest of the text is not needed; the read stops once this piece is handled.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->m_textRead = Subscription();
                },
                Qt::QueuedConnection);
        });
        return;
    default: return;
    }
}

} // namespace tulvo

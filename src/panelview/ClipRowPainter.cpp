#include "panelview/ClipRowPainter.h"

#include "core/ClipColor.h"
#include "core/SearchQuery.h"
#include "localization/Localizer.h"
#include "panelview/AbbreviationChip.h"
#include "panelview/ClipListTitle.h"
#include "panelview/ClipRowRules.h"
#include "panelview/InlineAbbreviationField.h"
#include "ui/SymbolRegistry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

constexpr double kEmptySymbolSize = 28;
constexpr double kEmptyTextSize = 14;
constexpr double kEmptySpacing = 10;
constexpr double kEmptyTopPadding = 80;
constexpr double kEmptySidePadding = 16;
constexpr double kSpinnerSize = 10;
constexpr double kPlayMarkShadowOpacity = 0.55;

QFont fontOf(double pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Draws `text` from the left of `rect`, vertically centred, cut with an ellipsis at the right edge.
void drawElided(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                const QColor& color, Qt::Alignment alignment = Qt::AlignLeft)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

ClipRowPainter::ClipRowPainter(const PanelTheme& theme, const Localizer& texts)
    : m_theme(theme), m_texts(texts), m_titleFont(fontOf(cliprow::kTitleFontSize, QFont::Normal)),
      m_highlightFont(fontOf(cliprow::kTitleFontSize, QFont::DemiBold)),
      m_hintFont(fontOf(cliprow::kHintFontSize, QFont::Normal)),
      m_selectedHintFont(fontOf(cliprow::kSelectedHintFontSize, QFont::DemiBold))
{
}

QRectF ClipRowPainter::tileRect(const QRectF& rowRect)
{
    return {rowRect.left() + cliprow::kPaddingH, rowRect.center().y() - cliprow::kTileSize / 2,
            cliprow::kTileSize, cliprow::kTileSize};
}

QRectF ClipRowPainter::badgeRect(const QRectF& tile)
{
    const double side = cliptile::kBadgeSide * tile.width();
    const double overhang = cliptile::kBadgeOverhang * tile.width();
    return {tile.right() - side + overhang, tile.bottom() - side + overhang, side, side};
}

QRectF ClipRowPainter::gripRect(const QRectF& rowRect)
{
    return {rowRect.right() - cliprow::kGripInsetFromTrailing - cliprow::kGripBoxWidth, rowRect.top(),
            cliprow::kGripBoxWidth, rowRect.height()};
}

double ClipRowPainter::trailingWidth(const ClipRowState& state) const
{
    if (state.multiSelectionNumber) return cliprow::kTrailingBoxWidth;
    // Key names are longer than one glyph; the box grows to hold them.
    const QString hint = cliprow::shortcutHint(state.selected, state.index + 1);
    const QFontMetricsF metrics(state.selected ? m_selectedHintFont : m_hintFont);
    return std::max(cliprow::kTrailingBoxWidth, std::ceil(metrics.horizontalAdvance(hint)));
}

QRectF ClipRowPainter::titleRect(const QRectF& rowRect, const ClipItem& clip, const ClipRowState& state,
                                 const std::optional<QString>& abbreviation) const
{
    const QRectF inner =
        rowRect.adjusted(cliprow::kPaddingH, cliprow::kPaddingV, -cliprow::kPaddingH, -cliprow::kPaddingV);
    double left = inner.left() + cliprow::kTileSize + cliprow::kSpacing;
    if (clip.isSnippet) left += cliprow::kStarSize + cliprow::kTitleGroupSpacing;
    double right = inner.right() - trailingWidth(state) - cliprow::kSpacing;
    if (state.reorderable) right -= cliprow::kGripReserve;
    // The abbreviation field stands where the chip was, wider.
    if (state.isEditingAbbreviation) right -= InlineAbbreviationField::kWidth + cliprow::kSpacing;
    if (abbreviation && !state.isEditingAbbreviation) {
        const double chip =
            abbreviation_chip::size(*abbreviation, cliprow::kChipFontSize, cliprow::kChipMaxWidth).width();
        right -= chip + cliprow::kSpacing;
    }
    right -= cliprow::kMinSpacer;
    return {left, inner.top(), std::max(0.0, right - left), inner.height()};
}

QRectF ClipRowPainter::chipRect(const QRectF& rowRect, const ClipRowState& state,
                                const QString& chipText) const
{
    const QRectF inner =
        rowRect.adjusted(cliprow::kPaddingH, cliprow::kPaddingV, -cliprow::kPaddingH, -cliprow::kPaddingV);
    double right = inner.right() - trailingWidth(state) - cliprow::kSpacing;
    if (state.reorderable) right -= cliprow::kGripReserve;
    const QSizeF size = abbreviation_chip::size(chipText, cliprow::kChipFontSize, cliprow::kChipMaxWidth);
    return {right - size.width(), inner.center().y() - size.height() / 2, size.width(), size.height()};
}

void ClipRowPainter::paintClipRow(QPainter& painter, const QRectF& rowRect, const ClipRow& row) const
{
    const ClipItem& clip = *row.clip;
    const ClipRowState& state = row.state;
    painter.setRenderHint(QPainter::Antialiasing);

    switch (cliprow::rowBackground(state.selected, row.hovered, state.pointerOverSelectionBar)) {
    case cliprow::Background::selected:
        painter.fillPath(rounded(rowRect, cliprow::kCornerRadius), m_theme.accentSoft());
        break;
    case cliprow::Background::hovered:
        painter.fillPath(rounded(rowRect, cliprow::kCornerRadius), m_theme.rowHover());
        break;
    case cliprow::Background::clear: break;
    }

    paintTile(painter, tileRect(rowRect), clip, row.images);

    const QRectF inner =
        rowRect.adjusted(cliprow::kPaddingH, cliprow::kPaddingV, -cliprow::kPaddingH, -cliprow::kPaddingV);
    const QRectF title = titleRect(rowRect, clip, state, row.abbreviation);
    if (clip.isSnippet) {
        const QRectF star(title.left() - cliprow::kTitleGroupSpacing - cliprow::kStarSize,
                          inner.center().y() - cliprow::kStarSize / 2, cliprow::kStarSize,
                          cliprow::kStarSize);
        Symbols::paint(painter, star, QStringLiteral("star.fill"), m_theme.accent());
    }
    // The rename field is a widget of its own laid over the title.
    if (!state.isRenaming)
        paintTitle(painter, title, clip, row.needle, row.listWidth, state, row.abbreviation.has_value());

    // Trailing box: the multi-selection number, else the keyboard hint.
    const double trailing = trailingWidth(state);
    const QRectF trailingRect(inner.right() - trailing, inner.top(), trailing, inner.height());
    if (state.multiSelectionNumber) {
        paintMultiSelectionBadge(
            painter, QPointF(trailingRect.right() - cliprow::kBadgeSize / 2, trailingRect.center().y()),
            *state.multiSelectionNumber, cliprow::kBadgeSize);
    } else {
        const QString hint = cliprow::shortcutHint(state.selected, state.index + 1);
        if (!hint.isEmpty())
            drawElided(painter, trailingRect, hint, state.selected ? m_selectedHintFont : m_hintFont,
                       state.selected ? m_theme.accent() : m_theme.fgTertiary(), Qt::AlignRight);
    }

    // The abbreviation chip, right of the title.
    if (row.abbreviation && !state.isEditingAbbreviation) {
        abbreviation_chip::paint(
            painter, chipRect(rowRect, state, *row.abbreviation), *row.abbreviation, cliprow::kChipFontSize,
            abbreviation_chip::look(AbbreviationSurface::panel, row.abbreviationExpansionOn, m_theme));
    }

    if (state.showDragGrip) {
        const QRectF grip = gripRect(rowRect);
        const QRectF symbol(grip.center().x() - cliprow::kGripSymbolSize / 2,
                            grip.center().y() - cliprow::kGripSymbolSize / 2, cliprow::kGripSymbolSize,
                            cliprow::kGripSymbolSize);
        Symbols::paint(painter, symbol, QStringLiteral("line.3.horizontal"), m_theme.fgSecondary());
    }
}

void ClipRowPainter::paintTitle(QPainter& painter, const QRectF& rect, const ClipItem& clip,
                                const QString& needle, double listWidth, const ClipRowState& state,
                                bool hasChip) const
{
    if (rect.width() <= 0) return;
    const QFontMetricsF plain(m_titleFont);
    const QFontMetricsF bold(m_highlightFont);
    QString source =
        SearchHighlight::displaySource(ClipListTitle::title(clip, m_texts), clip.ocrText, needle);
    const double width = cliprow::titleAvailableWidth(
        {clip.isSnippet, state.isEditingAbbreviation, state.reorderable, hasChip, listWidth});
    source = cliprow::titleSourceKeepingMatchVisible(
        source, needle, width, [&plain](const QString& text) { return plain.horizontalAdvance(text); });
    const auto matches = SearchHighlight::ranges(needle, source);

    // Pieces of plain and highlighted text, drawn left to right and cut at the right edge.
    const double baseline = rect.center().y() + (plain.ascent() - plain.descent()) / 2;
    const double ellipsisWidth = plain.horizontalAdvance(QStringLiteral("\u2026"));
    double x = rect.left();
    qsizetype position = 0;
    auto drawPiece = [&](qsizetype from, qsizetype to, bool highlighted) -> bool {
        if (from >= to) return true;
        const QString piece = source.mid(from, to - from);
        const QFontMetricsF& metrics = highlighted ? bold : plain;
        double pieceWidth = metrics.horizontalAdvance(piece);
        const bool fits = x + pieceWidth <= rect.right();
        QString shown = piece;
        if (!fits) {
            shown = metrics.elidedText(piece, Qt::ElideRight, std::max(0.0, rect.right() - x));
            if (shown.isEmpty()) shown = QStringLiteral("\u2026");
            pieceWidth =
                std::min(metrics.horizontalAdvance(shown), std::max(ellipsisWidth, rect.right() - x));
        }
        if (highlighted) {
            const QRectF box(x - 1, rect.center().y() - bold.height() / 2 - 1, pieceWidth + 2,
                             bold.height() + 2);
            painter.fillPath(rounded(box, 3), m_theme.searchHighlightBackground());
        }
        painter.setFont(highlighted ? m_highlightFont : m_titleFont);
        painter.setPen(highlighted ? m_theme.searchHighlightForeground() : m_theme.fgPrimary());
        painter.drawText(QPointF(x, baseline), shown);
        x += pieceWidth;
        return fits;
    };
    for (const auto& match : matches) {
        if (!drawPiece(position, match.start, false)) return;
        if (!drawPiece(match.start, match.end, true)) return;
        position = match.end;
    }
    drawPiece(position, source.size(), false);
}

void ClipRowPainter::paintTile(QPainter& painter, const QRectF& tile, const ClipItem& clip,
                               const TileImages& images) const
{
    const double size = tile.width();
    const double radius = cliptile::kCornerRadius * size;
    const cliptile::Decision decision = cliptile::decide(
        clip, {images.singleImageFile, images.thumbnail.has_value(), images.appIcon.has_value()});
    const QPainterPath shape = rounded(tile, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (decision.content) {
    case cliptile::Content::image: {
        painter.setClipPath(shape);
        const QImage& image = *images.thumbnail;
        // Fill the square, keeping the aspect ratio; the overflow is clipped.
        QSizeF drawn = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(tile.center().x() - drawn.width() / 2, tile.center().y() - drawn.height() / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, image);
        painter.setClipping(false);
        painter.setPen(QPen(m_theme.stroke(), 0.5));
        painter.drawPath(shape);
        break;
    }
    case cliptile::Content::colorSwatch: {
        const ClipColor color = *clip.parsedColor();
        QColor fill(color.red(), color.green(), color.blue());
        fill.setAlphaF(static_cast<float>(color.alpha()));
        painter.fillPath(shape, fill);
        painter.setPen(QPen(m_theme.isDark() ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
        painter.drawPath(rounded(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius));
        break;
    }
    case cliptile::Content::kindSymbol: {
        painter.fillPath(shape, PanelTheme::tileGradient(decision.gradientKind, tile));
        const double side = cliptile::kKindSymbolSize * size;
        const QRectF symbol(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side);
        Symbols::paint(painter, symbol, decision.kindSymbol, Qt::white);
        break;
    }
    case cliptile::Content::sourceApp:
        // Chosen only when the icon is at hand.
        painter.setClipPath(shape);
        painter.drawImage(tile, *images.appIcon);
        break;
    }
    painter.restore();

    if (decision.playMark) {
        const double side = cliptile::kPlayMarkSize * size;
        const QRectF mark(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side);
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(kPlayMarkShadowOpacity);
        Symbols::paint(painter, mark.adjusted(-1, -1, 1, 1), QStringLiteral("play.fill"), shadow);
        Symbols::paint(painter, mark, QStringLiteral("play.fill"), Qt::white);
    }
    paintBadge(painter, tile, clip, decision.badge, images);
}

void ClipRowPainter::paintBadge(QPainter& painter, const QRectF& tile, const ClipItem& clip,
                                const cliptile::Badge& badge, const TileImages& images) const
{
    if (badge.kind == cliptile::BadgeKind::none) return;
    const QRectF rect = badgeRect(tile);
    const double radius = cliptile::kBadgeCornerRadius * tile.width();
    const QPainterPath shape = rounded(rect, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (badge.kind == cliptile::BadgeKind::subkind) {
        painter.fillPath(shape, m_theme.accent());
        const double side = cliptile::subkindBadgeSymbolSize(tile.width());
        const QRectF symbol(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        Symbols::paint(painter, symbol, badge.symbol, Qt::white);
    } else if (images.appIcon) {
        painter.setClipPath(shape);
        painter.drawImage(rect, *images.appIcon);
        painter.setClipping(false);
    } else {
        painter.fillPath(shape, m_theme.fgSecondary());
        QFont font;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(cliptile::kInitialSize * rect.width()))));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect, Qt::AlignCenter,
                         cliptile::appInitial(clip.source ? clip.source->name : std::nullopt));
    }
    painter.setPen(QPen(m_theme.background(), cliptile::kBadgeStrokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void ClipRowPainter::paintMultiSelectionBadge(QPainter& painter, const QPointF& centre, int number,
                                              double size) const
{
    QFont font = fontOf(cliprow::kBadgeTextRatio * size, QFont::Medium);
    const QString text = QString::number(number);
    const QFontMetricsF metrics(font);
    const double width =
        std::max(size, metrics.horizontalAdvance(text) + 2 * cliprow::badgeSidePadding(number, size));
    const QRectF capsule(centre.x() - width / 2, centre.y() - size / 2, width, size);
    QColor fill = m_theme.accent();
    fill.setAlphaF(0.14f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(rounded(capsule, size / 2), fill);
    painter.setFont(font);
    painter.setPen(m_theme.accent());
    painter.drawText(capsule, Qt::AlignCenter, text);
    painter.restore();
}

void ClipRowPainter::paintLoadMoreRow(QPainter& painter, const QRectF& rowRect, bool selected, bool hovered,
                                      bool loading) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected)
        painter.fillPath(rounded(rowRect, cliprow::kCornerRadius), m_theme.accentSoft());
    else if (hovered)
        painter.fillPath(rounded(rowRect, cliprow::kCornerRadius), m_theme.rowHover());
    const QColor color = selected || hovered ? m_theme.fgPrimary() : m_theme.fgSecondary();
    const QFont font = fontOf(cliprow::kLoadMoreFontSize, QFont::Medium);
    const QString text = m_texts.text(QStringLiteral("panel.loadMore"));
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double total = cliprow::kLoadMoreSymbolSize + cliprow::kLoadMoreSpacing + textWidth;
    const double left = rowRect.center().x() - total / 2;
    const QRectF symbol(left, rowRect.center().y() - cliprow::kLoadMoreSymbolSize / 2,
                        cliprow::kLoadMoreSymbolSize, cliprow::kLoadMoreSymbolSize);
    if (loading) {
        // A still ring with a gap: the list does not animate while a page loads.
        painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(symbol.adjusted(0.75, 0.75, -0.75, -0.75), 90 * 16, -270 * 16);
    } else {
        Symbols::paint(painter, symbol, QStringLiteral("chevron.down"), color);
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(
        QRectF(symbol.right() + cliprow::kLoadMoreSpacing, rowRect.top(), textWidth + 1, rowRect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text);
    if (selected) {
        const QRectF box(rowRect.right() - cliprow::kPaddingH - cliprow::kTrailingBoxWidth * 2, rowRect.top(),
                         cliprow::kTrailingBoxWidth * 2, rowRect.height());
        drawElided(painter, box, cliprow::shortcutHint(true, 0), m_selectedHintFont, m_theme.accent(),
                   Qt::AlignRight);
    }
    painter.restore();
}

void ClipRowPainter::paintEmptyState(QPainter& painter, const QRectF& rect, const EmptyListState& state) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect.adjusted(kEmptySidePadding, kEmptyTopPadding, -kEmptySidePadding, 0);
    const QRectF symbol(area.center().x() - kEmptySymbolSize / 2, area.top(), kEmptySymbolSize,
                        kEmptySymbolSize);
    Symbols::paint(painter, symbol, state.symbol, m_theme.fgTertiary());
    const QFont font = fontOf(kEmptyTextSize, QFont::Medium);
    painter.setFont(font);
    painter.setPen(m_theme.fgSecondary());
    const QRectF textArea(area.left(), symbol.bottom() + kEmptySpacing, area.width(),
                          std::max(0.0, area.bottom() - symbol.bottom()));
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     m_texts.text(state.textKey));
    painter.restore();
}

} // namespace tulvo

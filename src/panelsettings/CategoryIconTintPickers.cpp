#include "panelsettings/CategoryIconTintPickers.h"

#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QPainter>

#include <algorithm>

namespace tulvo {

using namespace settingskit;

namespace icon_tint_pickers {

constexpr double kIconSymbolSize = 13;
constexpr double kIconSelectedFill = 0.2;
constexpr double kIconIdleFill = 0.1;
constexpr double kIconBorder = 1.5;
constexpr double kNoTintFill = 0.25;
constexpr double kNoTintSymbolSize = 11;
constexpr double kCheckSymbolSize = 10;
constexpr double kSwatchHoverRadius = 13;

} // namespace icon_tint_pickers

using namespace icon_tint_pickers;

std::optional<int> markedIconCell(const QString& symbol)
{
    const auto found = std::ranges::find(kCategoryIconSymbols, QStringView(symbol));
    if (found == kCategoryIconSymbols.end()) return std::nullopt;
    return int(found - kCategoryIconSymbols.begin());
}

std::optional<int> markedTintSwatch(const std::optional<QString>& tint)
{
    if (!tint) return 0;
    const auto found = std::ranges::find(kCategoryTintPalette, QStringView(*tint));
    if (found == kCategoryTintPalette.end()) return std::nullopt;
    return 1 + int(found - kCategoryTintPalette.begin());
}

std::optional<QString> tintOfSwatch(int swatch)
{
    if (swatch <= 0 || swatch > int(kCategoryTintPalette.size())) return std::nullopt;
    return kCategoryTintPalette[std::size_t(swatch - 1)].toString();
}

QColor categoryTintColor(const std::optional<QString>& tint, const QColor& accent)
{
    if (!tint) return accent;
    return colorFromHexString(*tint).value_or(accent);
}

// --- Icons ---

CategoryIconPicker::CategoryIconPicker(QWidget* parent)
    : PaintedCellPicker(int(kCategoryIconSymbols.size()), kColumns, kCellRadius, parent)
{
}

void CategoryIconPicker::setSelection(const QString& symbol)
{
    if (symbol == m_selection) return;
    m_selection = symbol;
    update();
}

QRect CategoryIconPicker::cellRect(int cell) const
{
    const int column = cell % kColumns;
    const int row = cell / kColumns;
    const int columnLeft = column * (kColumnWidth + kColumnSpacing);
    return {columnLeft + (kColumnWidth - kCellSize) / 2, row * (kCellSize + kRowSpacing), kCellSize,
            kCellSize};
}

QSize CategoryIconPicker::sizeHint() const
{
    const int rows = (int(kCategoryIconSymbols.size()) + kColumns - 1) / kColumns;
    return {kColumns * kColumnWidth + (kColumns - 1) * kColumnSpacing,
            rows * kCellSize + (rows - 1) * kRowSpacing};
}

void CategoryIconPicker::choose(int cell)
{
    m_selection = kCategoryIconSymbols[std::size_t(cell)].toString();
    Q_EMIT picked(m_selection);
}

void CategoryIconPicker::paintCell(QPainter& painter, int cell, bool marked) const
{
    const QRectF box = cellRect(cell);
    painter.setPen(Qt::NoPen);
    painter.setBrush(marked ? withOpacity(accent(*this), kIconSelectedFill)
                            : withOpacity(secondary(*this), kIconIdleFill));
    painter.drawRoundedRect(box, kCellRadius, kCellRadius);
    if (marked) {
        // The border lies inside the cell.
        const double inset = kIconBorder / 2;
        painter.setPen(QPen(accent(*this), kIconBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kCellRadius - inset,
                                kCellRadius - inset);
    }
    const QRectF glyph(box.center().x() - kIconSymbolSize / 2, box.center().y() - kIconSymbolSize / 2,
                       kIconSymbolSize, kIconSymbolSize);
    Symbols::paint(painter, glyph, kCategoryIconSymbols[std::size_t(cell)].toString(), primary(*this));
}

// --- Tints ---

CategoryTintPicker::CategoryTintPicker(QWidget* parent)
    : PaintedCellPicker(kSwatchCount, kSwatchCount, kSwatchHoverRadius, parent)
{
}

void CategoryTintPicker::setSelection(const std::optional<QString>& tint)
{
    if (tint == m_selection) return;
    m_selection = tint;
    update();
}

QRect CategoryTintPicker::cellRect(int swatch) const
{
    const int outer = kSwatchDiameter + 2 * kSwatchPadding;
    return {swatch * (outer + kSpacing), 0, outer, outer};
}

QSize CategoryTintPicker::sizeHint() const
{
    const int outer = kSwatchDiameter + 2 * kSwatchPadding;
    return {kSwatchCount * outer + (kSwatchCount - 1) * kSpacing, outer};
}

void CategoryTintPicker::choose(int swatch)
{
    m_selection = tintOfSwatch(swatch);
    Q_EMIT picked(m_selection);
}

void CategoryTintPicker::paintCell(QPainter& painter, int swatch, bool marked) const
{
    const QRectF circle =
        QRectF(cellRect(swatch)).adjusted(kSwatchPadding, kSwatchPadding, -kSwatchPadding, -kSwatchPadding);
    painter.setPen(Qt::NoPen);
    if (swatch == 0) {
        painter.setBrush(withOpacity(secondary(*this), kNoTintFill));
        painter.drawEllipse(circle);
        const QRectF glyph(circle.center().x() - kNoTintSymbolSize / 2,
                           circle.center().y() - kNoTintSymbolSize / 2, kNoTintSymbolSize, kNoTintSymbolSize);
        Symbols::paint(painter, glyph, QStringLiteral("slash.circle"), secondary(*this));
    } else {
        painter.setBrush(categoryTintColor(tintOfSwatch(swatch), accent(*this)));
        painter.drawEllipse(circle);
        if (marked) {
            const QRectF glyph(circle.center().x() - kCheckSymbolSize / 2,
                               circle.center().y() - kCheckSymbolSize / 2, kCheckSymbolSize,
                               kCheckSymbolSize);
            Symbols::paint(painter, glyph, QStringLiteral("checkmark"), Qt::white);
        }
    }
    if (marked) {
        // The ring lies just outside the swatch.
        const double inset = kRingWidth / 2;
        const QRectF ring = circle.adjusted(-kRingOutset + inset, -kRingOutset + inset, kRingOutset - inset,
                                            kRingOutset - inset);
        painter.setPen(QPen(primary(*this), kRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
    }
}

// --- Preview ---

PreviewPill::PreviewPill(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PreviewPill::setLook(const QString& symbol, const std::optional<QString>& tint)
{
    m_symbol = symbol;
    m_tint = tint;
    update();
}

QColor PreviewPill::pillColor() const
{
    return categoryTintColor(m_tint, accent(*this));
}

void PreviewPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = pillColor();
    const QRectF circle(0, 0, kSize, kSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, kFillOpacity));
    painter.drawEllipse(circle);
    const QRectF glyph(circle.center().x() - kSymbolSize / 2.0, circle.center().y() - kSymbolSize / 2.0,
                       kSymbolSize, kSymbolSize);
    Symbols::paint(painter, glyph, m_symbol, color);
}

} // namespace tulvo

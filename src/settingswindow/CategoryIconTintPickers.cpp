#include "settingswindow/CategoryIconTintPickers.h"

#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tulvo {

using namespace settingskit;

namespace {

// The hover tint of the settings' plain buttons.
constexpr double kHoverOpacity = 0.07;
constexpr double kPressedOpacity = 0.14;
constexpr double kIconSymbolSize = 13;
constexpr double kIconSelectedFill = 0.2;
constexpr double kIconIdleFill = 0.1;
constexpr double kIconBorder = 1.5;
constexpr double kNoTintFill = 0.25;
constexpr double kNoTintSymbolSize = 11;
constexpr double kCheckSymbolSize = 10;
constexpr double kSwatchHoverRadius = 13;

void paintHover(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius, bool pressed)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary(widget), pressed ? kPressedOpacity : kHoverOpacity));
    painter.drawRoundedRect(shape, radius, radius);
}

// The next index for an arrow key in a grid of `count` cells, `columns` wide; none for other keys.
std::optional<int> steppedIndex(int current, int key, int count, int columns)
{
    int next = current;
    switch (key) {
    case Qt::Key_Left: next = current - 1; break;
    case Qt::Key_Right: next = current + 1; break;
    case Qt::Key_Up: next = current - columns; break;
    case Qt::Key_Down: next = current + columns; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: return std::nullopt;
    }
    // From nothing marked, any step starts at the first cell.
    if (current < 0) return 0;
    return std::clamp(next, 0, count - 1);
}

} // namespace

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

CategoryIconPicker::CategoryIconPicker(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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

int CategoryIconPicker::cellAt(const QPoint& point) const
{
    for (int cell = 0; cell < int(kCategoryIconSymbols.size()); ++cell)
        if (cellRect(cell).contains(point)) return cell;
    return -1;
}

void CategoryIconPicker::pick(int cell)
{
    if (cell < 0 || cell >= int(kCategoryIconSymbols.size())) return;
    m_selection = kCategoryIconSymbols[std::size_t(cell)].toString();
    update();
    Q_EMIT picked(m_selection);
}

void CategoryIconPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<int> marked = markedIconCell(m_selection);
    for (int cell = 0; cell < int(kCategoryIconSymbols.size()); ++cell) {
        const QRectF box = cellRect(cell);
        const bool selected = marked == cell;
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? withOpacity(accent(*this), kIconSelectedFill)
                                  : withOpacity(secondary(*this), kIconIdleFill));
        painter.drawRoundedRect(box, kCellRadius, kCellRadius);
        if (selected) {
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
        if (cell == m_hovered) paintHover(painter, *this, box, kCellRadius, cell == m_pressed);
        if (selected && hasFocus()) paintFocusRing(painter, box, kCellRadius, accent(*this));
    }
    if (!marked && hasFocus()) paintFocusRing(painter, QRectF(cellRect(0)), kCellRadius, accent(*this));
}

void CategoryIconPicker::mouseMoveEvent(QMouseEvent* event)
{
    const int cell = cellAt(event->position().toPoint());
    if (cell != m_hovered) {
        m_hovered = cell;
        update();
    }
}

void CategoryIconPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = cellAt(event->position().toPoint());
    update();
}

void CategoryIconPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int cell = cellAt(event->position().toPoint());
    const int pressed = std::exchange(m_pressed, -1);
    if (cell >= 0 && cell == pressed) pick(cell);
    update();
}

void CategoryIconPicker::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    m_pressed = -1;
    update();
    QWidget::leaveEvent(event);
}

void CategoryIconPicker::keyPressEvent(QKeyEvent* event)
{
    const int current = markedIconCell(m_selection).value_or(-1);
    const auto next = steppedIndex(current, event->key(), int(kCategoryIconSymbols.size()), kColumns);
    if (!next) return QWidget::keyPressEvent(event);
    if (*next != current) pick(*next);
}

// --- Tints ---

CategoryTintPicker::CategoryTintPicker(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CategoryTintPicker::setSelection(const std::optional<QString>& tint)
{
    if (tint == m_selection) return;
    m_selection = tint;
    update();
}

QRect CategoryTintPicker::swatchRect(int swatch) const
{
    const int outer = kSwatchDiameter + 2 * kSwatchPadding;
    return {swatch * (outer + kSpacing), 0, outer, outer};
}

QSize CategoryTintPicker::sizeHint() const
{
    const int outer = kSwatchDiameter + 2 * kSwatchPadding;
    return {kSwatchCount * outer + (kSwatchCount - 1) * kSpacing, outer};
}

int CategoryTintPicker::swatchAt(const QPoint& point) const
{
    for (int swatch = 0; swatch < kSwatchCount; ++swatch)
        if (swatchRect(swatch).contains(point)) return swatch;
    return -1;
}

void CategoryTintPicker::pick(int swatch)
{
    if (swatch < 0 || swatch >= kSwatchCount) return;
    m_selection = tintOfSwatch(swatch);
    update();
    Q_EMIT picked(m_selection);
}

void CategoryTintPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<int> marked = markedTintSwatch(m_selection);
    for (int swatch = 0; swatch < kSwatchCount; ++swatch) {
        const QRectF outer = swatchRect(swatch);
        const QRectF circle =
            outer.adjusted(kSwatchPadding, kSwatchPadding, -kSwatchPadding, -kSwatchPadding);
        const bool chosen = marked == swatch;
        painter.setPen(Qt::NoPen);
        if (swatch == 0) {
            painter.setBrush(withOpacity(secondary(*this), kNoTintFill));
            painter.drawEllipse(circle);
            const QRectF glyph(circle.center().x() - kNoTintSymbolSize / 2,
                               circle.center().y() - kNoTintSymbolSize / 2, kNoTintSymbolSize,
                               kNoTintSymbolSize);
            Symbols::paint(painter, glyph, QStringLiteral("slash.circle"), secondary(*this));
        } else {
            painter.setBrush(categoryTintColor(tintOfSwatch(swatch), accent(*this)));
            painter.drawEllipse(circle);
            if (chosen) {
                const QRectF glyph(circle.center().x() - kCheckSymbolSize / 2,
                                   circle.center().y() - kCheckSymbolSize / 2, kCheckSymbolSize,
                                   kCheckSymbolSize);
                Symbols::paint(painter, glyph, QStringLiteral("checkmark"), Qt::white);
            }
        }
        if (chosen) {
            // The ring lies just outside the swatch.
            const double inset = kRingWidth / 2;
            const QRectF ring = circle.adjusted(-kRingOutset + inset, -kRingOutset + inset,
                                                kRingOutset - inset, kRingOutset - inset);
            painter.setPen(QPen(primary(*this), kRingWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(ring);
        }
        if (swatch == m_hovered) paintHover(painter, *this, outer, kSwatchHoverRadius, swatch == m_pressed);
        if (hasFocus() && (chosen || (!marked && swatch == 0)))
            paintFocusRing(painter, outer, kSwatchHoverRadius, accent(*this));
    }
}

void CategoryTintPicker::mouseMoveEvent(QMouseEvent* event)
{
    const int swatch = swatchAt(event->position().toPoint());
    if (swatch != m_hovered) {
        m_hovered = swatch;
        update();
    }
}

void CategoryTintPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = swatchAt(event->position().toPoint());
    update();
}

void CategoryTintPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int swatch = swatchAt(event->position().toPoint());
    const int pressed = std::exchange(m_pressed, -1);
    if (swatch >= 0 && swatch == pressed) pick(swatch);
    update();
}

void CategoryTintPicker::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    m_pressed = -1;
    update();
    QWidget::leaveEvent(event);
}

void CategoryTintPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) return QWidget::keyPressEvent(event);
    const int current = markedTintSwatch(m_selection).value_or(-1);
    const auto next = steppedIndex(current, event->key(), kSwatchCount, kSwatchCount);
    if (!next) return QWidget::keyPressEvent(event);
    if (*next != current) pick(*next);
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

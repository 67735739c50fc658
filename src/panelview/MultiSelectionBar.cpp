#include "panelview/MultiSelectionBar.h"

#include "core/CommandRegistry.h"
#include "hotkeys/HotkeyBinding.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panelview/ChromeText.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QEnterEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tulvo {

namespace {

// Room around the capsule for its shadow.
constexpr double kMarginX = MultiSelectionBar::kShadowBlur + 2;
constexpr double kMarginTop = MultiSelectionBar::kShadowBlur;
constexpr double kMarginBottom = MultiSelectionBar::kShadowBlur + MultiSelectionBar::kShadowOffsetY + 1;

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

// The width of `text` when every digit is as wide as the widest: the capsule then changes its width
// only when the number gains or loses a digit.
double tabularWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        widest = std::max(widest, metrics.horizontalAdvance(digit));
    double width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? widest : metrics.horizontalAdvance(c);
    return width;
}

void drawTabular(QPainter& painter, const QString& text, const QFont& font, QPointF baseline)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        widest = std::max(widest, metrics.horizontalAdvance(digit));
    painter.setFont(font);
    for (const QChar c : text) {
        const double advance = c.isDigit() ? widest : metrics.horizontalAdvance(c);
        const double glyph = metrics.horizontalAdvance(c);
        painter.drawText(QPointF(baseline.x() + (advance - glyph) / 2, baseline.y()), QString(c));
        baseline.rx() += advance;
    }
}

} // namespace

QColor MultiSelectionBar::countColor(const PanelTheme& theme)
{
    return theme.isDark() ? colorFromHex(0x6EA0FF) : theme.vividAccent();
}

MultiSelectionBar::MultiSelectionBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts)
{
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_model, &ClipboardPanelViewModel::selectionChanged, this, &MultiSelectionBar::refresh);
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &MultiSelectionBar::refresh);
    refresh();
}

MultiSelectionBar::~MultiSelectionBar()
{
    setPointerOver(false);
}

void MultiSelectionBar::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    update();
}

void MultiSelectionBar::setReveal(double reveal)
{
    m_reveal = std::clamp(reveal, 0.0, 1.0);
    update();
}

std::vector<QString> MultiSelectionBar::actions() const
{
    std::vector<QString> list;
    for (const Button& button : m_buttons)
        list.push_back(button.commandID);
    return list;
}

QRectF MultiSelectionBar::actionRect(QStringView commandID) const
{
    for (const Button& button : m_buttons)
        if (button.commandID == commandID) return button.rect;
    return {};
}

void MultiSelectionBar::refresh()
{
    const auto count = static_cast<qlonglong>(m_model.selection().multiSelectionOrder.size());
    m_countText =
        m_texts ? m_texts->text(QStringLiteral("panel.multiSelect.count"), count) : QString::number(count);
    m_buttons.clear();
    // The layout: each button's command and the key it names (the keypad's Enter, as the keys that
    // paste the multi-selection show it here).
    struct Slot {
        QStringView commandID;
        QKeySequence keys;
        bool round;
    };
    const Slot layout[] = {
        {panel_command::pasteAll, QKeySequence(Qt::Key_Enter), false},
        {panel_command::startPasteQueue, QKeySequence(Qt::SHIFT | Qt::Key_Enter), false},
        {panel_command::clearSelection, {}, true},
    };
    const CommandRegistry& registry = m_model.commands().registry();
    for (const Slot& slot : layout) {
        const Command* command = registry.find(slot.commandID);
        if (!command) continue;
        const QString label = command->buttonLabelKey.isEmpty() ? command->labelKey : command->buttonLabelKey;
        m_buttons.push_back({command->id,
                             chrome_text::text(m_texts, label),
                             hotkey_binding::keySequenceLabel(slot.keys),
                             {},
                             slot.round});
    }
    for (const Button& button : m_buttons)
        if (button.round) setAccessibleDescription(button.title);
    relayout();
}

void MultiSelectionBar::setAvailableWidth(std::optional<double> width)
{
    if (width == m_availableWidth) return;
    m_availableWidth = width;
    relayout();
}

void MultiSelectionBar::relayout()
{
    const QFont countFont = panelFont(kCountTextSize, QFont::DemiBold);
    const QFont titleFont = panelFont(kActionTitleSize);
    const QFont keysFont = panelFont(kActionKeysSize);
    m_countWidth = tabularWidth(m_countText, countFont);
    const auto layOut = [&](bool withKeys) {
        double x = kMarginX + kInset + kCountLeading + m_countWidth + kCountTrailing;
        const double top = kMarginTop + kInset;
        for (Button& button : m_buttons) {
            x += kSpacing;
            if (button.round) {
                button.rect =
                    QRectF(x, top + (kActionHeight - kIconButtonSize) / 2, kIconButtonSize, kIconButtonSize);
            } else {
                double content = QFontMetricsF(titleFont).horizontalAdvance(button.title);
                if (withKeys)
                    content += kActionTextSpacing + QFontMetricsF(keysFont).horizontalAdvance(button.keys);
                button.rect = QRectF(x, top, std::ceil(content + 2 * kActionPadding), kActionHeight);
            }
            x = button.rect.right();
        }
        m_capsuleSize = QSizeF(x + kInset - kMarginX, kCapsuleHeight);
    };
    m_showsKeys = true;
    layOut(true);
    if (m_availableWidth && m_capsuleSize.width() > *m_availableWidth) {
        m_showsKeys = false;
        layOut(false);
    }
    const QSize size = sizeHint();
    if (this->size() != size) resize(size);
    update();
}

QRectF MultiSelectionBar::capsuleRect() const
{
    return QRectF(QPointF(kMarginX, kMarginTop), m_capsuleSize);
}

QSize MultiSelectionBar::sizeHint() const
{
    return {qCeil(m_capsuleSize.width() + 2 * kMarginX),
            qCeil(m_capsuleSize.height() + kMarginTop + kMarginBottom)};
}

void MultiSelectionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_reveal);
    const bool dark = m_theme.isDark();
    const QRectF box = capsuleRect();

    // Shadow: layers of a soft black, offset downwards.
    const double shadowOpacity = dark ? 0.35 : 0.12;
    constexpr int kLayers = 8;
    for (int layer = kLayers; layer >= 1; --layer) {
        const double spread = kShadowBlur * layer / kLayers;
        const QRectF shadow =
            box.translated(0, kShadowOffsetY).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
        painter.fillPath(capsule(shadow), QColor::fromRgbF(0, 0, 0, shadowOpacity * 1.6 / (kLayers * 1.5)));
    }

    painter.fillPath(capsule(box), m_theme.background());
    painter.fillPath(capsule(box), faded(m_theme.vividAccent(), dark ? 0.16 : 0.08));
    painter.setPen(
        QPen(faded(m_theme.vividAccent(), dark ? 0.45 : 0.3), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)));

    const QFont countFont = panelFont(kCountTextSize, QFont::DemiBold);
    const QFontMetricsF countMetrics(countFont);
    painter.setPen(countColor(m_theme));
    const double baseline = box.center().y() + (countMetrics.ascent() - countMetrics.descent()) / 2;
    drawTabular(painter, m_countText, countFont, QPointF(box.left() + kInset + kCountLeading, baseline));

    const QFont titleFont = panelFont(kActionTitleSize);
    const QFont keysFont = panelFont(kActionKeysSize);
    for (const Button& button : m_buttons) {
        const bool hovered = m_hovered == button.commandID;
        if (button.round) {
            if (hovered)
                painter.fillPath(capsule(button.rect),
                                 dark ? QColor::fromRgbF(1, 1, 1, 0.05) : m_theme.backgroundSecondary());
            const QRectF glyph(button.rect.center() - QPointF(kIconGlyphSize / 2, kIconGlyphSize / 2),
                               QSizeF(kIconGlyphSize, kIconGlyphSize));
            Symbols::paint(painter, glyph, QStringLiteral("xmark"),
                           hovered ? m_theme.fgSecondary() : m_theme.fgTertiary());
            continue;
        }
        painter.fillPath(capsule(button.rect),
                         hovered ? faded(m_theme.vividAccent(), dark ? 0.28 : 0.14) : m_theme.background());
        painter.setPen(QPen(hovered ? faded(m_theme.vividAccent(), 0.5) : m_theme.stroke(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(button.rect.adjusted(0.5, 0.5, -0.5, -0.5)));
        const QFontMetricsF titleMetrics(titleFont);
        const double textBaseline =
            button.rect.center().y() + (titleMetrics.ascent() - titleMetrics.descent()) / 2;
        painter.setFont(titleFont);
        painter.setPen(m_theme.fgPrimary());
        const double titleX = button.rect.left() + kActionPadding;
        painter.drawText(QPointF(titleX, textBaseline), button.title);
        if (!m_showsKeys) continue;
        painter.setFont(keysFont);
        painter.setPen(m_theme.fgSecondary());
        painter.drawText(
            QPointF(titleX + titleMetrics.horizontalAdvance(button.title) + kActionTextSpacing, textBaseline),
            button.keys);
    }
}

std::optional<QString> MultiSelectionBar::actionAt(const QPointF& point) const
{
    for (const Button& button : m_buttons)
        if (capsule(button.rect).contains(point)) return button.commandID;
    return std::nullopt;
}

void MultiSelectionBar::setPointerOver(bool over)
{
    if (m_pointerOver == over) return;
    m_pointerOver = over;
    m_model.setPointerOverSelectionBar(over);
}

void MultiSelectionBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    setPointerOver(capsule(capsuleRect()).contains(event->position()));
    const auto hovered = actionAt(event->position());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void MultiSelectionBar::mousePressEvent(QMouseEvent* event)
{
    // The capsule keeps its clicks: they neither reach the rows under it nor move the window.
    event->accept();
    m_pressed = event->button() == Qt::LeftButton ? actionAt(event->position()) : std::nullopt;
}

void MultiSelectionBar::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    if (pressed && event->button() == Qt::LeftButton && actionAt(event->position()) == pressed) run(*pressed);
}

void MultiSelectionBar::run(const QString& commandID)
{
    m_model.commands().registry().trigger(commandID);
}

void MultiSelectionBar::enterEvent(QEnterEvent* event)
{
    setPointerOver(capsule(capsuleRect()).contains(event->position()));
}

void MultiSelectionBar::leaveEvent(QEvent*)
{
    setPointerOver(false);
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void MultiSelectionBar::hideEvent(QHideEvent*)
{
    setPointerOver(false);
    m_hovered.reset();
}

} // namespace tulvo

#include "screenshotoverlay/ScreenshotHintPanelView.h"

#include "localization/Localizer.h"
#include "ui/ButtonTransitions.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace tulvo {

namespace hint_panel_view_detail {

using View = ScreenshotHintPanelView;

// Made once, after the application: every panel shares them.
const QFont& titleFont()
{
    static const QFont font = panelFont(View::kTitlePoints, QFont::DemiBold);
    return font;
}

const QFont& keyFont()
{
    static const QFont font = panelFont(View::kKeyPoints, QFont::Medium);
    return font;
}

const QFont& textFont()
{
    static const QFont font = panelFont(View::kTextPoints, QFont::Normal);
    return font;
}

const QFont& footerFont()
{
    static const QFont font = panelFont(View::kFooterPoints, QFont::Normal);
    return font;
}

const QFont& chipLabelFont()
{
    static const QFont font = panelFont(View::kChipLabelPoints, QFont::Medium);
    return font;
}

const QFont& chipKeyFont()
{
    static const QFont font = panelFont(View::kChipKeyPoints, QFont::DemiBold);
    return font;
}

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// An empty text takes no room.
QSizeF measure(const QFont& font, const QString& text)
{
    if (text.isEmpty()) return {};
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// Draws `text` with the top-left corner of its line box at `topLeft`.
void drawText(QPainter& painter, const QFont& font, const QColor& color, QPointF topLeft, const QString& text)
{
    if (text.isEmpty()) return;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(topLeft + QPointF(0, QFontMetricsF(font).ascent()), text);
}

} // namespace hint_panel_view_detail

ScreenshotHintPanelView::ScreenshotHintPanelView(const Localizer& texts, CaptureModeShortcuts chips,
                                                 QWidget* parent)
    : QWidget(parent), m_texts(texts), m_chips(std::move(chips))
{
    // Clicks and drags over the panel belong to the overlay beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Unmeasured: the first apply measures even the empty content it starts with.
    resize(0, 0);
}

ScreenshotHintPanelView::~ScreenshotHintPanelView() = default;

std::vector<double> ScreenshotHintPanelView::modeChipWidths(const CaptureModeShortcuts& chips,
                                                            CaptureModeTarget current,
                                                            const QString& currentLabel)
{
    using namespace hint_panel_view_detail;
    const QFontMetricsF keyMetrics(chipKeyFont());
    const QFontMetricsF labelMetrics(chipLabelFont());
    std::vector<double> widths;
    for (const CaptureModeShortcut& chip : chips.rows()) {
        double width = std::ceil(keyMetrics.horizontalAdvance(chip.keyLabel())) + 2 * kChipPadding +
                       kChipSymbolWidth + kChipGap;
        // Only the current mode is named.
        if (chip.target == current)
            width += std::ceil(labelMetrics.horizontalAdvance(currentLabel)) + kChipGap;
        widths.push_back(width);
    }
    return widths;
}

double ScreenshotHintPanelView::modeRowWidth(const CaptureModeShortcuts& chips,
                                             const std::vector<double>& chipWidths)
{
    if (chipWidths.empty()) return 0;
    double width = std::accumulate(chipWidths.begin(), chipWidths.end(), 0.0) +
                   kChipSpacing * double(chipWidths.size() - 1);
    if (chips.immediateGroupStart()) width += kImmediateGroupGap;
    return std::ceil(width);
}

void ScreenshotHintPanelView::apply(const HintPanelContent& content)
{
    using namespace hint_panel_view_detail;
    if (content == m_content && !size().isEmpty()) return;
    m_content = content;

    m_titleSize = measure(titleFont(), content.title);
    m_keySizes.clear();
    m_textSizes.clear();
    for (const HintPanelContent::Row& row : content.rows) {
        m_keySizes.push_back(measure(keyFont(), row.key));
        m_textSizes.push_back(measure(textFont(), row.text));
    }
    // Every row reserves the widest key cap, so the descriptions line up.
    m_keyColumn = 0;
    for (const QSizeF& key : m_keySizes)
        m_keyColumn = std::max(m_keyColumn, key.width() + 2 * kKeyInsetX);

    m_footerSize = content.footer.isEmpty() ? QSizeF() : measure(footerFont(), content.footer);

    std::vector<double> chipWidths;
    if (content.modes) {
        const std::optional<CaptureModeShortcut> current = m_chips.shortcut(*content.modes);
        chipWidths =
            modeChipWidths(m_chips, *content.modes, current ? m_texts.string(current->titleKey) : QString());
    }
    const double chipRowWidth = modeRowWidth(m_chips, chipWidths);

    double contentWidth = std::max({m_titleSize.width(), m_footerSize.width(), chipRowWidth});
    double rowsHeight = 0;
    for (std::size_t i = 0; i < content.rows.size(); ++i) {
        contentWidth = std::max(contentWidth, m_textSizes[i].width() + kTextToKeyCap + m_keyColumn);
        rowsHeight += std::max(m_textSizes[i].height(), m_keySizes[i].height() + 2 * kKeyInsetY);
    }
    const bool hasChips = !chipWidths.empty();
    double height = m_titleSize.height() + kTopMargin + kBottomMargin;
    if (hasChips) height += kTitleToChips + kChipHeight;
    if (!content.rows.empty())
        height += (hasChips ? kChipsToRows : kTitleToRows) + rowsHeight +
                  kRowSpacing * double(content.rows.size() - 1);
    if (!content.footer.isEmpty()) height += kRowsToFooter + m_footerSize.height();
    resize(int(std::ceil(contentWidth + 2 * kSideMargin)), int(std::ceil(height)));

    m_chipRects.clear();
    const double chipTop = kTopMargin + m_titleSize.height() + kTitleToChips;
    const std::optional<std::size_t> immediate = m_chips.immediateGroupStart();
    double x = kSideMargin;
    for (std::size_t j = 0; j < chipWidths.size(); ++j) {
        if (j > 0) x += kChipSpacing;
        if (immediate == j) x += kImmediateGroupGap;
        m_chipRects.emplace_back(x, chipTop, chipWidths[j], kChipHeight);
        x += chipWidths[j];
    }
    update();
}

void ScreenshotHintPanelView::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha) return;
    m_alpha = alpha;
    // A panel that cannot be seen is not painted at all.
    setVisible(alpha > 0);
    update();
}

double ScreenshotHintPanelView::rowsTop() const
{
    if (!m_chipRects.empty()) return m_chipRects.front().bottom() + kChipsToRows;
    return kTopMargin + m_titleSize.height() + kTitleToRows;
}

void ScreenshotHintPanelView::paintEvent(QPaintEvent*)
{
    using namespace hint_panel_view_detail;
    if (m_alpha <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_alpha);
    const QRectF bounds = rect();

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, float(kBackgroundOpacity)));
    painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(kBorderOpacity), 1));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);

    drawText(painter, titleFont(), white(kTitleOpacity), {kSideMargin, kTopMargin}, m_content.title);

    if (m_content.modes && !m_chipRects.empty()) {
        const std::span<const CaptureModeShortcut> chips = m_chips.rows();
        const std::optional<std::size_t> immediate = m_chips.immediateGroupStart();
        for (std::size_t i = 0; i < chips.size() && i < m_chipRects.size(); ++i) {
            const QRectF& frame = m_chipRects[i];
            drawChip(painter, chips[i], frame, chips[i].target == *m_content.modes);
            if (immediate == i && i > 0)
                painter.fillRect(QRectF(frame.left() - 6.5, frame.top() + 5, 1, kChipHeight - 10),
                                 white(kChipSeparatorOpacity));
        }
        painter.fillRect(QRectF(kSideMargin, m_chipRects.front().bottom() + kChipsToRowsGap,
                                bounds.width() - 2 * kSideMargin, 1),
                         white(kRowsSeparatorOpacity));
    }

    double y = rowsTop();
    for (std::size_t i = 0; i < m_content.rows.size(); ++i) {
        const HintPanelContent::Row& row = m_content.rows[i];
        const QSizeF text = m_textSizes[i];
        const QSizeF key = m_keySizes[i];
        const double rowHeight = std::max(text.height(), key.height() + 2 * kKeyInsetY);
        drawText(painter, textFont(), white(kTextOpacity), {kSideMargin, y + (rowHeight - text.height()) / 2},
                 row.text);
        if (!row.key.isEmpty()) {
            const QSizeF capSize(key.width() + 2 * kKeyInsetX, key.height() + 2 * kKeyInsetY);
            const QRectF cap(QPointF(bounds.width() - kSideMargin - capSize.width(),
                                     y + (rowHeight - capSize.height()) / 2),
                             capSize);
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(kKeyCapOpacity));
            painter.drawRoundedRect(cap, kKeyCapRadius, kKeyCapRadius);
            drawText(painter, keyFont(), white(kKeyOpacity), cap.topLeft() + QPointF(kKeyInsetX, kKeyInsetY),
                     row.key);
        }
        y += rowHeight + kRowSpacing;
    }

    if (!m_content.footer.isEmpty())
        drawText(painter, footerFont(), white(kFooterOpacity),
                 {kSideMargin, bounds.height() - kFooterBottom - m_footerSize.height()}, m_content.footer);
}

void ScreenshotHintPanelView::drawChip(QPainter& painter, const CaptureModeShortcut& chip, const QRectF& rect,
                                       bool isCurrent) const
{
    using namespace hint_panel_view_detail;
    const QColor content = isCurrent ? white(1) : white(kChipContentOpacity);
    if (isCurrent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(kCurrentChipOpacity));
        painter.drawRoundedRect(rect, kChipRadius, kChipRadius);
    }
    double x = rect.left() + kChipPadding;
    const double middle = rect.center().y();
    Symbols::paint(painter, QRectF(x, middle - kChipSymbolHeight / 2, kChipSymbolWidth, kChipSymbolHeight),
                   chip.symbol, content);
    x += kChipSymbolWidth;
    if (isCurrent) {
        x += kChipGap;
        const QString label = m_texts.string(chip.titleKey);
        const QSizeF size = measure(chipLabelFont(), label);
        drawText(painter, chipLabelFont(), content, {x, middle - size.height() / 2}, label);
        x += std::ceil(size.width());
    }
    x += kChipGap;
    const QSizeF key = measure(chipKeyFont(), chip.keyLabel());
    drawText(painter, chipKeyFont(), white(isCurrent ? kCurrentChipKeyOpacity : kChipKeyOpacity),
             {x, middle - key.height() / 2}, chip.keyLabel());
}

WidgetHintPanelSurface::WidgetHintPanelSurface(QWidget& overlay, const Localizer& texts,
                                               CaptureModeShortcuts chips, const CommandRegistry* commands,
                                               bool offersElementDetection)
    : m_overlay(overlay), m_texts(texts), m_chips(std::move(chips)), m_commands(commands),
      m_offersElementDetection(offersElementDetection)
{
}

WidgetHintPanelSurface::~WidgetHintPanelSurface()
{
    // The panel's animation calls back into this surface: both go with it.
    delete m_view.data();
}

void WidgetHintPanelSurface::raise()
{
    if (!m_view) {
        m_view = new ScreenshotHintPanelView(m_texts, m_chips, &m_overlay);
        m_view->setAlpha(0);
        m_targetAlpha = 0;
        m_fade =
            button_transitions::makeAnimation(m_view, 0, [this](double alpha) { m_view->setAlpha(alpha); });
        QObject::connect(m_fade, &QVariantAnimation::finished, m_view, [this] {
            if (auto done = std::exchange(m_fadeDone, {})) done();
        });
    }
    // Above the overlay's other children (the toolbar, editors), never under them.
    m_view->raise();
}

QSizeF WidgetHintPanelSurface::apply(const HintPanelState& state)
{
    raise();
    m_view->apply(HintPanelContent::content(state, m_offersElementDetection, m_commands, m_texts));
    return m_view->size();
}

QSizeF WidgetHintPanelSurface::size() const
{
    return m_view ? QSizeF(m_view->size()) : QSizeF();
}

void WidgetHintPanelSurface::moveTo(QPointF topLeft)
{
    if (m_view) m_view->move(topLeft.toPoint());
}

void WidgetHintPanelSurface::fadeTo(double alpha, double seconds, std::function<void()> done)
{
    m_targetAlpha = alpha;
    m_fadeDone = std::move(done);
    if (!m_view) {
        if (auto finished = std::exchange(m_fadeDone, {})) finished();
        return;
    }
    m_fade->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    button_transitions::animateTo(m_fade, m_view->alpha(), alpha);
}

} // namespace tulvo

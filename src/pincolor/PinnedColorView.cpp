#include "pincolor/PinnedColorView.h"

#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "pasteboard/OwnPasteboard.h"
#include "pin/PinnedColorModel.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pincolor/PinnedColorStickerMetrics.h"
#include "pinsession/PinnedImageSessionController.h"
#include "platform/GeneralPasteboard.h"
#include "ui/PanelFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace tulvo {

namespace pinned_color_view_detail {

constexpr double kNameSize = 11;
constexpr double kSingleValueSize = 17;
constexpr double kGridValueSize = 12;
constexpr double kFormSize = 11;
constexpr double kSecondaryOpacity = 0.85;
constexpr double kDarkLabelOpacity = 0.78;
constexpr double kLightLabelOpacity = 0.95;
// The empty cells show the window's surface, slightly see-through.
constexpr double kMaterialOpacity = 0.88;

// One line of a swatch's label.
struct LabelLine {
    QString text;
    double size = 0;
    QFont::Weight weight = QFont::Normal;
    bool monospaced = false;
    // Shrinks down to kMinimumTextScale of its size to fit, rather than eliding at once.
    bool scalesToFit = false;
    double opacity = 1;
};

QFont fontOf(const LabelLine& line, double size)
{
    QFont font = panelFont(size, line.weight);
    if (line.monospaced) {
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

// The font a line is drawn in within `width`: its own size, or smaller down to the minimum scale.
QFont fittedFont(const LabelLine& line, double width)
{
    QFont font = fontOf(line, line.size);
    if (!line.scalesToFit) return font;
    const double natural = QFontMetricsF(font).horizontalAdvance(line.text);
    if (natural <= width || natural <= 0) return font;
    const double scale = std::max(PinnedColorView::kMinimumTextScale, width / natural);
    // Fractions of a point are kept, so the scaled text meets the width.
    return fontOf(line, std::floor(line.size * scale * 4) / 4);
}

void paintCheckerboard(QPainter& painter, const QRectF& cell)
{
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.fillRect(cell, Qt::white);
    const QColor grey =
        QColor::fromRgbF(float(PinnedColorView::kCheckerGrey), float(PinnedColorView::kCheckerGrey),
                         float(PinnedColorView::kCheckerGrey));
    const double side = PinnedColorView::kCheckerSquare;
    const int lastRow = int(std::floor(cell.height() / side));
    const int lastColumn = int(std::floor(cell.width() / side));
    for (int r = 0; r <= lastRow; ++r)
        for (int c = 0; c <= lastColumn; ++c)
            if ((r + c) % 2 == 0)
                painter.fillRect(QRectF(cell.x() + side * c, cell.y() + side * r, side, side), grey);
    painter.restore();
}

void paintSwatch(QPainter& painter, const QRectF& cell, const PinnedColor& color, bool isSingle,
                 bool isCopied, const Localizer& texts)
{
    if (color.alpha < 1) paintCheckerboard(painter, cell);
    painter.fillRect(cell, PinnedColorModel::toQColor(color));

    std::vector<LabelLine> lines;
    if (color.name) lines.push_back({*color.name, kNameSize, QFont::Medium, false, false, kSecondaryOpacity});
    lines.push_back({isCopied ? texts.text(QStringLiteral("toast.copied")) : color.hex(),
                     isSingle ? kSingleValueSize : kGridValueSize, QFont::DemiBold, true, true, 1});
    if (isSingle) {
        lines.push_back(
            {PinnedColorModel::rgb(color), kFormSize, QFont::Normal, true, true, kSecondaryOpacity});
        lines.push_back(
            {PinnedColorModel::hsl(color), kFormSize, QFont::Normal, true, true, kSecondaryOpacity});
    }

    const double padding = isSingle ? PinnedColorView::kSinglePadding : PinnedColorView::kGridPadding;
    const QRectF inner = cell.adjusted(padding, padding, -padding, -padding);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    std::vector<QFont> fonts;
    double total = 0;
    for (const LabelLine& line : lines) {
        fonts.push_back(fittedFont(line, inner.width()));
        total += QFontMetricsF(fonts.back()).height();
    }
    total += PinnedColorView::kLineSpacing * double(lines.size() - 1);

    const bool dark = PinnedColorModel::prefersDarkLabel(color);
    const QColor label = dark ? QColor::fromRgbF(0, 0, 0, float(kDarkLabelOpacity))
                              : QColor::fromRgbF(1, 1, 1, float(kLightLabelOpacity));
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    double y = inner.bottom() - total;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QFontMetricsF metrics(fonts[i]);
        QColor pen = label;
        pen.setAlphaF(float(label.alphaF() * lines[i].opacity));
        painter.setPen(pen);
        painter.setFont(fonts[i]);
        const QString shown = metrics.elidedText(lines[i].text, Qt::ElideRight, inner.width());
        painter.drawText(QRectF(inner.left(), y, inner.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        y += metrics.height() + PinnedColorView::kLineSpacing;
    }
    painter.restore();
}

} // namespace pinned_color_view_detail

using namespace pinned_color_view_detail;

PinnedColorView::PinnedColorView(PinnedColorPayload payload, PinnedImageSessionController& sessionController,
                                 const PinnedColorViewServices& services, Callbacks callbacks,
                                 QWidget* parent)
    : QWidget(parent), m_payload(std::move(payload)), m_session(sessionController), m_services(services)
{
    setAttribute(Qt::WA_TranslucentBackground);
    PinnedCardInteractionOverlay overlay = PinnedCardInteractionOverlay::forPin(
        m_session, std::move(callbacks.onHoverChanged), std::move(callbacks.onPointerMoved),
        std::move(callbacks.onRightClick));
    overlay.onClickAt = m_lifetime.bind([this](QPointF point) { copy(point); });
    overlay.reservedBottom = 0;
    m_interaction = overlay.makeView(this);
    m_interaction->setGeometry(rect());

    using Session = PinnedImageSessionController;
    connect(&m_session, &Session::opacityChanged, this, qOverload<>(&QWidget::update));
    connect(&m_session, &Session::isCommandRevealingTransparentStickerChanged, this,
            qOverload<>(&QWidget::update));
    setToolTip(m_services.texts.text(QStringLiteral("sticker.hint.color")));
}

PinnedColorView::~PinnedColorView()
{
    m_lifetime.end();
    if (m_clearCopied) m_clearCopied->cancel();
}

bool PinnedColorView::isRevealingTransparent() const
{
    return m_session.opacity() <= kTransparentOpacity && m_session.isCommandRevealingTransparentSticker();
}

void PinnedColorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath card;
    card.addRoundedRect(bounds, kCornerRadius, kCornerRadius);

    if (isRevealingTransparent()) {
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(float(kOutlineAlpha));
        painter.setPen(QPen(accent, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        return;
    }

    painter.setOpacity(m_session.opacity());
    painter.setClipPath(card);
    const int count = int(m_payload.colors.size());
    const PinnedColorStickerMetrics::Grid grid = PinnedColorStickerMetrics::grid(count);
    const double cellWidth = bounds.width() / grid.columns;
    const double cellHeight = bounds.height() / grid.rows;
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(float(kMaterialOpacity));
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const int i = row * grid.columns + column;
            // Cells meet on whole pixels, so no seam shows between neighbours.
            const QRectF cell(
                QPointF(std::round(column * cellWidth), std::round(row * cellHeight)),
                QPointF(std::round((column + 1) * cellWidth), std::round((row + 1) * cellHeight)));
            if (i < count)
                paintSwatch(painter, cell, m_payload.colors[std::size_t(i)], count == 1, m_copiedIndex == i,
                            m_services.texts);
            else
                painter.fillRect(cell, material);
        }
    }
}

void PinnedColorView::resizeEvent(QResizeEvent*)
{
    m_interaction->setGeometry(rect());
}

void PinnedColorView::copy(QPointF point)
{
    const QSizeF size(this->size());
    // The grid's rule counts y upward from the bottom edge.
    const std::optional<int> index = PinnedColorStickerMetrics::index(
        QPointF(point.x(), size.height() - point.y()), size, int(m_payload.colors.size()));
    if (!index) return;
    GeneralPasteboard& pasteboard = m_services.pasteboard;
    OwnPasteboard::writeString(OwnPasteboardWrite::derived, m_payload.colors[std::size_t(*index)].hex(),
                               pasteboard, pasteboard.isGeneral() ? &m_services.ledger : nullptr);
    m_copiedIndex = index;
    if (m_clearCopied) m_clearCopied->cancel();
    m_clearCopied = m_services.mainQueue.after(kCopiedMarkSeconds, m_lifetime, [this] {
        m_copiedIndex.reset();
        update();
    });
    update();
}

} // namespace tulvo

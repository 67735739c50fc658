// The inline field a text, a step badge's label or the watermark is typed in: opening it where the
// text will be drawn, keeping it sized and styled while the user types, and handing the text to the
// controller when it closes.

#include "annotation/AnnotationFonts.h"
#include "annotation/ElementDrawing.h"
#include "annotation/StepBadgeLabel.h"
#include "editor/AnnotationEditorController.h"
#include "editor/InlineFieldLines.h"
#include "editorview/AnnotationCanvasView.h"
#include "localization/Localizer.h"
#include "widgets/InlineTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace tulvo::editorview {

widgets::InlineTextField* AnnotationCanvasView::inlineField() const
{
    return m_textField;
}

using annotation::AnnotationElement;
using annotation::AnnotationStyle;
using annotation::Point;
using annotation::RGBAColor;

namespace canvas_inline_detail {

// The field never shows text smaller than this, however far the canvas is zoomed out.
constexpr double kMinFieldFontSize = 8;
// The field's first height, per line, before it is fitted to its text.
constexpr double kProvisionalLineFactor = 1.4;
constexpr double kProvisionalWidth = 260;
// Room for the caret beside a text's widest line; watermarks and badge labels are centred in more.
constexpr double kTextSlack = 12;
constexpr double kCentredSlack = 24;
constexpr double kMinWatermarkWidth = 260;
constexpr double kMinBadgeWidth = 48;
// The frame is wider than the text by this many font sizes, so typing never scrolls it.
constexpr double kGrowthRoomFontSizes = 6;
// An outline without its own width, in image pixels; a watermark's grows with its font.
constexpr double kTextOutlineWidth = 6;
constexpr double kWatermarkOutlineFontRatio = 1.0 / 12;
constexpr double kMinWatermarkOutlineWidth = 1.5;
constexpr double kDefaultShadowBlur = 4;
// The watermark field turns with the angle once it moved by more than this (degrees).
constexpr double kAngleFollowTolerance = 0.01;

QColor qColor(const RGBAColor& color, std::optional<double> alpha = std::nullopt)
{
    return QColor::fromRgbF(static_cast<float>(std::clamp(color.red, 0.0, 1.0)),
                            static_cast<float>(std::clamp(color.green, 0.0, 1.0)),
                            static_cast<float>(std::clamp(color.blue, 0.0, 1.0)),
                            static_cast<float>(std::clamp(alpha.value_or(color.alpha), 0.0, 1.0)));
}

} // namespace canvas_inline_detail

namespace inline_detail = canvas_inline_detail;

bool AnnotationCanvasView::isEditingText() const
{
    return m_textField != nullptr;
}

QString AnnotationCanvasView::inlinePlaceholder(const QString& initialText) const
{
    if (!initialText.isEmpty() || !texts) return {};
    switch (m_inlineKind) {
    case InlineKind::text: return texts->string(QStringLiteral("annotation.text.placeholder"));
    case InlineKind::watermark: return texts->string(QStringLiteral("annotation.watermark.placeholder"));
    case InlineKind::stepBadge: return {};
    }
    return {};
}

void AnnotationCanvasView::beginInlineField(Point imageAnchor, const QString& initialText, double fontSize,
                                            const RGBAColor& color,
                                            const std::optional<AnnotationStyle>& style)
{
    removeField();
    m_textAnchor = imageAnchor;
    m_inlineStyle = style;

    const QPointF v = viewPoint(imageAnchor);
    const double fs = std::max(imageScale() * fontSize, inline_detail::kMinFieldFontSize);
    const int lines = std::max<int>(initialText.count(QLatin1Char('\n')) + 1, 1);
    const double h = lines * inline_detail::kProvisionalLineFactor * fs;

    auto* field = new widgets::InlineTextField(this);
    field->setGeometry(QRectF(v.x() - 3, v.y(), inline_detail::kProvisionalWidth, h).toAlignedRect());
    field->setLineWrapMode(QTextEdit::WidgetWidth);
    field->setWordWrapMode(QTextOption::NoWrap);
    m_textField = field;
    setInlineFont(fs);

    const bool withOpacity = m_inlineKind != InlineKind::stepBadge && style;
    field->setTextColor(
        inline_detail::qColor(color, withOpacity ? std::optional(style->opacity) : std::nullopt));
    field->setPlainText(initialText);
    field->setPlaceholderText(inlinePlaceholder(initialText));

    QTextOption option = field->document()->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    switch (m_inlineKind) {
    case InlineKind::text:
        option.setAlignment(Qt::AlignLeft);
        m_inlineRotationDegrees = 0;
        break;
    case InlineKind::watermark:
        option.setAlignment(Qt::AlignHCenter);
        m_inlineRotationDegrees = -m_controller.style().watermarkAngle;
        break;
    case InlineKind::stepBadge:
        option.setAlignment(Qt::AlignHCenter);
        m_inlineRotationDegrees = -(style ? style->rotation.value_or(0) : 0);
        break;
    }
    field->document()->setDefaultTextOption(option);
    field->centred = m_inlineKind != InlineKind::text;

    field->onCommit = [this] { commitTextEditing(); };
    field->onCancel = [this] { cancelTextEditing(); };
    field->onEdited = [this] {
        resizeFieldToFit();
        if (m_inlineKind != InlineKind::stepBadge) update();
    };
    connect(field, &QTextEdit::textChanged, this, [this] { inlineTextChanged(); });

    applyInlineFieldLineMetrics();
    resizeFieldToFit();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    update();
}

void AnnotationCanvasView::beginWatermarkField(const QString& text, double fontSize, const RGBAColor& color)
{
    const annotation::Size pixels = m_controller.document->pixelSize();
    const std::optional<AnnotationElement> watermark = m_controller.inlineText().existingWatermark();
    const annotation::Size offset = watermark ? watermark->style.watermarkOffset : annotation::Size{};
    m_inlineKind = InlineKind::watermark;
    beginInlineField({pixels.width / 2 + offset.width, pixels.height / 2 + offset.height}, text, fontSize,
                     color, watermark ? std::optional(watermark->style) : std::nullopt);
}

void AnnotationCanvasView::setInlineFont(double viewSize)
{
    if (!m_textField) return;
    const QString name = m_inlineKind == InlineKind::stepBadge ? annotation::AnnotationFonts::helveticaBold
                                                               : annotation::AnnotationFonts::helvetica;
    QFont font = annotation::AnnotationFonts::font(name);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(viewSize))));
    m_textField->setFont(font);
    m_textField->document()->setDefaultFont(font);
}

std::optional<AnnotationStyle> AnnotationCanvasView::liveInlineStyle() const
{
    switch (m_inlineKind) {
    case InlineKind::text:
        if (const auto edited = m_controller.element(m_controller.inlineText().editingTextID()))
            return edited->style;
        break;
    case InlineKind::watermark:
        if (const auto watermark = m_controller.inlineText().existingWatermark()) return watermark->style;
        break;
    case InlineKind::stepBadge: break;
    }
    return m_inlineStyle;
}

void AnnotationCanvasView::applyInlineFieldLineMetrics()
{
    if (!m_textField) return;
    const editor::InlineFieldLines lines = inlineFieldLines();
    m_textField->setFixedLines(lines.lineHeight, lines.headroom);
    refreshInlineEffects();
}

void AnnotationCanvasView::resizeFieldToFit()
{
    if (!m_textField) return;
    widgets::InlineTextField& field = *m_textField;
    QString shown = field.toPlainText();
    if (shown.isEmpty())
        shown = m_inlineKind == InlineKind::stepBadge ? QStringLiteral("0") : field.placeholderText();

    const QFontMetricsF metrics(field.font());
    const QStringList lines = shown.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lineCount = std::max<int>(lines.size(), 1);
    const double pixelSize = field.font().pixelSize();
    const editor::InlineFieldLines line = inlineFieldLines();

    double w = 0;
    switch (m_inlineKind) {
    case InlineKind::text: w = widest + inline_detail::kTextSlack; break;
    case InlineKind::watermark:
        w = std::max(inline_detail::kMinWatermarkWidth, widest + inline_detail::kCentredSlack);
        break;
    case InlineKind::stepBadge:
        w = std::max(inline_detail::kMinBadgeWidth, widest + inline_detail::kCentredSlack);
        break;
    }
    // Tall enough for all it lays out, so it never scrolls its text out of place.
    const double laidOut = field.document()->documentLayout()->documentSize().height();
    const QSizeF frame(
        w + inline_detail::kGrowthRoomFontSizes * pixelSize,
        std::max(line.frameHeight(lineCount), laidOut + editor::InlineFieldLines::kVerticalInset));
    field.hugWidth = w;

    if (m_inlineKind != InlineKind::text) {
        layoutCenteredField(frame);
        return;
    }
    QPointF origin = field.geometry().topLeft();
    if (m_textAnchor) {
        // The first line's baseline lies where the drawing puts it, an ascender below the anchor,
        // whatever the text layout makes of the fixed line height.
        const QPointF v = viewPoint(*m_textAnchor);
        origin = {v.x(), v.y() + line.ascent - field.firstBaseline()};
    }
    placeField(origin, frame);
}

void AnnotationCanvasView::layoutCenteredField(std::optional<QSizeF> size)
{
    if (!m_textField || !m_textAnchor) return;
    const QSizeF frame = size.value_or(QSizeF(m_textField->size()));
    const QPointF v = viewPoint(*m_textAnchor);
    // The lines are centred on the anchor as the drawing centres them: the first baseline half the
    // block of lines above it, plus an ascender.
    const editor::InlineFieldLines line = inlineFieldLines();
    const int lineCount = std::max(1, m_textField->document()->blockCount());
    const double firstBaseline = v.y() - lineCount * line.lineHeight / 2 + line.ascent;
    placeField({v.x() - frame.width() / 2, firstBaseline - m_textField->firstBaseline()}, frame);
}

void AnnotationCanvasView::placeField(QPointF topLeft, QSizeF size)
{
    // Rounded, not widened outwards: the letters keep their place to the nearest pixel.
    m_textField->setGeometry(QRect(QPoint(qRound(topLeft.x()), qRound(topLeft.y())),
                                   QSize(int(std::ceil(size.width())), int(std::ceil(size.height())))));
}

editor::InlineFieldLines AnnotationCanvasView::inlineFieldLines() const
{
    const QString name = m_inlineKind == InlineKind::stepBadge ? annotation::AnnotationFonts::helveticaBold
                                                               : annotation::AnnotationFonts::helvetica;
    // The field's font is already at the canvas's zoom, in whole pixels.
    return editor::InlineFieldLines::of(
        name, m_textField->font().pixelSize(), 1,
        m_inlineKind == InlineKind::text ? editor::InlineFieldLines::kTextHeadroomRatio : 0);
}

void AnnotationCanvasView::refreshInlineEffects()
{
    if (!m_textField) return;
    const std::optional<AnnotationStyle> style = liveInlineStyle();
    // Only a text or watermark field opened with a style shows effects.
    if (m_inlineKind == InlineKind::stepBadge || !m_inlineStyle || !style) {
        m_textField->setEffects(0, QColor::fromRgbF(1, 1, 1, 0.9f), std::nullopt);
        return;
    }
    double strokeWidth = 0;
    QColor strokeColor = QColor::fromRgbF(1, 1, 1, 0.9f);
    if (style->textOutline) {
        const double width = style->outlineWidth.value_or(
            m_inlineKind == InlineKind::watermark
                ? std::max(style->fontSize * inline_detail::kWatermarkOutlineFontRatio,
                           inline_detail::kMinWatermarkOutlineWidth)
                : inline_detail::kTextOutlineWidth);
        strokeWidth = imageScale() * width;
        strokeColor = annotation::ElementDrawing::outlineColor(style->strokeColor);
    }
    std::optional<widgets::InlineTextField::Shadow> shadow;
    if (style->shadow) {
        const annotation::ElementDrawing::ShadowMetrics metrics =
            annotation::ElementDrawing::shadowMetrics(*style, inline_detail::kDefaultShadowBlur);
        shadow = widgets::InlineTextField::Shadow{metrics.offset * imageScale(), metrics.blur * imageScale()};
    }
    m_textField->setEffects(strokeWidth, strokeColor, shadow);
}

void AnnotationCanvasView::inlineTextChanged()
{
    if (!m_textField) return;
    const QString text = m_textField->toPlainText();
    if (m_inlineKind == InlineKind::stepBadge) {
        const double size = annotation::StepBadgeLabel::fittedFontSize(
            text.isEmpty() ? QStringLiteral("0") : text, m_inlineBadgeRadius);
        setInlineFont(std::max(imageScale() * size, inline_detail::kMinFieldFontSize));
    }
    applyInlineFieldLineMetrics();
    resizeFieldToFit();
    if (m_inlineKind == InlineKind::watermark)
        m_controller.inlineText().updateWatermarkText(text);
    else if (m_inlineKind == InlineKind::text)
        update();
}

void AnnotationCanvasView::commitTextEditing()
{
    if (!m_textField || !m_textAnchor) return;
    const QString text = m_textField->toPlainText();
    const InlineKind kind = m_inlineKind;
    const Point anchor = *m_textAnchor;
    removeField();
    switch (kind) {
    case InlineKind::text:
        if (m_controller.inlineText().isEditingText())
            m_controller.inlineText().finishTextEdit(text);
        else
            m_controller.inlineText().placeText(text, anchor);
        break;
    case InlineKind::watermark: m_controller.inlineText().finishWatermarkEdit(text); break;
    case InlineKind::stepBadge: m_controller.inlineText().finishBadgeEdit(text); break;
    }
}

void AnnotationCanvasView::cancelTextEditing()
{
    removeField();
    if (m_controller.inlineText().isEditingText()) m_controller.inlineText().cancelTextEdit();
    if (m_controller.inlineText().isEditingWatermark()) m_controller.inlineText().cancelWatermarkEdit();
    if (m_controller.inlineText().isEditingBadge()) m_controller.inlineText().cancelBadgeEdit();
}

void AnnotationCanvasView::removeField()
{
    if (!m_textField) return;
    widgets::InlineTextField* field = m_textField;
    m_textField = nullptr;
    m_textAnchor.reset();
    m_inlineStyle.reset();
    // Closing must not commit a second time as the field loses the keyboard.
    field->onCommit = nullptr;
    field->onCancel = nullptr;
    field->onEdited = nullptr;
    disconnect(field, nullptr, this, nullptr);
    m_lastTextEntryEndedAt = secondsNow();
    field->hide();
    field->deleteLater();
    setFocus(Qt::OtherFocusReason);
    update();
}

std::optional<AnnotationCanvasView::InlineFieldSnapshot> AnnotationCanvasView::inlineFieldSnapshot() const
{
    if (!m_textField) return std::nullopt;
    InlineFieldSnapshot snapshot;
    snapshot.kind = m_inlineKind;
    if (m_inlineKind == InlineKind::text) {
        snapshot.anchor = m_textAnchor;
    } else {
        const double inset = m_textField->hugWidth ? (m_textField->width() - *m_textField->hugWidth) / 2 : 0;
        snapshot.anchor = imagePoint(QPointF(m_textField->x() + inset, m_textField->y()));
    }
    snapshot.text = m_textField->toPlainText();
    snapshot.placeholder = m_textField->placeholderText();
    snapshot.fontPointSize = m_textField->font().pixelSize();
    snapshot.liveStyle = liveInlineStyle();
    return snapshot;
}

void AnnotationCanvasView::inlineFieldFontSizeChanged(double fontSize)
{
    if (!m_textField) return;
    setInlineFont(std::max(imageScale() * fontSize, inline_detail::kMinFieldFontSize));
    applyInlineFieldLineMetrics();
    resizeFieldToFit();
}

void AnnotationCanvasView::refreshInlineFieldAfterControllerChange()
{
    if (!m_textField) return;
    if (m_inlineKind == InlineKind::watermark &&
        std::abs(-m_controller.style().watermarkAngle - m_inlineRotationDegrees) >
            inline_detail::kAngleFollowTolerance) {
        m_inlineRotationDegrees = -m_controller.style().watermarkAngle;
        layoutCenteredField(std::nullopt);
    }
    refreshInlineEffects();
    if (m_inlineKind != InlineKind::stepBadge)
        if (const std::optional<AnnotationStyle> style = liveInlineStyle()) {
            QColor colour = m_textField->textColor();
            colour.setAlphaF(static_cast<float>(std::clamp(style->opacity, 0.0, 1.0)));
            m_textField->setTextColor(colour);
        }
}

} // namespace tulvo::editorview

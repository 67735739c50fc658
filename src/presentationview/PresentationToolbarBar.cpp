#include "presentationview/PresentationToolbarBar.h"

#include "liveoverlay/LiveToolbarCaptions.h"
#include "localization/Localizer.h"
#include "ui/SymbolRegistry.h"
#include "widgets/BarButton.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace tulvo::presentationview {

namespace {

QString text(const Localizer* texts, const QString& key)
{
    return texts ? texts->string(key) : key;
}

constexpr std::array<annotation::AnnotationTool, 10> kTools{
    annotation::AnnotationTool::freehand,  annotation::AnnotationTool::highlighter,
    annotation::AnnotationTool::arrow,     annotation::AnnotationTool::line,
    annotation::AnnotationTool::rectangle, annotation::AnnotationTool::ellipse,
    annotation::AnnotationTool::text,      annotation::AnnotationTool::stepBadge,
    annotation::AnnotationTool::laser,     annotation::AnnotationTool::eraser};

} // namespace

PresentationModeButton::PresentationModeButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QFont PresentationModeButton::captionFont() const
{
    QFont font = this->font();
    font.setPointSizeF(kCaptionPoints);
    font.setWeight(QFont::DemiBold);
    return font;
}

void PresentationModeButton::show(bool drawing, bool vertical, const QString& caption)
{
    m_drawing = drawing;
    m_vertical = vertical;
    m_caption = caption;
    updateGeometry();
    update();
}

QString PresentationModeButton::symbol() const
{
    return m_drawing ? QStringLiteral("pencil.tip") : QStringLiteral("cursorarrow");
}

QSize PresentationModeButton::sizeHint() const
{
    const int margin = m_vertical ? kVerticalSideMargin : kSideMargin;
    int width = 2 * margin + static_cast<int>(kSymbolPoints + 3);
    if (!m_vertical) width += kSpacing + QFontMetrics(captionFont()).horizontalAdvance(m_caption);
    return {width, kHeight};
}

void PresentationModeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    QColor fill = colors.color(QPalette::Highlight);
    QColor foreground(Qt::white);
    if (!m_drawing) {
        foreground = colors.color(QPalette::WindowText);
        fill = foreground;
        fill.setAlphaF(static_cast<float>(kIdleFillOpacity));
    }
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(background, fill);
    const int margin = m_vertical ? kVerticalSideMargin : kSideMargin;
    const double glyph = kSymbolPoints + 3;
    double x = m_vertical ? (width() - glyph) / 2 : margin;
    Symbols::paint(painter, QRectF(x, (height() - glyph) / 2, glyph, glyph), symbol(), foreground);
    if (m_vertical) return;
    x += glyph + kSpacing;
    painter.setFont(captionFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, width() - x - margin, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_caption);
}

PresentationToolbarBar::PresentationToolbarBar(PresentationToolbarModel& model,
                                               PresentationToolbarActions actions, const Localizer* texts,
                                               widgets::AnnotationTooltip* tooltip, int effectsOffered,
                                               QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions)), m_texts(texts), m_tooltip(tooltip)
{
    using widgets::BarButton;
    const auto button = [&](const QString& symbol, const QString& caption, std::function<void()> action) {
        auto* made = new BarButton(m_tooltip, symbol, caption, std::move(action), this);
        made->setSide(kButtonSide);
        return made;
    };
    m_mode = new PresentationModeButton(this);
    m_modeTooltip = widgets::barTooltip(m_mode, m_tooltip, modeCaption());
    connect(m_mode, &QAbstractButton::clicked, this, [this] {
        if (m_tooltip) m_tooltip->cancel();
        if (m_actions.toggleMode) m_actions.toggleMode();
    });
    for (std::size_t i = 0; i < kTools.size(); ++i) {
        const annotation::AnnotationTool tool = kTools[i];
        m_tools[i] = button(symbol(tool).toString(), toolCaption(tool, m_texts), [this, tool] {
            if (m_actions.selectTool) m_actions.selectTool(tool);
        });
    }
    livedrawingview::onDoubleClick(m_tools.back(), [this] {
        if (m_actions.clear) m_actions.clear();
    });
    m_paletteBox = new QWidget(this);
    for (const annotation::RGBAColor& color : PresentationToolbarModel::palette) {
        auto* swatch = new livedrawingview::LiveDrawingSwatch(color, kSwatchLook, m_paletteBox);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            if (m_actions.selectColor) m_actions.selectColor(color);
        });
        m_swatches.push_back(swatch);
    }
    m_undo = button(QStringLiteral("arrow.uturn.backward"),
                    text(m_texts, QStringLiteral("record.bar.annotateUndo")) + QStringLiteral(" (Ctrl+Z)"),
                    [this] {
                        if (m_actions.undo) m_actions.undo();
                    });
    m_backdrop = button(backdropSymbol(LiveAnnotationBackdrop::none),
                        text(m_texts, QStringLiteral("present.bar.board")), [this] {
                            if (m_actions.cycleBackdrop) m_actions.cycleBackdrop();
                        });
    m_magnifier =
        button(QStringLiteral("plus.magnifyingglass"),
               text(m_texts, QStringLiteral("present.bar.magnifier")) + QStringLiteral(" (Z)"), [this] {
                   if (m_actions.toggleMagnifier) m_actions.toggleMagnifier();
               });
    m_effects = button(QStringLiteral("sparkles"), effectsCaption(effectsOffered, m_texts), [this] {
        if (m_actions.presentEffectsMenu) m_actions.presentEffectsMenu(anchorOf(m_effects));
    });
    m_snapshot = button(QStringLiteral("camera"),
                        text(m_texts, QStringLiteral("present.menu.snapshot")) +
                            QStringLiteral(" (Ctrl+S / Shift+Ctrl+S)"),
                        [this] {
                            if (m_actions.presentSnapshotMenu)
                                m_actions.presentSnapshotMenu(anchorOf(m_snapshot));
                        });
    m_exit = button(QStringLiteral("xmark"), exitCaption(m_model.exitHotkey(), m_texts), [this] {
        if (m_actions.close) m_actions.close();
    });
    for (int i = 0; i < 5; ++i) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Plain);
        m_dividers.push_back(divider);
    }
    m_changed = m_model.changed.subscribe([this] { refresh(); });
    refresh();
}

PresentationToolbarBar::~PresentationToolbarBar() = default;

QString PresentationToolbarBar::toolCaption(annotation::AnnotationTool tool, const Localizer* texts)
{
    return LiveToolbarCaptions::toolCaption(tool, texts);
}

QString PresentationToolbarBar::exitCaption(const std::optional<QString>& hotkey, const Localizer* texts)
{
    QString caption = text(texts, QStringLiteral("present.bar.exit"));
    if (hotkey && !hotkey->isEmpty()) caption += QStringLiteral(" (") + *hotkey + QStringLiteral(")");
    return caption;
}

QString PresentationToolbarBar::effectsCaption(int effectsOffered, const Localizer* texts)
{
    return text(texts, QStringLiteral("present.bar.effects")) + QStringLiteral(" (1–") +
           QString::number(effectsOffered) + QStringLiteral(")");
}

QString PresentationToolbarBar::backdropSymbol(LiveAnnotationBackdrop backdrop)
{
    return LiveToolbarCaptions::backdropSymbol(backdrop);
}

std::optional<QRect> PresentationToolbarBar::anchorOf(const QWidget* widget)
{
    if (!widget || !widget->isVisible()) return std::nullopt;
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

widgets::BarButton* PresentationToolbarBar::toolButton(annotation::AnnotationTool tool) const
{
    for (std::size_t i = 0; i < kTools.size(); ++i)
        if (kTools[i] == tool) return m_tools[i];
    return nullptr;
}

QString PresentationToolbarBar::modeCaption() const
{
    return text(m_texts, isDrawing(m_model.mode()) ? QStringLiteral("present.bar.mode.annotating")
                                                   : QStringLiteral("present.bar.mode.passthrough"));
}

void PresentationToolbarBar::refresh()
{
    const bool vertical = m_model.isVertical();
    const bool drawing = isDrawing(m_model.mode());
    m_mode->show(drawing, vertical,
                 text(m_texts, drawing ? QStringLiteral("present.mode.annotating")
                                       : QStringLiteral("present.mode.passthrough")));
    m_modeTooltip->setText(modeCaption());
    for (std::size_t i = 0; i < kTools.size(); ++i)
        m_tools[i]->setActive(m_model.tool() == kTools[i]);
    for (livedrawingview::LiveDrawingSwatch* swatch : m_swatches)
        swatch->setSelected(swatch->color() == m_model.color());
    m_undo->setEnabled(m_model.hasInk());
    m_backdrop->setSymbol(backdropSymbol(m_model.backdrop()));
    m_backdrop->setActive(m_model.backdrop() != LiveAnnotationBackdrop::none);
    m_magnifier->setActive(m_model.magnifier());
    m_effects->setActive(m_model.effectsOn());
    m_exit->setCaption(exitCaption(m_model.exitHotkey(), m_texts));
    if (m_laidOutVertical != vertical) layOut(vertical);
}

void PresentationToolbarBar::layOut(bool vertical)
{
    m_laidOutVertical = vertical;
    widgets::setBarTooltipPlacement(this, vertical ? widgets::AnnotationTooltip::Placement::beside
                                                   : widgets::AnnotationTooltip::Placement::above);
    delete m_layout;
    delete m_palette;
    m_palette = new QGridLayout(m_paletteBox);
    // The swatches' own margins make the gap between the circles.
    m_palette->setSpacing(0);
    const int margin = kPaletteMargin - kSwatchSpacing / 2;
    m_palette->setContentsMargins(vertical ? 0 : margin, vertical ? margin : 0, vertical ? 0 : margin,
                                  vertical ? margin : 0);
    for (std::size_t i = 0; i < m_swatches.size(); ++i) {
        const int index = static_cast<int>(i);
        m_palette->addWidget(m_swatches[i], vertical ? index / 2 : 0, vertical ? index % 2 : index);
    }
    m_layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kItemSpacing);
    const Qt::Alignment across = vertical ? Qt::AlignHCenter : Qt::AlignVCenter;
    for (QFrame* divider : m_dividers) {
        divider->setFrameShape(vertical ? QFrame::HLine : QFrame::VLine);
        divider->setFixedSize(vertical ? QSize(kDividerLength, 1) : QSize(1, kDividerLength));
    }
    m_layout->addWidget(m_mode, 0, across);
    m_layout->addWidget(m_dividers[0], 0, across);
    for (widgets::BarButton* tool : m_tools)
        m_layout->addWidget(tool, 0, across);
    m_layout->addWidget(m_dividers[1], 0, across);
    m_layout->addWidget(m_paletteBox, 0, across);
    m_layout->addWidget(m_dividers[2], 0, across);
    m_layout->addWidget(m_undo, 0, across);
    m_layout->addWidget(m_dividers[3], 0, across);
    m_layout->addWidget(m_backdrop, 0, across);
    m_layout->addWidget(m_magnifier, 0, across);
    m_layout->addWidget(m_effects, 0, across);
    m_layout->addWidget(m_snapshot, 0, across);
    m_layout->addWidget(m_dividers[4], 0, across);
    m_layout->addWidget(m_exit, 0, across);
    adjustSize();
}

} // namespace tulvo::presentationview

#include "panelsettings/DisplayModeCards.h"

#include "localization/Localizer.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tulvo {

using namespace settingskit;

DisplayKind displayKind(PanelDisplayMode mode)
{
    return isBar(mode) ? DisplayKind::bar : DisplayKind::window;
}

PanelDisplayMode modeChoosingKind(PanelDisplayMode current, DisplayKind kind)
{
    if (kind == DisplayKind::window) return PanelDisplayMode::window;
    return isBar(current) ? current : PanelDisplayMode::bottomBar;
}

PanelDisplayMode modeChoosingEdge(BarEdge edge)
{
    return edge == BarEdge::top ? PanelDisplayMode::topBar : PanelDisplayMode::bottomBar;
}

namespace mini_panel {

double naturalHeight(int rows)
{
    const int plain = std::max(0, rows);
    const double list = (plain + 1) * kListRowHeight + plain * kListRowSpacing;
    return kPadding + kTitleDot + kStackSpacing + list + kPadding;
}

QRectF frame(const QRectF& offered, int rows, std::optional<double> width, std::optional<double> height)
{
    const double w = width.value_or(offered.width());
    const double h = height.value_or(naturalHeight(rows));
    return {offered.center().x() - w / 2, offered.center().y() - h / 2, w, h};
}

BodyLayout bodyLayout(const QRectF& frame, bool showsPreviewPane)
{
    const QRectF body = frame.adjusted(kPadding, kPadding + kTitleDot + kStackSpacing, -kPadding, -kPadding);
    if (!showsPreviewPane) return {body, std::nullopt};
    const double half = (body.width() - kColumnSpacing) / 2;
    return {QRectF(body.left(), body.top(), half, body.height()),
            QRectF(body.left() + half + kColumnSpacing, body.top(), half, body.height())};
}

} // namespace mini_panel

void paintMiniPanelWindow(QPainter& painter, const QRectF& frame, bool showsPreviewPane, int rows,
                          const QWidget& colors)
{
    using namespace mini_panel;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = primary(colors);
    // The shadow: the one colour not taken from the palette.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.25 * 255 / 2)));
    painter.drawRoundedRect(frame.translated(0, 1).adjusted(-0.5, 0, 0.5, 0.5), 4, 4);
    painter.setBrush(colors.palette().color(QPalette::Window));
    painter.drawRoundedRect(frame, 4, 4);

    // Title bar: three dots.
    painter.setBrush(withOpacity(ink, 0.28));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(frame.left() + kPadding + i * (kTitleDot + 2.5), frame.top() + kPadding,
                                   kTitleDot, kTitleDot));

    const BodyLayout body = bodyLayout(frame, showsPreviewPane);
    double y = body.list.top();
    painter.setBrush(withOpacity(accent(colors), 0.85));
    for (int i = 0; i <= std::max(0, rows) && y + kListRowHeight <= body.list.bottom() + 0.01; ++i) {
        if (i == 1) painter.setBrush(withOpacity(ink, 0.30));
        painter.drawRoundedRect(QRectF(body.list.left(), y, body.list.width(), kListRowHeight),
                                kListRowHeight / 2, kListRowHeight / 2);
        y += kListRowHeight + kListRowSpacing;
    }
    if (body.preview) {
        painter.setBrush(withOpacity(ink, 0.16));
        painter.drawRoundedRect(*body.preview, 2.5, 2.5);
        const double side = std::min({9.0, body.preview->width() - 2, body.preview->height() - 2});
        if (side > 2)
            Symbols::paint(painter,
                           QRectF(body.preview->center().x() - side / 2,
                                  body.preview->center().y() - side / 2, side, side),
                           QStringLiteral("photo"), withOpacity(ink, 0.40));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(ink, 0.18), 0.5));
    painter.drawRoundedRect(frame, 4, 4);
    painter.restore();
}

void paintMiniMonitor(QPainter& painter, const QRectF& screen, const QWidget& colors,
                      const std::function<void(QPainter&, const QRectF&)>& content)
{
    constexpr double kRadius = 5;
    constexpr double kMenuBar = 6;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = primary(colors);
    QPainterPath shape;
    shape.addRoundedRect(screen, kRadius, kRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, withOpacity(ink, 0.055));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(ink, 0.12));
    painter.drawRect(QRectF(screen.left(), screen.top(), screen.width(), kMenuBar));
    const double middle = screen.top() + kMenuBar / 2;
    painter.setBrush(withOpacity(ink, 0.35));
    painter.drawEllipse(QRectF(screen.left() + 4, middle - 1.25, 2.5, 2.5));
    painter.setBrush(withOpacity(ink, 0.25));
    painter.drawRoundedRect(QRectF(screen.left() + 4 + 2.5 + 2, middle - 1, 8, 2), 1, 1);
    if (content) content(painter, screen);
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(ink, 0.28), 1.2));
    painter.drawRoundedRect(screen, kRadius, kRadius);
    painter.restore();
}

void paintMiniBar(QPainter& painter, const QRectF& screen, const QWidget& colors)
{
    constexpr double kStrip = 26;
    constexpr double kCard = 16;
    constexpr double kCardSpacing = 3.5;
    constexpr int kCards = 7;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = primary(colors);
    const QRectF strip(screen.left(), screen.bottom() - kStrip, screen.width(), kStrip);
    painter.fillRect(strip, colors.palette().color(QPalette::Window));
    const double rowWidth = kCards * kCard + (kCards - 1) * kCardSpacing;
    double x = strip.center().x() - rowWidth / 2;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kCards; ++i) {
        painter.setBrush(i == 0 ? withOpacity(accent(colors), 0.85) : withOpacity(ink, 0.28));
        painter.drawRoundedRect(QRectF(x, strip.center().y() - kCard / 2, kCard, kCard), 2, 2);
        x += kCard + kCardSpacing;
    }
    painter.fillRect(QRectF(strip.left(), strip.top(), strip.width(), 0.5), withOpacity(ink, 0.18));
    painter.restore();
}

// --- Card

SettingsLegendCard::SettingsLegendCard(const QString& label, Preview preview, QWidget* parent)
    : SettingsHoverButton(parent, kCornerRadius), m_preview(std::move(preview))
{
    setLabel(label);
    setCheckable(true);
    setAutoExclusive(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsLegendCard::setLabel(const QString& label)
{
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
}

QSize SettingsLegendCard::sizeHint() const
{
    const int labelLine = QFontMetrics(font()).height() + 2;
    return {180, int(kPadding + kPreviewHeight + 8 + labelLine + kPadding)};
}

QSize SettingsLegendCard::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void SettingsLegendCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(selected ? withOpacity(accent(*this), 0.12) : card(*this));
    painter.setPen(selected ? QPen(withOpacity(accent(*this), 0.75), 1.5)
                            : QPen(withOpacity(primary(*this), 0.14), 1));
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);

    const QRectF preview(box.left() + kPadding, box.top() + kPadding, box.width() - 2 * kPadding,
                         kPreviewHeight);
    if (m_preview) m_preview(painter, preview, *this);

    const int lineHeight = QFontMetrics(font()).height() + 2;
    const QRectF labelLine(preview.left(), preview.bottom() + 8, preview.width(), lineHeight);
    painter.setFont(font());
    painter.setPen(primary(*this));
    const double markSide = 14;
    const double textWidth = labelLine.width() - (selected ? markSide + 6 : 0);
    painter.drawText(QRectF(labelLine.left(), labelLine.top(), textWidth, labelLine.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(textWidth)));
    if (selected) {
        // The filled check circle: the accent disc with the mark in the colour drawn on the accent.
        const QRectF disc(labelLine.right() - markSide, labelLine.center().y() - markSide / 2, markSide,
                          markSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent(*this));
        painter.drawEllipse(disc);
        Symbols::paint(painter, disc.adjusted(3, 3, -3, -3), QStringLiteral("checkmark"),
                       palette().color(QPalette::HighlightedText));
    }
    paintTint(painter);
    if (hasFocus())
        paintFocusRing(painter, box.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1, accent(*this));
}

// --- Picker

namespace {
// The window miniature on its card.
constexpr double kWindowWidth = 88;
constexpr double kWindowHeight = 68;
constexpr int kWindowRows = 5;
} // namespace

PanelDisplayModeLegendPicker::PanelDisplayModeLegendPicker(const Localizer& texts, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_window = new SettingsLegendCard(
        texts.string(QStringLiteral("panel.displayMode.window")),
        [](QPainter& painter, const QRectF& area, const QWidget& colors) {
            paintMiniMonitor(painter, area, colors, [&colors](QPainter& inner, const QRectF& screen) {
                // A little below the middle, clear of the menu bar.
                const QRectF frame =
                    mini_panel::frame(screen.translated(0, 3), kWindowRows, kWindowWidth, kWindowHeight);
                paintMiniPanelWindow(inner, frame, true, kWindowRows, colors);
            });
        },
        this);
    m_bar = new SettingsLegendCard(
        texts.string(QStringLiteral("panel.displayMode.bar")),
        [](QPainter& painter, const QRectF& area, const QWidget& colors) {
            paintMiniMonitor(painter, area, colors, [&colors](QPainter& inner, const QRectF& screen) {
                paintMiniBar(inner, screen, colors);
            });
        },
        this);
    m_window->setObjectName(QStringLiteral("displayModeWindowCard"));
    m_bar->setObjectName(QStringLiteral("displayModeBarCard"));
    for (auto [card, kind] : {std::pair{m_window, DisplayKind::window}, std::pair{m_bar, DisplayKind::bar}}) {
        layout->addWidget(card, 1);
        connect(card, &QAbstractButton::clicked, this, [this, kind = kind] {
            // The owner sets the selection from what it stored; until then the mark stays put.
            setSelection(m_selection);
            Q_EMIT picked(kind);
        });
    }
    setSelection(DisplayKind::window);
}

void PanelDisplayModeLegendPicker::setSelection(DisplayKind kind)
{
    m_selection = kind;
    m_window->setChecked(kind == DisplayKind::window);
    m_bar->setChecked(kind == DisplayKind::bar);
}

SettingsLegendCard* PanelDisplayModeLegendPicker::card(DisplayKind kind) const
{
    return kind == DisplayKind::window ? m_window : m_bar;
}

} // namespace tulvo

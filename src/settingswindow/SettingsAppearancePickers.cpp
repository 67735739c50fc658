#include "settingswindow/SettingsAppearancePickers.h"

#include "localization/Localizer.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tulvo {

using namespace settingskit;

namespace {

constexpr int kPickerSpacing = 10;

class LegendCard : public SettingsHoverButton {
public:
    LegendCard(AppearanceMode mode, const QString& label, QWidget* parent)
        : SettingsHoverButton(parent, 8), m_mode(mode)
    {
        setText(label);
        setToolTip(label);
        setAccessibleName(label);
        setCheckable(true);
        setAutoExclusive(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {120, 8 + 34 + 8 + 16 + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setBrush(selected ? withOpacity(accent(*this), 0.12) : card(*this));
        painter.setPen(selected ? QPen(withOpacity(accent(*this), 0.75), 1.5)
                                : QPen(withOpacity(primary(*this), 0.14), 1));
        painter.drawRoundedRect(box, 8, 8);
        // The drawing: light, dark, or half of each.
        const QRectF preview(box.left() + 8, box.top() + 8, box.width() - 16, 34);
        QPainterPath clip;
        clip.addRoundedRect(preview, 3, 3);
        painter.save();
        painter.setClipPath(clip);
        auto pane = [&](const QRectF& area, const QColor& background, const QColor& line) {
            painter.fillRect(area, background);
            painter.setPen(Qt::NoPen);
            painter.setBrush(line);
            painter.drawRoundedRect(QRectF(area.left() + 6, area.top() + 6, 22, 3), 1.5, 1.5);
            QColor second = line;
            second.setAlphaF(line.alphaF() * 0.7);
            painter.setBrush(second);
            painter.drawRoundedRect(QRectF(area.left() + 6, area.top() + 12, 14, 3), 1.5, 1.5);
        };
        const QColor darkBackground = QColor::fromRgbF(0.10f, 0.11f, 0.13f);
        const QColor lightLine(0, 0, 0, int(0.28 * 255));
        const QColor darkLine(255, 255, 255, int(0.48 * 255));
        switch (m_mode) {
        case AppearanceMode::light: pane(preview, Qt::white, lightLine); break;
        case AppearanceMode::dark: pane(preview, darkBackground, darkLine); break;
        case AppearanceMode::system:
            pane(QRectF(preview.left(), preview.top(), preview.width() / 2, preview.height()), Qt::white,
                 lightLine);
            pane(QRectF(preview.center().x(), preview.top(), preview.width() / 2, preview.height()),
                 darkBackground, darkLine);
            break;
        }
        painter.restore();
        painter.setFont(captionFont());
        painter.setPen(primary(*this));
        const QRectF labelLine(preview.left(), preview.bottom() + 8, preview.width(), 16);
        painter.drawText(labelLine, Qt::AlignLeft | Qt::AlignVCenter, text());
        if (selected)
            Symbols::paint(painter, QRectF(labelLine.right() - 12, labelLine.top() + 2, 12, 12),
                           QStringLiteral("checkmark"), accent(*this));
        paintTint(painter);
    }

private:
    AppearanceMode m_mode;
};

class Swatch : public SettingsHoverButton {
public:
    Swatch(AccentColor color, const QString& label, QWidget* parent)
        : SettingsHoverButton(parent, 8), m_color(color)
    {
        setToolTip(label);
        setAccessibleName(label);
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {80, 28 + 4}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QColor swatch = colorFromHex(hex(m_color));
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setBrush(selected ? withOpacity(swatch, 0.10) : card(*this));
        painter.setPen(selected ? QPen(withOpacity(swatch, 0.8), 1.5)
                                : QPen(withOpacity(primary(*this), 0.14), 1));
        painter.drawRoundedRect(box, 8, 8);
        const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(swatch, 0.22));
        painter.drawRoundedRect(inner, 6, 6);
        const QRectF dot(inner.left() + 8, inner.center().y() - 9, 18, 18);
        painter.setBrush(swatch);
        painter.drawEllipse(dot);
        if (selected)
            Symbols::paint(painter, dot.adjusted(4, 4, -4, -4), QStringLiteral("checkmark"),
                           swatchInk(m_color));
        paintTint(painter);
    }

private:
    AccentColor m_color;
};

} // namespace

QColor swatchInk(AccentColor color)
{
    return colorFromHex(inkHex(color));
}

AppearanceLegendPicker::AppearanceLegendPicker(const Localizer& texts, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPickerSpacing);
    for (AppearanceMode mode : kAllAppearanceModes) {
        auto* card = new LegendCard(mode, label(mode, texts), this);
        connect(card, &QAbstractButton::clicked, this, [this, mode] {
            setSelection(mode);
            Q_EMIT picked(mode);
        });
        layout->addWidget(card);
        m_buttons.push_back(card);
    }
    setSelection(AppearanceMode::system);
}

void AppearanceLegendPicker::setSelection(AppearanceMode mode)
{
    m_selection = mode;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(kAllAppearanceModes[i] == mode);
}

QAbstractButton* AppearanceLegendPicker::button(AppearanceMode mode) const
{
    return m_buttons[std::size_t(mode)];
}

AccentColorPicker::AccentColorPicker(const Localizer& texts, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPickerSpacing);
    for (AccentColor color : kAllAccentColors) {
        auto* swatch = new Swatch(color, label(color, texts), this);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            setSelection(color);
            Q_EMIT picked(color);
        });
        layout->addWidget(swatch);
        m_buttons.push_back(swatch);
    }
    setSelection(AccentColor::graphite);
}

void AccentColorPicker::setSelection(AccentColor color)
{
    m_selection = color;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(kAllAccentColors[i] == color);
}

QAbstractButton* AccentColorPicker::button(AccentColor color) const
{
    return m_buttons[std::size_t(color)];
}

} // namespace tulvo

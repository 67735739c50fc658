#include "pinchrome/PinnedChromeValuePanels.h"

#include "localization/Localizer.h"
#include "pinchrome/PinnedImageChromeIconButton.h"
#include "pinsession/PinnedImageSessionController.h"
#include "ui/MediaPlayback.h"
#include "ui/PanelFont.h"
#include "ui/PlaybackTransportBar.h"
#include "ui/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace A = PinnedImageChromeButtonAppearance;

namespace {

QFont smallFont()
{
    return panelFont(PinnedChromeSliderPanel::smallTextPoints, QFont::DemiBold);
}

// A thin white track with a white knob, readable on the dark capsule in both appearances.
const QString kSliderStyle = QStringLiteral(
    "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: rgba(255,255,255,70); }"
    "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: rgba(255,255,255,220); }"
    "QSlider::handle:horizontal { width: 12px; height: 12px; margin: -4px 0; border-radius: 6px;"
    " background: white; }");

QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(smallFont());
    label->setFixedSize(static_cast<int>(PinnedChromeSliderPanel::valueTextWidth),
                        static_cast<int>(A::toolbarRowHeight));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QLabel* iconLabel(const QString& symbol, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const double side = PinnedChromeSliderPanel::smallTextPoints + 2;
    const QImage glyph = Symbols::image(symbol, side, parent->devicePixelRatioF(), Qt::white);
    if (!glyph.isNull()) label->setPixmap(QPixmap::fromImage(glyph));
    label->setFixedHeight(static_cast<int>(A::toolbarRowHeight));
    label->setFixedWidth(static_cast<int>(std::ceil(side)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

PinnedChromeSlider::PinnedChromeSlider(double minimum, double maximum, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_minimum(minimum), m_maximum(maximum)
{
    setRange(0, resolution);
    setFixedSize(static_cast<int>(PinnedChromeSliderPanel::sliderWidth),
                 static_cast<int>(A::toolbarRowHeight));
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(kSliderStyle);
    setCursor(Qt::ArrowCursor);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!m_showing && onMoved) onMoved(value());
    });
}

double PinnedChromeSlider::value() const
{
    return m_minimum + (m_maximum - m_minimum) * QSlider::value() / resolution;
}

void PinnedChromeSlider::showValue(double value)
{
    const double span = m_maximum - m_minimum;
    const double fraction = span > 0 ? std::clamp((value - m_minimum) / span, 0.0, 1.0) : 0.0;
    m_showing = true;
    setValue(static_cast<int>(std::lround(fraction * resolution)));
    m_showing = false;
}

PinnedChromeSliderPanel::PinnedChromeSliderPanel(const QString& symbol, double minimum, double maximum,
                                                 QWidget* parent)
    : PinnedChromeCapsule(parent), m_symbol(symbol), m_slider(new PinnedChromeSlider(minimum, maximum, this)),
      m_value(valueLabel(this))
{
    row().addWidget(iconLabel(symbol, this), 0, Qt::AlignVCenter);
    row().addWidget(m_slider, 0, Qt::AlignVCenter);
    row().addWidget(m_value, 0, Qt::AlignVCenter);
}

QString PinnedChromeSliderPanel::valueText() const
{
    return m_value->text();
}

void PinnedChromeSliderPanel::setValueText(const QString& text)
{
    m_value->setText(text);
}

PinnedImageOpacityControlView::PinnedImageOpacityControlView(PinnedImageSessionController& sessionController,
                                                             const Localizer& texts, QWidget* parent)
    : PinnedChromeSliderPanel(QStringLiteral("circle.lefthalf.filled"), 0, 1, parent),
      m_sessionController(sessionController)
{
    setToolTip(texts.text(QStringLiteral("preview.opacity")));
    slider().onMoved = [this](double value) { m_sessionController.setOpacity(value); };
    connect(&m_sessionController, &PinnedImageSessionController::opacityChanged, this, [this] { refresh(); });
    refresh();
}

QString PinnedImageOpacityControlView::text(double opacity)
{
    return QString::number(std::lround(opacity * 100)) + QLatin1Char('%');
}

void PinnedImageOpacityControlView::refresh()
{
    slider().showValue(m_sessionController.opacity());
    setValueText(text(m_sessionController.opacity()));
}

PinnedTextFontSizeControlView::PinnedTextFontSizeControlView(PinnedImageSessionController& sessionController,
                                                             const Localizer& texts, QWidget* parent)
    : PinnedChromeSliderPanel(QStringLiteral("textformat.size"),
                              PinnedImageSessionController::minimumTextFontSize,
                              PinnedImageSessionController::maximumTextFontSize, parent),
      m_sessionController(sessionController)
{
    setToolTip(texts.text(QStringLiteral("preview.fontSize")));
    slider().onMoved = [this](double value) { m_sessionController.setTextFontSize(value); };
    connect(&m_sessionController, &PinnedImageSessionController::textFontSizeChanged, this,
            [this] { refresh(); });
    refresh();
}

QString PinnedTextFontSizeControlView::text(double fontSize)
{
    return QString::number(std::lround(fontSize)) + QStringLiteral("px");
}

void PinnedTextFontSizeControlView::refresh()
{
    slider().showValue(m_sessionController.textFontSize());
    setValueText(text(m_sessionController.textFontSize()));
}

PinnedTextCenterControlView::PinnedTextCenterControlView(PinnedImageSessionController& sessionController,
                                                         const Localizer& texts, QWidget* parent)
    : QWidget(parent), m_sessionController(sessionController),
      m_opacity(new PinnedImageOpacityControlView(sessionController, texts, this)),
      m_fontSize(new PinnedTextFontSizeControlView(sessionController, texts, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_opacity);
    layout->addWidget(m_fontSize);
    connect(&m_sessionController, &PinnedImageSessionController::showsFontSizeSliderChanged, this,
            [this] { refresh(); });
    refresh();
}

PinnedChromeSliderPanel& PinnedTextCenterControlView::current() const
{
    if (m_sessionController.showsFontSizeSlider()) return *m_fontSize;
    return *m_opacity;
}

void PinnedTextCenterControlView::refresh()
{
    const bool fontSize = m_sessionController.showsFontSizeSlider();
    m_fontSize->setVisible(fontSize);
    m_opacity->setVisible(!fontSize);
}

PinnedVideoControlsView::PinnedVideoControlsView(MediaPlayback& playback, const Localizer& texts,
                                                 QWidget* parent)
    : PinnedChromeCapsule(parent), m_playback(playback), m_texts(texts),
      m_play(new PinnedImageChromeIconButton({}, {}, false, {}, this)),
      m_slider(new PinnedChromeSlider(0, 1, this)), m_time(valueLabel(this))
{
    row().addWidget(m_play, 0, Qt::AlignCenter);
    row().addWidget(m_slider, 0, Qt::AlignVCenter);
    row().addWidget(m_time, 0, Qt::AlignVCenter);
    m_slider->onMoved = [this](double fraction) { m_playback.scrub(fraction); };
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_playback.beginScrub(); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_playback.endScrub(); });
    connect(&m_playback, &MediaPlayback::isPlayingChanged, this, [this] { refresh(); });
    connect(&m_playback, &MediaPlayback::progressChanged, this, [this] { refresh(); });
    connect(&m_playback, &MediaPlayback::durationChanged, this, [this] { refresh(); });
    refresh();
}

QString PinnedVideoControlsView::timeText() const
{
    return m_time->text();
}

void PinnedVideoControlsView::refresh()
{
    const bool playing = m_playback.isPlaying();
    m_play->update(
        PlaybackTransport::playSymbol(playing),
        m_texts.text(playing ? QStringLiteral("sticker.pauseVideo") : QStringLiteral("sticker.playVideo")),
        false, [this] { m_playback.togglePlayPause(); });
    m_slider->showValue(m_playback.progress());
    m_time->setText(durationString(m_playback.progress() * m_playback.duration()));
}

} // namespace tulvo

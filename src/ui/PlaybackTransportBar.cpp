#include "ui/PlaybackTransportBar.h"

#include "localization/Localizer.h"
#include "ui/MediaPlayback.h"
#include "ui/SymbolRegistry.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tulvo {

QString durationString(double seconds)
{
    // Beyond this many seconds (about 31,700 years) a longer text would say nothing more.
    constexpr double kLongest = 1e12;
    const double rounded = std::round(std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongest) : 0.0);
    const auto total = static_cast<std::int64_t>(rounded);
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString PlaybackTransport::playSymbol(bool isPlaying)
{
    return isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString PlaybackTransport::muteSymbol(bool isMuted)
{
    return isMuted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QString PlaybackTransport::muteHelpKey(bool isMuted)
{
    return isMuted ? QStringLiteral("playback.unmute") : QStringLiteral("playback.mute");
}

QString PlaybackTransport::timeText(double progress, double duration)
{
    return durationString(progress * duration) + QStringLiteral(" / ") + durationString(duration);
}

// A plain button: its symbol alone, no bezel; the whole frame takes clicks.
class PlaybackTransportBar::SymbolButton final : public QAbstractButton {
public:
    SymbolButton(const PlaybackTransportBar& bar, QWidget* parent) : QAbstractButton(parent), m_bar(bar)
    {
        setFixedSize(kButtonSize, kButtonSize);
        // The panel keeps the keyboard in its search field.
        setFocusPolicy(Qt::NoFocus);
    }

    QString symbol;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A square of the symbol's size, the way a glyph of that size sits in its frame.
        const double side = kSymbolPointSize + 1;
        const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
        const QColor color = isDown() ? m_bar.m_theme.fgSecondary() : m_bar.m_theme.fgPrimary();
        Symbols::paint(painter, box, symbol, color);
    }

private:
    const PlaybackTransportBar& m_bar;
};

// The scrubber: a small slider over 0...1 whose drag the controller hears as begin, positions, end.
class PlaybackTransportBar::Scrubber final : public QSlider {
public:
    static constexpr int kSteps = 1000;
    static constexpr int kHeight = 16;
    static constexpr double kKnob = 10;
    static constexpr double kTrack = 3;

    Scrubber(int width, QWidget* parent) : QSlider(Qt::Horizontal, parent)
    {
        setRange(0, kSteps);
        setFixedSize(width, kHeight);
        setFocusPolicy(Qt::NoFocus);
    }

    std::function<void()> onBegin;
    std::function<void(double)> onScrub;
    std::function<void()> onEnd;
    PanelTheme theme;

    // Shows the controller's position, except while the user holds the knob.
    void showProgress(double progress)
    {
        if (m_dragging) return;
        const QSignalBlocker blocker(this);
        setValue(static_cast<int>(std::lround(std::clamp(progress, 0.0, 1.0) * kSteps)));
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return event->ignore();
        m_dragging = true;
        setSliderDown(true);
        onBegin();
        scrubTo(event->position().x());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging) return event->ignore();
        scrubTo(event->position().x());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_dragging || event->button() != Qt::LeftButton) return event->ignore();
        m_dragging = false;
        setSliderDown(false);
        onEnd();
        event->accept();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double fraction = static_cast<double>(value()) / kSteps;
        const double left = kKnob / 2;
        const double span = std::max(0.0, width() - kKnob);
        const double cy = height() / 2.0;
        const QRectF track(left, cy - kTrack / 2, span, kTrack);
        painter.setPen(Qt::NoPen);
        QColor rest = theme.fgTertiary();
        rest.setAlphaF(theme.isDark() ? 0.7 : 0.5);
        painter.setBrush(rest);
        painter.drawRoundedRect(track, kTrack / 2, kTrack / 2);
        const double knobX = left + fraction * span;
        painter.setBrush(theme.accent());
        painter.drawRoundedRect(QRectF(left, track.top(), knobX - left, kTrack), kTrack / 2, kTrack / 2);

        const QRectF knob(knobX - kKnob / 2, cy - kKnob / 2, kKnob, kKnob);
        QColor shadow(0, 0, 0, theme.isDark() ? 110 : 55);
        painter.setBrush(shadow);
        painter.drawEllipse(knob.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
        painter.setBrush(isSliderDown() ? QColor(0xE4E4E6) : QColor(0xFFFFFF));
        painter.drawEllipse(knob);
    }

private:
    void scrubTo(double x)
    {
        const double span = width() - kKnob;
        const double fraction = span > 0 ? std::clamp((x - kKnob / 2) / span, 0.0, 1.0) : 0.0;
        setValue(static_cast<int>(std::lround(fraction * kSteps)));
        onScrub(fraction);
    }

    bool m_dragging = false;
};

PlaybackTransportBar::PlaybackTransportBar(MediaPlayback& playback, int sliderWidth, bool showsMuteToggle,
                                           std::function<void(bool)> onMuteToggled, const Localizer& texts,
                                           QWidget* parent)
    : QWidget(parent), m_playback(playback), m_texts(texts), m_onMuteToggled(std::move(onMuteToggled))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    row->setSpacing(kSpacing);
    row->setSizeConstraint(QLayout::SetFixedSize);

    m_playButton = new SymbolButton(*this, this);
    m_playButton->setObjectName(QStringLiteral("playPause"));
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { m_playback.togglePlayPause(); });
    row->addWidget(m_playButton, 0, Qt::AlignVCenter);

    m_scrubber = new Scrubber(sliderWidth, this);
    m_scrubber->setObjectName(QStringLiteral("scrubber"));
    m_scrubber->onBegin = [this] { m_playback.beginScrub(); };
    m_scrubber->onScrub = [this](double fraction) { m_playback.scrub(fraction); };
    m_scrubber->onEnd = [this] { m_playback.endScrub(); };
    row->addWidget(m_scrubber, 0, Qt::AlignVCenter);

    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));
    QFont timeFont = m_time->font();
    timeFont.setPixelSize(kTimePointSize);
    timeFont.setWeight(QFont::Medium);
    // The bundled sans faces draw their digits at one width, so the text does not jitter as it counts.
    m_time->setFont(timeFont);
    m_time->setWordWrap(false);
    m_time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_time, 0, Qt::AlignVCenter);

    if (showsMuteToggle) {
        m_muteButton = new SymbolButton(*this, this);
        m_muteButton->setObjectName(QStringLiteral("mute"));
        connect(m_muteButton, &QAbstractButton::clicked, this, [this] {
            m_playback.toggleMute();
            if (m_onMuteToggled) m_onMuteToggled(m_playback.isMuted());
        });
        row->addWidget(m_muteButton, 0, Qt::AlignVCenter);
    }

    connect(&m_playback, &MediaPlayback::isPlayingChanged, this, &PlaybackTransportBar::refresh);
    connect(&m_playback, &MediaPlayback::progressChanged, this, &PlaybackTransportBar::refresh);
    connect(&m_playback, &MediaPlayback::durationChanged, this, &PlaybackTransportBar::refresh);
    connect(&m_playback, &MediaPlayback::isMutedChanged, this, &PlaybackTransportBar::refresh);
    applyTheme();
    refresh();
}

PlaybackTransportBar::~PlaybackTransportBar() = default;

void PlaybackTransportBar::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    applyTheme();
}

QAbstractButton* PlaybackTransportBar::playPauseButton() const
{
    return m_playButton;
}

QSlider* PlaybackTransportBar::scrubber() const
{
    return m_scrubber;
}

QLabel* PlaybackTransportBar::timeLabel() const
{
    return m_time;
}

QAbstractButton* PlaybackTransportBar::muteButton() const
{
    return m_muteButton;
}

QString PlaybackTransportBar::shownPlaySymbol() const
{
    return m_playButton->symbol;
}

QString PlaybackTransportBar::shownMuteSymbol() const
{
    return m_muteButton ? m_muteButton->symbol : QString();
}

void PlaybackTransportBar::refresh()
{
    const QString play = PlaybackTransport::playSymbol(m_playback.isPlaying());
    if (m_playButton->symbol != play) {
        m_playButton->symbol = play;
        m_playButton->update();
    }
    m_scrubber->showProgress(m_playback.progress());
    const QString time = PlaybackTransport::timeText(m_playback.progress(), m_playback.duration());
    if (m_time->text() != time) m_time->setText(time);
    if (m_muteButton) {
        const bool muted = m_playback.isMuted();
        const QString symbol = PlaybackTransport::muteSymbol(muted);
        if (m_muteButton->symbol != symbol) {
            m_muteButton->symbol = symbol;
            m_muteButton->update();
        }
        m_muteButton->setToolTip(m_texts.text(PlaybackTransport::muteHelpKey(muted)));
    }
}

void PlaybackTransportBar::applyTheme()
{
    QPalette palette = m_time->palette();
    palette.setColor(QPalette::WindowText, m_theme.fgSecondary());
    m_time->setPalette(palette);
    m_scrubber->theme = m_theme;
    m_scrubber->update();
    m_playButton->update();
    if (m_muteButton) m_muteButton->update();
    update();
}

void PlaybackTransportBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel's regular material: its secondary surface, slightly see-through, in a capsule.
    constexpr double kMaterialOpacity = 0.92;
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QColor fill = m_theme.backgroundSecondary();
    fill.setAlphaF(kMaterialOpacity);
    painter.setBrush(fill);
    painter.setPen(QPen(m_theme.stroke(), 1));
    painter.drawRoundedRect(capsule, radius, radius);
}

} // namespace tulvo

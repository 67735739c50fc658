#include "recordingchrome/AudioRecordingHUDView.h"

#include "localization/Localizer.h"
#include "recordingchrome/AudioHUDModel.h"
#include "recordingchrome/AudioLevelMeter.h"
#include "recordingchrome/AudioRecordingHUD.h"
#include "recordingchrome/RecordingBarParts.h"
#include "ui/PanelFont.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace tulvo {

namespace {

// A bar button that Tab reaches: it draws a focus ring while it has the keyboard and runs on Space
// (the button's own key) or Return.
class KeyBarButton final : public widgets::BarButton {
public:
    KeyBarButton(widgets::AnnotationTooltip* tooltip, QString symbol, QString caption,
                 std::function<void()> action, QWidget* parent)
        : BarButton(tooltip, std::move(symbol), std::move(caption), std::move(action), parent)
    {
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            click();
            return;
        }
        BarButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        BarButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
    }
};

} // namespace

AudioRecordingHUDView::AudioRecordingHUDView(AudioHUDModel& model, const Localizer& texts,
                                             widgets::AnnotationTooltip* tooltip, bool dark, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_theme(dark)
{
    setObjectName(QStringLiteral("audioRecordingHUDView"));
    setPalette(widgets::barPalette(m_theme));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideInset, 0, sideInset, 0);
    row->setSpacing(spacing);

    m_dot = new RecordingBarDot(AudioRecordingHUDView::dotSize, this);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);

    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("audioRecordingClock"));
    m_clock->setFont(panelFont(clockPoints, QFont::DemiBold));
    m_clock->setTextFormat(Qt::PlainText);
    m_clock->setWordWrap(false);
    m_clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_clock->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette clockPalette = m_clock->palette();
    clockPalette.setColor(QPalette::WindowText, m_theme.fgPrimary());
    m_clock->setPalette(clockPalette);
    row->addWidget(m_clock, 0, Qt::AlignVCenter);

    m_meter =
        new AudioLevelMeter(m_theme, tooltip, m_texts.text(QStringLiteral("record.bar.audioLevel")), this);
    row->addWidget(m_meter, 0, Qt::AlignVCenter);

    row->addWidget(new RecordingBarDivider(m_theme.line(), AudioRecordingHUDView::dividerHeight, this), 0,
                   Qt::AlignVCenter);

    const auto makeButton = [&](const char* symbol, const QString& caption, std::function<void()> action) {
        auto* button =
            new KeyBarButton(tooltip, QString::fromLatin1(symbol), caption, std::move(action), this);
        button->setSide(buttonSide);
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_pause = makeButton("pause.fill", m_texts.text(QStringLiteral("audio.hud.pause")),
                         [this] { m_model.pause(); });
    m_discard =
        makeButton("xmark", m_texts.text(QStringLiteral("audio.hud.discard")), [this] { m_model.discard(); });
    m_stop =
        makeButton("stop.fill", m_texts.text(QStringLiteral("audio.hud.stop")), [this] { m_model.stop(); });
    m_stop->setTint(recordingColor(dark));
    setTabOrder(m_pause, m_discard);
    setTabOrder(m_discard, m_stop);

    connect(&m_model, &AudioHUDModel::changed, this, [this] { refresh(); });
    refresh();
}

AudioRecordingHUDView::~AudioRecordingHUDView() = default;

void AudioRecordingHUDView::refresh()
{
    const bool paused = m_model.isPaused();
    static_cast<RecordingBarDot*>(m_dot)->setColor(paused ? pausedColor(m_theme.isDark())
                                                          : recordingColor(m_theme.isDark()));

    const QString clock = AudioRecordingHUD::timeText(m_model.elapsed());
    if (clock != m_clock->text()) {
        m_clock->setText(clock);
        const QFontMetricsF metrics(m_clock->font());
        m_clock->setFixedSize(
            static_cast<int>(std::ceil(metrics.horizontalAdvance(widestDigits(clock, metrics)))),
            static_cast<int>(std::ceil(metrics.height())));
    }
    m_meter->setLevel(m_model.audioLevel());

    m_pause->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    m_pause->setCaption(paused ? m_texts.text(QStringLiteral("audio.hud.resume"))
                               : m_texts.text(QStringLiteral("audio.hud.pause")));
}

widgets::BarButton* AudioRecordingHUDView::button(Control control) const
{
    switch (control) {
    case Control::pauseOrResume: return m_pause;
    case Control::discard: return m_discard;
    case Control::stop: break;
    }
    return m_stop;
}

QString AudioRecordingHUDView::clockText() const
{
    return m_clock->text();
}

QColor AudioRecordingHUDView::dotColor() const
{
    return static_cast<RecordingBarDot*>(m_dot)->color();
}

} // namespace tulvo

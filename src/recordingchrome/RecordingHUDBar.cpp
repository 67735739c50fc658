#include "recordingchrome/RecordingHUDBar.h"

#include "localization/Localizer.h"
#include "recordingchrome/AudioLevelMeter.h"
#include "recordingchrome/RecordingBarParts.h"
#include "recordingsession/RecordingHUDModel.h"
#include "recordingtargets/RecordingDestination.h"
#include "ui/PanelFont.h"
#include "widgets/HoverSensor.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tulvo {

namespace {

// The format's name on a faint rounded plate.
class FormatBadge final : public QLabel {
public:
    FormatBadge(const QString& text, const PanelTheme& theme, QWidget* parent)
        : QLabel(text, parent), m_fill(withOpacity(theme.fgPrimary(), RecordingHUDBar::kBadgeFillOpacity))
    {
        setObjectName(QStringLiteral("recordingFormatBadge"));
        setFont(panelFont(RecordingHUDBar::kBadgePoints, QFont::Bold));
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(RecordingHUDBar::kBadgePaddingX, RecordingHUDBar::kBadgePaddingY,
                           RecordingHUDBar::kBadgePaddingX, RecordingHUDBar::kBadgePaddingY);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, theme.fgSecondary());
        setPalette(colors);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath plate;
            plate.addRoundedRect(QRectF(rect()), RecordingHUDBar::kBadgeCornerRadius,
                                 RecordingHUDBar::kBadgeCornerRadius);
            painter.fillPath(plate, m_fill);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

template <typename... Arguments>
void call(const std::function<void(Arguments...)>& action, Arguments... arguments)
{
    if (action) action(arguments...);
}

} // namespace

RecordingHUDBar::RecordingHUDBar(std::shared_ptr<RecordingHUDModel> model, RecordingHUDActions actions,
                                 const Localizer& texts, widgets::AnnotationTooltip* tooltip, bool dark,
                                 QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_actions(std::move(actions)), m_texts(texts), m_theme(dark)
{
    setObjectName(QStringLiteral("recordingHUDBar"));
    setPalette(widgets::barPalette(m_theme));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);

    m_dot = new RecordingBarDot(RecordingHUDBar::kDotSize, this);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);

    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("recordingTime"));
    m_time->setFont(panelFont(kTimePoints, QFont::DemiBold));
    m_time->setTextFormat(Qt::PlainText);
    m_time->setWordWrap(false);
    m_time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_time->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette timeColors = m_time->palette();
    timeColors.setColor(QPalette::WindowText, m_theme.fgPrimary());
    m_time->setPalette(timeColors);
    row->addWidget(m_time, 0, Qt::AlignVCenter);

    m_badge = new FormatBadge(m_model->badgeText(), m_theme, this);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    if (m_model->showsAudioMeter()) {
        m_meter = new AudioLevelMeter(m_theme, tooltip, m_texts.text(QStringLiteral("record.bar.audioLevel")),
                                      this);
        row->addWidget(m_meter, 0, Qt::AlignVCenter);
    }

    row->addWidget(new RecordingBarDivider(m_theme.line(), RecordingHUDBar::kDividerHeight, this), 0,
                   Qt::AlignVCenter);

    const auto addButton = [&](const char* symbol, const QString& caption, std::function<void()> action) {
        auto* button =
            new widgets::BarButton(tooltip, QString::fromLatin1(symbol), caption, std::move(action), this);
        button->setSide(kButtonSide);
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_annotate =
        addButton("pencil.tip", m_model->annotateCaption(), [this] { call(m_actions.onToggleAnnotate); });
    // The button's place on the screen is read at the press.
    m_effects = addButton("sparkles", m_texts.text(QStringLiteral("record.bar.effects")), [this] {
        call(m_actions.onToggleEffects, widgets::HoverSensor::screenFrame(*m_effects));
    });
    m_camera = new widgets::BarSplitButton(
        tooltip, QStringLiteral("person.crop.circle"), m_model->cameraCaption(),
        [this] { call(m_actions.onToggleCamera); }, m_texts.text(QStringLiteral("record.camera.menu")),
        [this](std::optional<QRectF> chevron) { call(m_actions.onCameraMenu, chevron); }, this);
    m_camera->setSide(kButtonSide);
    m_camera->setChevronWidth(kChevronWidth);
    m_camera->setEnabled(m_model->cameraAvailable());
    row->addWidget(m_camera, 0, Qt::AlignVCenter);
    m_pause = addButton("pause.fill", QString(), [this] { call(m_actions.onTogglePause); });
    m_cancel = addButton("xmark", m_texts.text(QStringLiteral("record.bar.cancel")),
                         [this] { call(m_actions.onCancel); });
    QString stopCaption = m_texts.text(QStringLiteral("record.bar.stop"));
    if (const auto& hint = m_model->stopShortcutHint()) stopCaption += QStringLiteral(" (") + *hint + u')';
    m_stop = addButton("stop.fill", stopCaption, [this] { call(m_actions.onStop); });
    m_stop->setTint(recordingColor(dark));

    connect(m_model.get(), &RecordingHUDModel::changed, this, [this] { refresh(); });
    refresh();
}

RecordingHUDBar::~RecordingHUDBar() = default;

widgets::BarButton* RecordingHUDBar::button(Control control) const
{
    switch (control) {
    case Control::annotate: return m_annotate;
    case Control::effects: return m_effects;
    case Control::pauseOrResume: return m_pause;
    case Control::cancel: return m_cancel;
    case Control::stop: return m_stop;
    }
    return nullptr;
}

QString RecordingHUDBar::timeText() const
{
    return m_time->text();
}

QString RecordingHUDBar::badgeText() const
{
    return m_badge->text();
}

QString RecordingHUDBar::soundNotice() const
{
    return m_soundLost ? m_soundLost->text() : QString();
}

QColor RecordingHUDBar::dotColor() const
{
    return static_cast<const RecordingBarDot*>(m_dot)->color();
}

int RecordingHUDBar::itemCount() const
{
    return layout()->count();
}

void RecordingHUDBar::refresh()
{
    const RecordingHUDModel& model = *m_model;
    const bool paused = model.isPaused();
    static_cast<RecordingBarDot*>(m_dot)->setColor(paused ? pausedColor(m_theme.isDark())
                                                          : recordingColor(m_theme.isDark()));

    const QString time = RecordingDestination::durationString(model.elapsed());
    if (time != m_time->text()) {
        m_time->setText(time);
        // At least as wide as "00:00", so the row keeps its width until the hundredth minute.
        const QFontMetricsF metrics(m_time->font());
        const QString widest = widestDigits(time.size() < 5 ? QStringLiteral("00:00") : time, metrics);
        m_time->setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(widest))),
                             static_cast<int>(std::ceil(metrics.height())));
    }

    // The frame rate the recording follows the machine at comes and goes in the badge.
    if (const QString badge = model.badgeText(); badge != m_badge->text()) {
        m_badge->setText(badge);
        // At once, so that whoever holds the bar sizes it for the new text on this change.
        layout()->activate();
    }

    if (m_meter) m_meter->setLevel(model.audioLevel());
    if (model.isSoundLost() && !m_soundLost) {
        m_soundLost = new QLabel(m_texts.text(QStringLiteral("record.bar.soundLost")), this);
        m_soundLost->setObjectName(QStringLiteral("recordingSoundLost"));
        m_soundLost->setFont(panelFont(kBadgePoints, QFont::DemiBold));
        m_soundLost->setTextFormat(Qt::PlainText);
        m_soundLost->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette colors = m_soundLost->palette();
        colors.setColor(QPalette::WindowText, pausedColor(m_theme.isDark()));
        m_soundLost->setPalette(colors);
        auto* row = static_cast<QHBoxLayout*>(layout());
        row->insertWidget(row->indexOf(m_meter ? static_cast<QWidget*>(m_meter) : m_badge) + 1, m_soundLost,
                          0, Qt::AlignVCenter);
        // At once, so that whoever holds the bar sizes it for the notice on this change.
        m_soundLost->show();
        row->activate();
    }

    m_annotate->setCaption(model.annotateCaption());
    m_annotate->setActive(model.isAnnotating());
    m_annotate->setEnabled(model.isAnnotateAvailable());
    m_effects->setActive(model.isEffectsOn());
    m_camera->setActive(model.isCameraOn());
    m_cameraSymbol =
        model.isCameraOn() ? QStringLiteral("person.crop.circle.fill") : QStringLiteral("person.crop.circle");
    m_camera->setSymbol(m_cameraSymbol);
    m_pause->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    m_pause->setCaption(
        m_texts.text(paused ? QStringLiteral("record.bar.resume") : QStringLiteral("record.bar.pause")));
}

} // namespace tulvo

#include "recordingsession/RecordingHUDModel.h"

#include "localization/Localizer.h"

#include <algorithm>

namespace tulvo {

namespace {

// Between the drawing caption and its hold-to-draw hint.
constexpr char16_t kCaptionSeparator[] = u" \u00B7 ";

} // namespace

RecordingHUDModel::RecordingHUDModel(const Localizer& texts, const Session& session, QObject* parent)
    : QObject(parent), m_texts(texts), m_session(session),
      // A session without a camera never starts with the bubble on.
      m_isCameraOn(session.cameraAvailable && session.cameraOn), m_reducedFrameRate(session.reducedFrameRate)
{
}

template <typename T> void RecordingHUDModel::assign(T& field, T value)
{
    field = value;
    Q_EMIT changed();
}

void RecordingHUDModel::setReducedFrameRate(std::optional<int> framesPerSecond)
{
    if (framesPerSecond == m_reducedFrameRate) return;
    assign(m_reducedFrameRate, framesPerSecond);
}

void RecordingHUDModel::setElapsed(double seconds)
{
    assign(m_elapsed, seconds);
}

void RecordingHUDModel::setPaused(bool paused)
{
    m_isPaused = paused;
    if (paused) m_audioLevel = 0;
    Q_EMIT changed();
}

void RecordingHUDModel::setAnnotating(bool on)
{
    assign(m_isAnnotating, on);
}

void RecordingHUDModel::setAnnotateAvailable(bool available)
{
    assign(m_isAnnotateAvailable, available);
}

void RecordingHUDModel::setEffectsOn(bool on)
{
    assign(m_isEffectsOn, on);
}

void RecordingHUDModel::setCameraOn(bool on)
{
    assign(m_isCameraOn, on);
}

void RecordingHUDModel::setSoundLost()
{
    assign(m_isSoundLost, true);
}

void RecordingHUDModel::reportAudioLevel(float level)
{
    assign(m_audioLevel, std::max(static_cast<double>(level), m_audioLevel * kLevelDecay));
}

QString RecordingHUDModel::annotateCaption() const
{
    if (!m_isAnnotateAvailable) return m_texts.text(QStringLiteral("record.bar.annotatePresenting"));
    const QString draw = m_texts.text(QStringLiteral("record.bar.annotate"));
    if (!m_session.annotateHoldSymbol) return draw;
    return draw + QString::fromUtf16(kCaptionSeparator) +
           m_texts.text(QStringLiteral("record.bar.annotateHold"), *m_session.annotateHoldSymbol);
}

QString RecordingHUDModel::cameraCaption() const
{
    return m_texts.text(m_session.cameraAvailable ? QStringLiteral("record.bar.camera")
                                                  : QStringLiteral("record.bar.cameraUnavailable"));
}

QString RecordingHUDModel::badgeText() const
{
    QString text = rawName(m_session.format).toUpper();
    if (const auto& reduced = m_session.reducedPixels)
        text += u' ' + QString::number(reduced->width()) + u'\u00D7' + QString::number(reduced->height());
    if (const auto& rate = m_reducedFrameRate)
        text += (m_session.reducedPixels ? QString::fromUtf16(kCaptionSeparator) : QStringLiteral(" ")) +
                m_texts.text(QStringLiteral("record.bar.framesPerSecond"), *rate);
    return text;
}

} // namespace tulvo

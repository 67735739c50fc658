#include "recordingchrome/QtRecordingArming.h"

#include "recordingchrome/RecordingArmedBar.h"
#include "recordingsession/RecordingCameraController.h"
#include "recordingsession/RecordingCameraOptions.h"
#include "recordingsession/RecordingCameraPreferences.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace tulvo {

QtRecordingArming::QtRecordingArming(Deps deps) : m_deps(std::move(deps)) {}

QRectF QtRecordingArming::yUp(const QRectF& rect, const QRectF& primary)
{
    return {rect.x(), primary.bottom() - rect.bottom(), rect.width(), rect.height()};
}

void QtRecordingArming::CameraQuestions::prepareCamera(std::function<void(bool ready)> answer)
{
    m_camera.prepareCamera(std::move(answer));
}

std::unique_ptr<RecordingArmedModel> QtRecordingArming::makeModel()
{
    return std::make_unique<RecordingArmedModel>(
        RecordingArmedModel::Deps{m_deps.settings, m_deps.offered, m_cameraQuestions, m_deps.feedback});
}

QWidget* QtRecordingArming::makeBar(RecordingArmedModel& model, RecordingArmedBarActions actions, bool dark,
                                    QWidget* parent)
{
    return new RecordingArmedBar(model, std::move(actions), m_deps.texts, m_deps.tooltip, dark, parent);
}

void QtRecordingArming::updateCameraPreview(bool enabled, const QRectF& region)
{
    if (!enabled) {
        m_deps.camera.endArmedPreview(false);
        return;
    }
    QRectF primary;
    if (m_deps.primaryScreen)
        primary = m_deps.primaryScreen();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        primary = QRectF(screen->geometry());
    RecordingCameraOptions options = RecordingCameraOptions::from(
        m_deps.settings.current<RecordingSettings>(), RecordingCameraPreferences(m_deps.settings));
    options.enabled = true;
    m_deps.camera.showArmedPreview(yUp(region, primary), options);
}

bool QtRecordingArming::presentCameraMenu()
{
    if (!m_deps.camera.hasArmedPreview() || !m_deps.camera.isShowing()) return false;
    m_deps.camera.presentMenu();
    return true;
}

void QtRecordingArming::refreshEffectsPreview(const QRectF& region)
{
    m_deps.effects.refresh(region.toAlignedRect());
}

void QtRecordingArming::endPreviews(bool recordingStarts)
{
    m_deps.effects.end();
    if (!recordingStarts) m_deps.camera.endArmedPreview(false);
}

} // namespace tulvo

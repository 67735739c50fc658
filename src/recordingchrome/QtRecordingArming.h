#pragma once

// The recording side of the selection overlay's record mode on this desktop: armed models over the
// settings, the Qt armed bar, the one camera bubble preview and the one effects preview.
//
// The camera bubble works in y-up global coordinates (origin at the bottom-left corner of the
// primary screen); the overlay's y-down rectangles are converted here, once, against the primary
// screen's frame. Main thread only.

#include "recordingsession/RecordingArmedModel.h"
#include "recordingsession/RecordingArming.h"

#include <QRectF>

#include <functional>
#include <vector>

namespace tulvo {

class CaptureFeedback;
class Localizer;
class RecordingCameraController;
class RecordingEffectsArmedPreview;
class SettingsService;

namespace widgets {
class AnnotationTooltip;
}

class QtRecordingArming final : public RecordingArming {
public:
    // Everything given by reference must outlive the object.
    struct Deps {
        SettingsService& settings;
        // The effects this build offers (RecordingEffectsController::offered()).
        std::vector<RecordingEffectsController::Effect> offered;
        // The camera controller that shows the armed preview; it also answers the models' camera
        // questions (prepareCamera).
        RecordingCameraController& camera;
        RecordingEffectsArmedPreview& effects;
        CaptureFeedback& feedback;
        const Localizer& texts;
        // May be null: the bar shows no tooltips.
        widgets::AnnotationTooltip* tooltip = nullptr;
        // The primary screen's frame (y down); none: Qt's primary screen.
        std::function<QRectF()> primaryScreen = {};
    };

    explicit QtRecordingArming(Deps deps);

    std::unique_ptr<RecordingArmedModel> makeModel() override;
    QWidget* makeBar(RecordingArmedModel& model, RecordingArmedBarActions actions, bool dark,
                     QWidget* parent) override;
    void updateCameraPreview(bool enabled, const QRectF& region) override;
    bool presentCameraMenu() override;
    void refreshEffectsPreview(const QRectF& region) override;
    void endPreviews(bool recordingStarts) override;

    // `rect` (y down) in y-up global coordinates over a primary screen at `primary` (y down).
    static QRectF yUp(const QRectF& rect, const QRectF& primary);

private:
    // The models ask the camera controller whether a camera can be used.
    class CameraQuestions final : public RecordingArmedModel::CameraAccess {
    public:
        explicit CameraQuestions(RecordingCameraController& camera) : m_camera(camera) {}
        void prepareCamera(std::function<void(bool ready)> answer) override;

    private:
        RecordingCameraController& m_camera;
    };

    Deps m_deps;
    CameraQuestions m_cameraQuestions{m_deps.camera};
};

} // namespace tulvo

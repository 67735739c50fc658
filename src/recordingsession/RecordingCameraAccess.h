#pragma once

// The armed options' question "may the camera be used?" answered by the camera bubble's controller
// (RecordingCameraController::prepareCamera).

#include "recordingsession/RecordingArmedModel.h"
#include "recordingsession/RecordingCameraController.h"

namespace tulvo {

class RecordingCameraAccess final : public RecordingArmedModel::CameraAccess {
public:
    // `controller` must outlive the access.
    explicit RecordingCameraAccess(RecordingCameraController& controller) : m_controller(controller) {}

    void prepareCamera(std::function<void(bool ready)> answer) override
    {
        m_controller.prepareCamera(std::move(answer));
    }

private:
    RecordingCameraController& m_controller;
};

} // namespace tulvo

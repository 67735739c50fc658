#pragma once

// The controls that choose the capture devices of the recording features and switch the camera
// bubble on.
//
// CaptureDevicePicker is a pop-up of the microphones (audio, bound to the audio recordings' input
// device) or cameras (video, bound to the camera bubble's device): the default entry, the devices
// as the system lists them (names unchanged, duplicates kept) and, last, an unavailable entry for a
// stored identifier no device has, which stays selected and stored until the user picks another
// entry. It asks for the devices each time it comes on screen; an answer that a newer ask has
// superseded is dropped.
//
// RecordingCameraEnableSwitch is the camera bubble's on/off switch: turning it on writes on and then
// asks whether a camera can be used, writing off again when not (unless the user has flipped it
// since).
//
// Main thread.

#include "capturesettings/CaptureSettingsRequests.h"
#include "core/Subscription.h"
#include "settingswindow/SettingsKit.h"

#include <QComboBox>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class SettingsRootView;

class CaptureDevicePicker : public QComboBox {
    Q_OBJECT
public:
    CaptureDevicePicker(CaptureDeviceKind kind, SettingsRootView& root, CaptureSettingsRequests& requests,
                        QWidget* parent = nullptr);
    ~CaptureDevicePicker() override;

    CaptureDeviceKind kind() const { return m_kind; }
    // The devices of the last answer, in the system's order.
    const std::vector<CaptureDevice>& devices() const { return m_devices; }
    // The identifier the bound field holds; none means the system's default device.
    std::optional<QString> selection() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshDevices();
    void rebuild();
    void choose(int index);

    CaptureDeviceKind m_kind;
    SettingsRootView& m_root;
    CaptureSettingsRequests& m_requests;
    std::vector<CaptureDevice> m_devices;
    std::shared_ptr<int> m_generation;
    Subscription m_subscription;
    bool m_rebuilding = false;
};

class RecordingCameraEnableSwitch : public SettingsSwitch {
    Q_OBJECT
public:
    RecordingCameraEnableSwitch(SettingsRootView& root, CaptureSettingsRequests& requests,
                                QWidget* parent = nullptr);
    ~RecordingCameraEnableSwitch() override;

private:
    void userSet(bool on);

    SettingsRootView& m_root;
    CaptureSettingsRequests& m_requests;
    std::shared_ptr<int> m_generation;
    Subscription m_subscription;
};

} // namespace tulvo

#pragma once

// What the capture pages of the settings window ask of the rest of the program: the capture devices
// there are, whether the camera can be used, which recognition languages are installed, the save
// folder's checks and dialogs, and presentation mode re-reading its preferences. Everything that may
// take a while answers later through a callback on the main thread (never inside the call), so the
// pages never wait; a page that asked again before an answer came drops the older answer.
//
// Main thread.

#include "platform/SystemPermissionPlatform.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tulvo {

class CaptureSaveFolder;

// One capture device: the identifier the settings keep and the name the system gives it.
struct CaptureDevice {
    QString id;
    QString name;

    bool operator==(const CaptureDevice&) const = default;
};

class CaptureSettingsRequests {
public:
    virtual ~CaptureSettingsRequests() = default;

    // The microphones (audio) or cameras (video) there are now, in the system's order; an empty list
    // when there are none or they cannot be listed.
    virtual void listDevices(CaptureDeviceKind kind,
                             std::function<void(std::vector<CaptureDevice>)> done) = 0;
    // Whether the camera bubble can show a camera: true when a camera is there to use.
    virtual void prepareCamera(std::function<void(bool usable)> done) = 0;
    // The text recognition engine's installed language data ("eng", "chi_sim", ...); none when the
    // engine cannot be asked.
    virtual void installedRecognitionLanguages(std::function<void(std::optional<QStringList>)> done) = 0;

    // The folder setting that captures, recordings and audio recordings are saved by.
    virtual const CaptureSaveFolder& saveFolder() const = 0;
    // Asks the user for a folder, opening at `start`, in front of `parent`'s window; none when the
    // user cancels.
    virtual void chooseFolder(QWidget* parent, const QUrl& start,
                              std::function<void(std::optional<QUrl> chosen)> done) = 0;
    // Why captures cannot be saved into `folder` (it is missing and cannot be made, or it is not
    // writable), as a sentence for the user; none when it can be used.
    virtual void checkFolder(const QUrl& folder,
                             std::function<void(std::optional<QString> problem)> done) = 0;
    // Shows the folder selected in the file manager.
    virtual void revealFolder(const QUrl& folder) = 0;

    // A running presentation reads its preferences again (the spotlight radius was changed).
    virtual void presentationSettingsDidChange() = 0;

protected:
    CaptureSettingsRequests() = default;
    CaptureSettingsRequests(const CaptureSettingsRequests&) = default;
    CaptureSettingsRequests& operator=(const CaptureSettingsRequests&) = default;
};

} // namespace tulvo

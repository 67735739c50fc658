#pragma once

// What the capture settings pages ask of the program, answered on this desktop: the microphones and
// cameras Qt Multimedia lists (the multimedia module is mapped by the first ask, not at launch), the
// camera is usable when one exists (the desktop asks no permission), the recognition languages whose
// Tesseract data are installed, the save folder's dialog, check and reveal, and presentation mode
// re-reading its preferences.
//
// Every answer comes later through the main queue, never inside the call. Devices are listed on the
// main thread, where Qt Multimedia keeps its device objects; the recognition engine, the folder
// checks and the file manager's reveal (a bus call that may take seconds) run on the background
// executor, so the GUI thread never waits on them. Answers still pending when the service ends are
// dropped.
//
// Main thread.

#include "capture/CaptureSaveFolder.h"
#include "capturesettings/CaptureSettingsRequests.h"
#include "core/Lifetime.h"

#include <functional>
#include <memory>

namespace tulvo {

class BackgroundExecutor;
class FileWorkspace;
class LoadedMultimedia;
class Localizer;
class MainQueue;
class OCREngine;
class PresentationSettingsRequests;

class CaptureSettingsService final : public CaptureSettingsRequests {
public:
    // Each reference must outlive the service.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<BackgroundExecutor> executor;
        const Localizer& texts;
        // None: no microphone or camera is found.
        std::shared_ptr<LoadedMultimedia> multimedia;
        // None: the installed languages cannot be asked.
        std::shared_ptr<OCREngine> recognition;
        std::shared_ptr<FileWorkspace> files;
        // The folder setting the application saves captures by.
        CaptureSaveFolder saveFolder;
        // Makes a running presentation read its preferences again; none: no presentation mode to tell.
        PresentationSettingsRequests* presentation = nullptr;
    };

    explicit CaptureSettingsService(Deps deps);
    ~CaptureSettingsService() override;

    void listDevices(CaptureDeviceKind kind, std::function<void(std::vector<CaptureDevice>)> done) override;
    void prepareCamera(std::function<void(bool usable)> done) override;
    void installedRecognitionLanguages(std::function<void(std::optional<QStringList>)> done) override;

    const CaptureSaveFolder& saveFolder() const override { return m_deps.saveFolder; }
    // A dialog for folders, modal to `parent`'s window (free-standing without a parent), shown with
    // open(): no nested event loop. The answer comes when it is accepted or rejected; a dialog closed
    // with its window answers nothing.
    void chooseFolder(QWidget* parent, const QUrl& start,
                      std::function<void(std::optional<QUrl> chosen)> done) override;
    // Creates a missing folder with its parents, then makes (and removes) a file in it.
    void checkFolder(const QUrl& folder, std::function<void(std::optional<QString> problem)> done) override;
    // Selects the folder in the file manager (org.freedesktop.FileManager1); when none answers, the
    // desktop opens the folder that holds it.
    void revealFolder(const QUrl& folder) override;

    void presentationSettingsDidChange() override;

private:
    Deps m_deps;
    // Last: ends first, so no answer arrives once the members are gone.
    Lifetime m_lifetime;
};

} // namespace tulvo

#pragma once

// Answers the requests of the capture settings pages for tests. Each request is recorded with its
// callback and stays pending until the test answers it (answer…), so that a test decides when, in
// which order and whether an answer comes; presentation changes and revealed folders are counted.

#include "capture/CaptureSaveFolder.h"
#include "capturesettings/CaptureSettingsRequests.h"

#include <QDir>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

class FakeCaptureSettingsRequests final : public CaptureSettingsRequests {
public:
    struct DeviceAsk {
        CaptureDeviceKind kind;
        std::function<void(std::vector<CaptureDevice>)> done;
    };
    struct FolderAsk {
        QWidget* parent;
        QUrl start;
        std::function<void(std::optional<QUrl>)> done;
    };
    struct FolderCheck {
        QUrl folder;
        std::function<void(std::optional<QString>)> done;
    };

    FakeCaptureSettingsRequests() = default;
    FakeCaptureSettingsRequests(const FakeCaptureSettingsRequests&) = delete;
    FakeCaptureSettingsRequests& operator=(const FakeCaptureSettingsRequests&) = delete;

    const CaptureSaveFolder& saveFolder() const override { return folder; }
    void listDevices(CaptureDeviceKind kind, std::function<void(std::vector<CaptureDevice>)> done) override
    {
        deviceAsks.push_back({kind, std::move(done)});
    }
    void prepareCamera(std::function<void(bool)> done) override { cameraAsks.push_back(std::move(done)); }
    void installedRecognitionLanguages(std::function<void(std::optional<QStringList>)> done) override
    {
        languageAsks.push_back(std::move(done));
    }
    void chooseFolder(QWidget* parent, const QUrl& start, std::function<void(std::optional<QUrl>)> done) override
    {
        folderAsks.push_back({parent, start, std::move(done)});
    }
    void checkFolder(const QUrl& folder, std::function<void(std::optional<QString>)> done) override
    {
        folderChecks.push_back({folder, std::move(done)});
    }
    void revealFolder(const QUrl& folder) override { revealed.push_back(folder); }
    void presentationSettingsDidChange() override { ++presentationChanges; }

    // Answers the oldest pending ask of each kind; false when none is pending.
    bool answerDevices(std::vector<CaptureDevice> devices) { return answerOldest(deviceAsks, std::move(devices)); }
    bool answerCamera(bool usable) { return answerOldest(cameraAsks, usable); }
    bool answerLanguages(std::optional<QStringList> installed)
    {
        return answerOldest(languageAsks, std::move(installed));
    }
    bool answerFolder(std::optional<QUrl> chosen) { return answerOldest(folderAsks, std::move(chosen)); }
    bool answerFolderCheck(std::optional<QString> problem) { return answerOldest(folderChecks, std::move(problem)); }

    // The default folder: a test sets it to a folder of its own before a page is made.
    QString defaultFolderPath = QDir::tempPath() + QStringLiteral("/TulvoCaptureSettingsTest");
    CaptureSaveFolder folder{[this] { return defaultFolderPath; }};
    std::vector<DeviceAsk> deviceAsks;
    std::vector<std::function<void(bool)>> cameraAsks;
    std::vector<std::function<void(std::optional<QStringList>)>> languageAsks;
    std::vector<FolderAsk> folderAsks;
    std::vector<FolderCheck> folderChecks;
    std::vector<QUrl> revealed;
    int presentationChanges = 0;

private:
    template <typename Ask> static auto& callbackOf(Ask& ask)
    {
        if constexpr (requires { ask.done; })
            return ask.done;
        else
            return ask;
    }
    template <typename Ask, typename Value> static bool answerOldest(std::vector<Ask>& asks, Value&& value)
    {
        if (asks.empty()) return false;
        auto done = std::move(callbackOf(asks.front()));
        asks.erase(asks.begin());
        done(std::forward<Value>(value));
        return true;
    }
};

} // namespace tulvo

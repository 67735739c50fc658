#include "multimedia/QtCameraSource.h"
#include "core/ModuleLoader.h"
#include "multimedia/LoadedMultimedia.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo {
namespace qt_camera_source_test {

class QtCameraSourceTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
};

// The machine may have cameras or none (build machines have none): the source agrees with the desktop's
// list either way and never fails for lack of one.
TEST_F(QtCameraSourceTest, ListsTheDesktopsCameras)
{
    QtCameraSource source(mainQueue);
    const std::vector<CameraDevice> devices = source.devices();
    const QList<QCameraDevice> listed = QMediaDevices::videoInputs();
    ASSERT_EQ(devices.size(), static_cast<std::size_t>(listed.size()));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(devices[static_cast<std::size_t>(i)].id, QString::fromUtf8(listed[i].id()));
        EXPECT_EQ(devices[static_cast<std::size_t>(i)].name, listed[i].description());
    }
    EXPECT_EQ(source.isAuthorized(), !devices.empty());
    EXPECT_EQ(source.defaultDevice().has_value(), !devices.empty());
    if (const auto chosen = source.defaultDevice()) {
        EXPECT_NE(std::ranges::find(devices, *chosen), devices.end());
    }
    EXPECT_EQ(source.activeDevice(), std::nullopt);
}

TEST_F(QtCameraSourceTest, StartingWithoutACameraReportsNoDevice)
{
    QtCameraSource source(mainQueue);
    if (!source.devices().empty()) GTEST_SKIP() << "this machine has a camera";

    std::vector<CameraError> errors;
    int frames = 0;
    source.start(
        std::nullopt, CameraQuality::hd720, [&frames](const QImage&) { ++frames; },
        [&errors](CameraError error) { errors.push_back(error); });
    EXPECT_TRUE(errors.empty()); // through the main queue
    mainQueue->runPending();
    EXPECT_EQ(errors, std::vector<CameraError>{CameraError::noDevice});
    EXPECT_EQ(source.activeDevice(), std::nullopt);
    EXPECT_EQ(frames, 0);

    // A capture stopped before its error arrives hears nothing.
    source.start(u"no-such-camera"_qs, CameraQuality::hd1080, {},
                 [&errors](CameraError error) { errors.push_back(error); });
    source.stop();
    mainQueue->runPending();
    EXPECT_EQ(errors.size(), 1u);
}

// Without the multimedia module there is no camera, and asking for one maps nothing.
TEST_F(QtCameraSourceTest, WithoutTheModuleThereIsNoCamera)
{
    QTemporaryDir emptyFolder;
    auto multimedia = std::make_shared<LoadedMultimedia>(std::make_shared<ModuleLoader>(emptyFolder.path()));
    for (const auto& loaded : {multimedia, std::shared_ptr<LoadedMultimedia>()}) {
        LoadedCameraSource source(loaded, mainQueue);
        EXPECT_TRUE(source.devices().empty());
        EXPECT_EQ(source.defaultDevice(), std::nullopt);
        EXPECT_FALSE(source.isAuthorized());

        std::vector<CameraError> errors;
        const auto record = [&errors](CameraError error) { errors.push_back(error); };
        source.start(std::nullopt, CameraQuality::hd720, {}, record);
        mainQueue->runPending();
        EXPECT_EQ(errors, std::vector<CameraError>{CameraError::noDevice});
        EXPECT_EQ(source.activeDevice(), std::nullopt);
        // A start stopped before its answer hears nothing.
        source.start(u"cam"_qs, CameraQuality::hd1080, {}, record);
        source.stop();
        mainQueue->runPending();
        EXPECT_EQ(errors.size(), 1u);
    }
}

} // namespace qt_camera_source_test
} // namespace tulvo

#include "recordingsession/RecordingCameraOptions.h"

#include "recordingsession/RecordingCameraPreferences.h"
#include "recordingtargets/RecordingSettings.h"

#include "fakes/SettingsRig.h"

#include <gtest/gtest.h>

#include <limits>

namespace tulvo {
namespace recording_camera_options_test {

const QSizeF kFullHD(1920, 1080);

TEST(RecordingCameraEnumerations, RawValuesAndTheirMeanings)
{
    EXPECT_EQ(cornerFromRaw(0), std::nullopt);
    EXPECT_EQ(cornerFromRaw(5), std::nullopt);
    EXPECT_EQ(cornerFromRaw(-1), std::nullopt);
    EXPECT_EQ(cornerFromRaw(4), RecordingCameraCorner::bottomRight);
    EXPECT_EQ(relativePosition(RecordingCameraCorner::bottomRight), QPointF(1, 0));
    EXPECT_EQ(relativePosition(RecordingCameraCorner::topLeft), QPointF(0, 1));
    EXPECT_EQ(cornerFromRaw(1), RecordingCameraCorner::topLeft);

    EXPECT_EQ(sizePresetFromRaw(160), RecordingCameraSizePreset::medium);
    EXPECT_EQ(sizePresetFromRaw(161), std::nullopt);
    EXPECT_EQ(matchingSizePreset(159.5), RecordingCameraSizePreset::medium);
    EXPECT_EQ(matchingSizePreset(120.4), RecordingCameraSizePreset::small);
    EXPECT_EQ(matchingSizePreset(150), std::nullopt);
    EXPECT_EQ(automaticSizePreset(QSizeF(499, 2000)), RecordingCameraSizePreset::small);
    EXPECT_EQ(automaticSizePreset(QSizeF(500, 900)), RecordingCameraSizePreset::medium);
    EXPECT_EQ(automaticSizePreset(QSizeF(1000, 1000)), RecordingCameraSizePreset::large);

    EXPECT_EQ(fromRaw<RecordingCameraBorder>(u"accent"), RecordingCameraBorder::accent);
    EXPECT_EQ(fromRaw<RecordingCameraBorder>(u"White"), std::nullopt);
    EXPECT_EQ(borderWidth(RecordingCameraBorder::none), 0);
    EXPECT_EQ(borderWidth(RecordingCameraBorder::accent), 3);
    EXPECT_EQ(borderColor(RecordingCameraBorder::none, Qt::blue), std::nullopt);
    EXPECT_EQ(borderColor(RecordingCameraBorder::accent, Qt::blue), QColor(Qt::blue));
    EXPECT_NEAR(borderColor(RecordingCameraBorder::white, Qt::blue)->alphaF(), 0.92, 0.003);

    EXPECT_EQ(aspectRatio(RecordingCameraShape::wide), 0.5625);
    EXPECT_EQ(aspectRatio(RecordingCameraShape::classic), 0.75);
    EXPECT_EQ(cornerRadius(RecordingCameraShape::circle, QSizeF(200, 112.5)), 56.25);
    EXPECT_EQ(cornerRadius(RecordingCameraShape::wide, QSizeF(200, 112.5)), 14);
    EXPECT_EQ(cornerRadius(RecordingCameraShape::square, QSizeF(40, 40)), 10);

    EXPECT_TRUE(needsSegmentation(RecordingCameraBackground::blur));
    EXPECT_FALSE(needsSegmentation(RecordingCameraBackground::none));
    EXPECT_EQ(titleKey(RecordingCameraShape::classic), u"record.camera.shape.classic"_qs);
    EXPECT_EQ(titleKey(RecordingCameraCorner::bottomLeft), u"record.camera.corner.bottomLeft"_qs);
}

TEST(RecordingCameraOptions, ResolvedSizeQualityAndChrome)
{
    RecordingCameraOptions options;
    EXPECT_TRUE(options.sizeIsAutomatic());
    struct Case {
        QSizeF region;
        double expected;
    };
    for (const Case& c : {Case{{400, 300}, 120}, Case{{1440, 900}, 160}, Case{kFullHD, 220},
                          Case{{499, 2000}, 120}, Case{{500, 900}, 160}, Case{{1000, 1000}, 220}})
        EXPECT_EQ(options.resolvedSize(c.region), c.expected) << c.region.width() << "x" << c.region.height();
    options.size = 150;
    EXPECT_EQ(options.resolvedSize(QSizeF(400, 300)), 150);

    EXPECT_EQ(options.effectiveQuality(), RecordingCameraQuality::hd720);
    options.zoom = 1.25;
    EXPECT_EQ(options.effectiveQuality(), RecordingCameraQuality::hd1080);

    EXPECT_TRUE(options.drawsChrome());
    options.background = RecordingCameraBackground::remove;
    EXPECT_FALSE(options.drawsChrome());
}

TEST(RecordingCameraCapabilities, KeepsTheCamerasInOrder)
{
    const RecordingCameraCapabilities capabilities({{u"b"_qs, u"Back"_qs}, {u"a"_qs, u"Front"_qs}}, 300,
                                                   false);
    EXPECT_EQ(capabilities.cameraOrder, (std::vector<QString>{u"b"_qs, u"a"_qs}));
    EXPECT_EQ(capabilities.cameras.at(u"a"_qs), u"Front"_qs);
    EXPECT_EQ(capabilities.maximumSide, 300);
    EXPECT_EQ(RecordingCameraCapabilities().maximumSide, std::numeric_limits<double>::max());
}

TEST(RecordingCameraLayout, MaximumSideContentAndClampedSide)
{
    struct Case {
        RecordingCameraShape shape;
        QSizeF region;
        double maximum;
    };
    for (const Case& c :
         {Case{RecordingCameraShape::circle, kFullHD, 756}, Case{RecordingCameraShape::square, kFullHD, 756},
          Case{RecordingCameraShape::wide, kFullHD, 1344}, Case{RecordingCameraShape::classic, kFullHD, 1008},
          Case{RecordingCameraShape::circle, {100, 100}, 48},
          Case{RecordingCameraShape::wide, {100, 100}, 48}, Case{RecordingCameraShape::circle, {40, 40}, 0}})
        EXPECT_DOUBLE_EQ(RecordingCameraLayout::maximumSide(c.shape, c.region), c.maximum)
            << rawName(c.shape).toStdString() << " " << c.region.width();

    using RecordingCameraLayout::clampedSide;
    using RecordingCameraLayout::contentSize;
    EXPECT_EQ(contentSize(RecordingCameraShape::wide, 200, kFullHD), QSizeF(200, 113));
    EXPECT_EQ(contentSize(RecordingCameraShape::wide, 220, kFullHD), QSizeF(220, 124));
    EXPECT_EQ(contentSize(RecordingCameraShape::circle, 2000, kFullHD), QSizeF(756, 756));
    // A wanted width below the smallest is not raised, and no bubble fits a small region.
    EXPECT_EQ(contentSize(RecordingCameraShape::circle, 60, kFullHD), std::nullopt);
    EXPECT_EQ(contentSize(RecordingCameraShape::circle, 220, QSizeF(100, 100)), std::nullopt);

    EXPECT_EQ(clampedSide(50, RecordingCameraShape::wide, kFullHD), 72);
    EXPECT_EQ(clampedSide(2000, RecordingCameraShape::circle, kFullHD), 756);
    EXPECT_EQ(clampedSide(100.5, RecordingCameraShape::circle, kFullHD), 101);
    EXPECT_EQ(clampedSide(200, RecordingCameraShape::circle, QSizeF(100, 100)), std::nullopt);
    EXPECT_EQ(RecordingCameraLayout::boxSize(QSizeF(220, 124)), QSizeF(240, 144));
}

TEST(RecordingCameraLayout, PlacesAndSnapsTheBox)
{
    using namespace RecordingCameraLayout;
    const QRectF fullHD(QPointF(0, 0), kFullHD);
    const QSizeF box(180, 180);
    EXPECT_EQ(frame(QPointF(1, 0), box, fullHD).topLeft(), QPointF(1724, 16));
    EXPECT_EQ(relative(QPointF(1724, 16), box, fullHD), QPointF(1, 0));
    EXPECT_EQ(frame(QPointF(1, 0), box, QRectF(0, 0, 1000, 800)).topLeft(), QPointF(804, 16));
    EXPECT_EQ(frame(QPointF(0, 1), box, QRectF(100, 50, 1000, 800)), QRectF(116, 654, 180, 180));
    // Positions outside the unit square are clamped where they are used.
    EXPECT_EQ(frame(QPointF(3, -2), box, fullHD).topLeft(), QPointF(1724, 16));
    // A region too narrow for the box keeps it at the inset whatever the position.
    EXPECT_EQ(frame(QPointF(1, 0), box, QRectF(500, 0, 200, 800)).x(), 516);
    EXPECT_EQ(relative(QPointF(520, 16), box, QRectF(500, 0, 200, 800)).x(), 0);

    // Travel 1708 across: 0.505 → 0.5, 0.99 → 1, 0.3 stays, 1.2 → 1; no travel → 0.
    const QSizeF slim(180, 20);
    const QRectF region(0, 0, 1920, 20 + 32);
    struct Case {
        double in;
        double out;
    };
    for (const Case& c : {Case{0.505, 0.5}, Case{0.99, 1}, Case{0.3, 0.3}, Case{1.2, 1}, Case{-0.5, 0}}) {
        const QPointF result = snapped(QPointF(c.in, 0.7), slim, region);
        EXPECT_DOUBLE_EQ(result.x(), c.out) << c.in;
        EXPECT_EQ(result.y(), 0); // no travel vertically
    }
    // 18 points from the centre snaps, 19 does not.
    EXPECT_EQ(snapped(QPointF(0.5 + 17.99 / 1708, 0), slim, region).x(), 0.5);
    EXPECT_DOUBLE_EQ(snapped(QPointF(0.5 + 19.0 / 1708, 0), slim, region).x(), 0.5 + 19.0 / 1708);
}

TEST(RecordingCameraFraming, CropsTheCameraPicture)
{
    using RecordingCameraFraming::cropRect;
    const QSizeF hd(1280, 720);
    struct Case {
        double aspect;
        double zoom;
        QPointF pan;
        QRectF crop;
    };
    for (const Case& c : {
             Case{1, 1, {0, 0}, {280, 0, 720, 720}}, Case{1, 2, {0, 0}, {460, 180, 360, 360}},
             Case{1, 2, {1, -1}, {920, 0, 360, 360}}, Case{1, 2, {1, 0}, {920, 180, 360, 360}},
             Case{0.5625, 1, {0, 0}, {0, 0, 1280, 720}},
             Case{1, 9, {0, 0}, {496, 216, 288, 288}},   // zoom acts as 2.5
             Case{1, 3, {-2, 0}, {0, 216, 288, 288}},    // pan acts as -1
             Case{1, 0.5, {0, 0}, {280, 0, 720, 720}},   // zoom below 1 acts as 1
             Case{0.25, 1, {0, 0}, {0, 200, 1280, 320}}, // wider than the source: full width
         }) {
        const QRectF crop = cropRect(hd, c.aspect, c.zoom, c.pan);
        EXPECT_NEAR(crop.x(), c.crop.x(), 1e-9) << c.aspect << " " << c.zoom;
        EXPECT_NEAR(crop.y(), c.crop.y(), 1e-9) << c.aspect << " " << c.zoom;
        EXPECT_NEAR(crop.width(), c.crop.width(), 1e-9) << c.aspect << " " << c.zoom;
        EXPECT_NEAR(crop.height(), c.crop.height(), 1e-9) << c.aspect << " " << c.zoom;
    }
    EXPECT_EQ(cropRect(QSizeF(0, 720), 1, 1, {}), QRectF(0, 0, 0, 0));
    EXPECT_EQ(cropRect(hd, 0, 1, {}), QRectF(0, 0, 0, 0));

    EXPECT_EQ(RecordingCameraFraming::freedom(hd, 1, 2), QSizeF(460, 180));
    EXPECT_EQ(RecordingCameraFraming::freedom(QSizeF(0, 0), 1, 2), QSizeF(0, 0));
}

TEST(RecordingCameraFraming, TargetPixelSizeAndPanning)
{
    using RecordingCameraFraming::pannedBy;
    using RecordingCameraFraming::targetPixelSize;
    EXPECT_EQ(targetPixelSize(QSizeF(0, 0), 160, 0.5625, 2), QSizeF(320, 180));
    EXPECT_EQ(targetPixelSize(QSizeF(0, 0), 160, 0.5625, 0.5), QSizeF(160, 90));
    EXPECT_EQ(targetPixelSize(QSizeF(100, 50.4), 160, 1, 2), QSizeF(200, 101));
    EXPECT_EQ(targetPixelSize(QSizeF(1, 0.5), 0.2, 1, 1), QSizeF(2, 2));

    const QSizeF square(1080, 1080);
    const QSizeF bubble(160, 160);
    // No freedom at zoom 1 with a square target on a square picture: the pan stays (clamped).
    EXPECT_EQ(pannedBy(QPointF(10, 10), QPointF(0.3, 2), square, 1, 1, bubble, false), QPointF(0.3, 1));
    // Crop 720, freedom 180: +10 points moves x by -0.25, the other way when mirrored.
    EXPECT_DOUBLE_EQ(pannedBy(QPointF(10, 0), QPointF(0, 0), square, 1, 1.5, bubble, false).x(), -0.25);
    EXPECT_DOUBLE_EQ(pannedBy(QPointF(10, 0), QPointF(0, 0), square, 1, 1.5, bubble, true).x(), 0.25);
    EXPECT_DOUBLE_EQ(pannedBy(QPointF(0, -20), QPointF(0, 0), square, 1, 1.5, bubble, true).y(), 0.5);
    EXPECT_EQ(pannedBy(QPointF(500, 0), QPointF(0, 0), square, 1, 1.5, bubble, false), QPointF(-1, 0));
    // Sides of 0 leave the pan as it was.
    EXPECT_EQ(pannedBy(QPointF(10, 0), QPointF(0.2, 0), square, 1, 1.5, QSizeF(0, 160), false),
              QPointF(0.2, 0));
    EXPECT_EQ(pannedBy(QPointF(10, 0), QPointF(0.2, 0), QSizeF(), 1, 1.5, bubble, false), QPointF(0.2, 0));
}

// The stored side: the settings record's camera fields and the camera preferences.
class RecordingCameraPreferencesTest : public ::testing::Test {
protected:
    settings_testing::SettingsRig rig;

    void store(const QString& key, const UserDefaults::Value& value)
    {
        rig.defaults->setObject(key, value);
        rig.reopen();
    }
    RecordingCameraPreferences preferences() { return RecordingCameraPreferences(*rig.service); }
};

TEST_F(RecordingCameraPreferencesTest, ReadsWhatIsStoredWithTheDefaults)
{
    // Nothing stored.
    EXPECT_EQ(preferences().position(), QPointF(1, 0));
    EXPECT_EQ(preferences().border(), RecordingCameraBorder::white);
    EXPECT_TRUE(preferences().shadow());
    EXPECT_FALSE(preferences().centerStage());
    EXPECT_EQ(preferences().framing(std::nullopt), RecordingCameraPreferences::Framing{});

    // A y without an x is no position; an x without a y has y 0; stored values are not clamped.
    store(u"recording.camera.relativeY"_qs, 0.5);
    EXPECT_EQ(preferences().position(), QPointF(1, 0));
    rig.defaults->removeObject(u"recording.camera.relativeY"_qs);
    store(u"recording.camera.relativeX"_qs, 1.5);
    EXPECT_EQ(preferences().position(), QPointF(1.5, 0));

    struct BorderCase {
        UserDefaults::Value stored;
        RecordingCameraBorder border;
    };
    for (const BorderCase& c : {BorderCase{u"none"_qs, RecordingCameraBorder::none},
                                BorderCase{u"accent"_qs, RecordingCameraBorder::accent},
                                BorderCase{u"White"_qs, RecordingCameraBorder::white},
                                BorderCase{u"purple"_qs, RecordingCameraBorder::white},
                                BorderCase{std::int64_t{3}, RecordingCameraBorder::white}}) {
        store(u"recording.camera.border"_qs, c.stored);
        EXPECT_EQ(preferences().border(), c.border);
    }

    struct ShadowCase {
        UserDefaults::Value stored;
        bool shadow;
    };
    // Only a stored Boolean false turns the shadow off.
    for (const ShadowCase& c : {ShadowCase{false, false}, ShadowCase{true, true}, ShadowCase{u"no"_qs, true},
                                ShadowCase{std::int64_t{0}, true}}) {
        store(u"recording.camera.shadow"_qs, c.stored);
        EXPECT_EQ(preferences().shadow(), c.shadow);
    }
}

TEST_F(RecordingCameraPreferencesTest, FramingPerCameraIsClampedOnReading)
{
    // Pan without a zoom is no framing.
    rig.defaults->setDouble(u"recording.camera.framing.systemDefault.panX"_qs, 0.5);
    store(u"recording.camera.framing.systemDefault.panY"_qs, 0.5);
    EXPECT_EQ(preferences().framing(std::nullopt), RecordingCameraPreferences::Framing{});

    struct Case {
        double zoom, x, y;
        RecordingCameraPreferences::Framing read;
    };
    for (const Case& c : {Case{0.5, -3, 0.25, {1, {-1, 0.25}}}, Case{4, 3, -0.5, {2.5, {1, -0.5}}},
                          Case{1.5, 0.1, 0.2, {1.5, {0.1, 0.2}}}}) {
        rig.defaults->setDouble(u"recording.camera.framing.cam.1.zoom"_qs, c.zoom);
        rig.defaults->setDouble(u"recording.camera.framing.cam.1.panX"_qs, c.x);
        store(u"recording.camera.framing.cam.1.panY"_qs, c.y);
        EXPECT_EQ(preferences().framing(u"cam.1"_qs), c.read) << c.zoom;
    }

    // Each camera keeps its own; written unclamped, under keys naming the camera.
    preferences().setFraming({.zoom = 2, .pan = {0.5, -0.25}}, std::nullopt);
    preferences().setFraming({.zoom = 7, .pan = {0, 0}}, u"usb-2"_qs);
    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.doubleForKey(u"recording.camera.framing.systemDefault.zoom"_qs), 2);
    EXPECT_EQ(file.doubleForKey(u"recording.camera.framing.systemDefault.panY"_qs), -0.25);
    EXPECT_EQ(file.doubleForKey(u"recording.camera.framing.usb-2.zoom"_qs), 7);
    rig.reopen();
    EXPECT_EQ(preferences().framing(std::nullopt), (RecordingCameraPreferences::Framing{2, {0.5, -0.25}}));
    EXPECT_EQ(preferences().framing(u"usb-2"_qs).zoom, 2.5);
    EXPECT_EQ(preferences().framing(u"cam.1"_qs), (RecordingCameraPreferences::Framing{1.5, {0.1, 0.2}}));
}

TEST_F(RecordingCameraPreferencesTest, OptionsComeFromTheRecordAndThePreferences)
{
    rig.service->update<RecordingSettings>([](RecordingSettings& s) {
        s.cameraEnabled = true;
        s.cameraDeviceID = u"usb-2"_qs;
        s.cameraSize = 180;
        s.cameraShape = RecordingCameraShape::classic;
        s.cameraMirrored = true;
        s.cameraBackground = RecordingCameraBackground::blur;
        s.cameraQuality = RecordingCameraQuality::hd1080;
    });
    RecordingCameraPreferences prefs = preferences();
    prefs.setBorder(RecordingCameraBorder::accent);
    prefs.setShadow(false);
    prefs.setCenterStage(true);
    prefs.setPosition(QPointF(0.25, 0.75));
    prefs.setFraming({.zoom = 1.5, .pan = {0.2, 0}}, u"usb-2"_qs);
    prefs.setFraming({.zoom = 2, .pan = {0, 0}}, std::nullopt);

    const RecordingCameraOptions expected{.enabled = true,
                                          .deviceID = u"usb-2"_qs,
                                          .size = 180,
                                          .shape = RecordingCameraShape::classic,
                                          .mirrored = true,
                                          .zoom = 1.5,
                                          .pan = {0.2, 0},
                                          .background = RecordingCameraBackground::blur,
                                          .border = RecordingCameraBorder::accent,
                                          .shadow = false,
                                          .centerStage = true,
                                          .quality = RecordingCameraQuality::hd1080};
    EXPECT_EQ(RecordingCameraOptions::from(rig.service->current<RecordingSettings>(), prefs), expected);
    // What was written survives a relaunch.
    rig.reopen();
    EXPECT_EQ(RecordingCameraOptions::from(rig.service->current<RecordingSettings>(), preferences()),
              expected);
    EXPECT_EQ(preferences().position(), QPointF(0.25, 0.75));
}

} // namespace recording_camera_options_test
} // namespace tulvo

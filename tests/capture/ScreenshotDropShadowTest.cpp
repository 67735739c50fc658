#include "capture/ScreenshotDropShadow.h"

#include "annotation/DropShadowDecorator.h"
#include "capture/ScreenCaptureSettings.h"
#include "core/Clock.h"
#include "fakes/FakeScreenListing.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace tulvo::testing {

namespace screenshot_drop_shadow_test {

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A clock whose uptime steps through the given readings, one per question.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::deque<double> readings) : m_readings(std::move(readings)) {}
    TimePoint now() const override { return 0; }
    double uptime() const override
    {
        const double reading = m_readings.front();
        if (m_readings.size() > 1) m_readings.pop_front();
        return reading;
    }
    std::expected<void, Cancelled> sleep(double, std::stop_token) const override { return {}; }
    using Clock::schedule;
    Cancellable schedule(double, std::function<void()>) const override { return {}; }

private:
    mutable std::deque<double> m_readings;
};

} // namespace screenshot_drop_shadow_test

TEST(ScreenshotDropShadow, AppliesOnlyToACopyOrSaveOfAFreshCaptureWithTheSwitchOn)
{
    struct Case {
        AnnotationAction action;
        bool enabled;
        bool freshCapture;
        bool applies;
    };
    const Case cases[] = {
        {AnnotationAction::copy, true, true, true},    {AnnotationAction::save, true, true, true},
        {AnnotationAction::pin, true, true, false},    {AnnotationAction::copy, false, true, false},
        {AnnotationAction::save, false, true, false},  {AnnotationAction::copy, true, false, false},
        {AnnotationAction::save, true, false, false},  {AnnotationAction::pin, false, false, false},
        {AnnotationAction::copy, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotDropShadow::applies(c.action, c.enabled, c.freshCapture), c.applies)
            << int(c.action) << ' ' << c.enabled << ' ' << c.freshCapture;
}

TEST(ScreenshotDropShadow, TheSwitchIsOffUntilWrittenAndKeptUnderItsKey)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"settings.json"_qs));
    SettingsStore store(defaults);
    SettingsService service(store);
    EXPECT_FALSE(ScreenshotDropShadow::isEnabled(service.current<ScreenCaptureSettings>()));
    EXPECT_EQ(defaults.objectForKey(u"screenshotDropShadow"_qs), std::nullopt);

    ScreenshotDropShadow::setEnabled(true, service);
    EXPECT_TRUE(ScreenshotDropShadow::isEnabled(service.current<ScreenCaptureSettings>()));
    EXPECT_EQ(defaults.persistentObjectForKey(u"screenshotDropShadow"_qs), UserDefaults::Value(true));

    // Written directly under the key (as the overlay's badge does), a new load reads it.
    defaults.setBool(u"screenshotDropShadow"_qs, false);
    EXPECT_FALSE(ScreenshotDropShadow::isEnabled(SettingsStore(defaults).load<ScreenCaptureSettings>()));
}

TEST(ScreenshotDropShadow, TheScaleIsTheFirstOverlappingDisplaysThenThePrimarysThenTwo)
{
    const ListedScreen retina{QRectF(0, 0, 1440, 900), 2.0};
    const ListedScreen plain{QRectF(1440, 0, 1920, 1080), 1.0};
    const QRectF across(1300, 100, 400, 300);
    FakeScreenListing screens;
    screens.primary = 1.5;

    screens.listed = {retina, plain};
    EXPECT_EQ(ScreenshotDropShadow::backingScale(across, screens), 2.0);
    screens.listed = {plain, retina};
    EXPECT_EQ(ScreenshotDropShadow::backingScale(across, screens), 1.0);

    // On no display, touching one only along an edge, or no rectangle at all: the primary's.
    EXPECT_EQ(ScreenshotDropShadow::backingScale(QRectF(5000, 5000, 10, 10), screens), 1.5);
    EXPECT_EQ(ScreenshotDropShadow::backingScale(QRectF(100, 900, 10, 10), screens), 1.5);
    EXPECT_EQ(ScreenshotDropShadow::backingScale(std::nullopt, screens), 1.5);

    screens.primary = std::nullopt;
    EXPECT_EQ(ScreenshotDropShadow::backingScale(QRectF(5000, 5000, 10, 10), screens), 2.0);
    screens.listed.clear();
    EXPECT_EQ(ScreenshotDropShadow::backingScale(std::nullopt, screens), 2.0);
}

TEST(ScreenshotDropShadow, DecorationGrowsTheCaptureByTheTwoLayerShadowAtTheScale)
{
    const annotation::DropShadowDecorator::Style& style =
        annotation::DropShadowDecorator::Style::screenshot();
    ASSERT_EQ(style.layers.size(), 2u);
    QImage capture(40, 20, QImage::Format_ARGB32);
    capture.fill(QColor(30, 160, 90));

    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const std::optional<QByteArray> decorated =
            ScreenshotDropShadow::decorate(screenshot_drop_shadow_test::pngOf(capture), scale);
        ASSERT_TRUE(decorated);
        QImage image;
        ASSERT_TRUE(image.loadFromData(*decorated, "PNG"));
        image = image.convertToFormat(QImage::Format_ARGB32);
        const auto insets = style.insets();
        const int left = int(std::ceil(insets.left * scale));
        const int top = int(std::ceil(insets.top * scale));
        const int bottom = int(std::ceil(insets.bottom * scale));
        const int right = int(std::ceil(insets.right * scale));
        EXPECT_EQ(image.size(), QSize(40 + left + right, 20 + top + bottom));
        // The capture sits unchanged inside its margin; below it falls a soft black shadow; the
        // canvas's corner stays clear.
        EXPECT_EQ(image.pixel(left + 20, top + 10), QColor(30, 160, 90).rgba());
        const QColor shadow = image.pixelColor(left + 20, top + 20 + int(2 * scale));
        EXPECT_GT(shadow.alpha(), 0);
        EXPECT_LT(shadow.alpha(), 255);
        EXPECT_EQ(shadow.red(), 0);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }

    EXPECT_EQ(ScreenshotDropShadow::decorate(QByteArray("not a picture"), 2.0), std::nullopt);
}

TEST(ScreenshotDropShadow, TheLogLineSaysHowTheDecorationWent)
{
    using Decoration = ScreenshotDropShadow::Decoration;
    struct Case {
        Decoration decoration;
        QString line;
    };
    const Case cases[] = {
        {{QByteArray(5678, 'x'), 1234, 2.0, 12}, u"dropShadow ok in=1234B out=5678B scale=2.0 12ms"_qs},
        {{QByteArray(10, 'x'), 7, 1.25, 0}, u"dropShadow ok in=7B out=10B scale=1.25 0ms"_qs},
        {{std::nullopt, 99, 1.0, 250}, u"dropShadow failed → undecorated in=99B out=0B scale=1.0 250ms"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decoration.logLine(), c.line);
}

TEST(ScreenshotDropShadow, ATimedDecorationCountsWholeMillisecondsOfTheClock)
{
    QImage capture(8, 8, QImage::Format_ARGB32);
    capture.fill(Qt::white);
    const QByteArray png = screenshot_drop_shadow_test::pngOf(capture);

    const screenshot_drop_shadow_test::SteppingClock clock({10.0, 10.2509});
    const ScreenshotDropShadow::Decoration done = ScreenshotDropShadow::decorateTimed(png, 2.0, clock);
    EXPECT_EQ(done.png, ScreenshotDropShadow::decorate(png, 2.0));
    EXPECT_EQ(done.inputBytes, png.size());
    EXPECT_EQ(done.scale, 2.0);
    EXPECT_EQ(done.milliseconds, 250);

    const screenshot_drop_shadow_test::SteppingClock quick({3.0, 3.0004});
    const ScreenshotDropShadow::Decoration failed =
        ScreenshotDropShadow::decorateTimed(QByteArray("broken"), 1.0, quick);
    EXPECT_EQ(failed.png, std::nullopt);
    EXPECT_EQ(failed.milliseconds, 0);
    EXPECT_EQ(failed.logLine(), u"dropShadow failed → undecorated in=6B out=0B scale=1.0 0ms"_qs);
}

} // namespace tulvo::testing

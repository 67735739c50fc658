#include "screenshotoverlay/OverlayLoupe.h"

#include "fakes/SettingsRig.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"

#include <QColorSpace>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tulvo::overlay_loupe_test {

TEST(OverlayLoupeState, AColourInAnotherSpaceIsReadOutInSRGB)
{
    // Half intensity in linear light is brighter once encoded for sRGB.
    QImage linear(4, 4, QImage::Format_RGB32);
    linear.fill(QColor(128, 128, 128));
    linear.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Linear));
    const std::optional<PixelColor> color = OverlayLoupe::pixelColor(linear, 2, QPointF(1, 1));
    ASSERT_TRUE(color);
    for (const int channel : {color->red, color->green, color->blue})
        EXPECT_LE(std::abs(channel - 188), 1) << channel;

    EXPECT_FALSE(OverlayLoupe::pixelColor(linear, 2, QPointF(2, 1))) << "outside the picture";
    EXPECT_FALSE(OverlayLoupe::pixelColor(QImage(), 1, QPointF(0, 0))) << "no picture";
}

TEST(OverlayLoupeState, TheZoomMovesOnlyWhileTheLoupeIsShownAndIsRememberedWhereItCanBe)
{
    settings_testing::SettingsRig settings;
    OverlayLoupe loupe(settings.service.get());
    ASSERT_EQ(loupe.zoom(), LoupeGeometry::defaultZoom);
    loupe.adjustZoom(1);
    EXPECT_EQ(loupe.zoom(), LoupeGeometry::defaultZoom) << "hidden";
    EXPECT_FALSE(settings.service->current<ScreenshotOverlaySettings>().loupeZoom);

    loupe.show(QPointF(5, 5));
    loupe.adjustZoom(1);
    EXPECT_EQ(loupe.zoom(), 16);
    EXPECT_EQ(settings.service->current<ScreenshotOverlaySettings>().loupeZoom, 16.0);
    EXPECT_EQ(OverlayLoupe(settings.service.get()).zoom(), 16) << "the next overlay starts there";

    // Without settings the zoom still moves, and nothing is kept.
    OverlayLoupe forgetful(nullptr);
    forgetful.show(QPointF(5, 5));
    forgetful.adjustZoom(-1);
    EXPECT_EQ(forgetful.zoom(), 4);
    forgetful.hide();
    EXPECT_FALSE(forgetful.point());
}

} // namespace tulvo::overlay_loupe_test

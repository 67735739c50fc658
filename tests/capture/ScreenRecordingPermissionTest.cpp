#include "capture/ScreenRecordingPermission.h"

#include "fakes/FakePermissionPlatform.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(ScreenRecordingPermission, AGrantedDesktopIsNeverAsked)
{
    FakePermissionPlatform platform;
    platform.screenCapture = true;
    ScreenRecordingPermission permission(platform);
    EXPECT_TRUE(permission.isGranted());
    EXPECT_TRUE(permission.ensureGranted());
    EXPECT_TRUE(platform.calls.isEmpty());
}

TEST(ScreenRecordingPermission, ARefusalAsksOnceAndStartsNothing)
{
    FakePermissionPlatform platform;
    ScreenRecordingPermission permission(platform);
    EXPECT_FALSE(permission.isGranted());
    EXPECT_TRUE(platform.calls.isEmpty());

    EXPECT_FALSE(permission.ensureGranted());
    EXPECT_EQ(platform.calls, QStringList{u"screenCapture"_qs});

    // A request answers what the desktop says afterwards.
    EXPECT_FALSE(permission.request());
    platform.screenCapture = true;
    EXPECT_TRUE(permission.request());
    EXPECT_EQ(platform.calls.size(), 3);
}

} // namespace tulvo::testing

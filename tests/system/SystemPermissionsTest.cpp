#include "system/SystemPermissions.h"

#include "fakes/FakePermissionPlatform.h"
#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

#include <QHash>

namespace tulvo::testing {

class SystemPermissionsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePermissionPlatform> platform = std::make_shared<FakePermissionPlatform>();
    const SystemPermissions permissions{platform};
};

TEST(SystemPermissionsModel, RawValuesTraitsAndOrder)
{
    using P = TulvoSystemPermission;
    struct Case {
        P permission;
        const char* raw;
        const char* icon;
        bool optional;
        bool relaunch;
    };
    const Case cases[] = {
        {P::accessibility, "accessibility", "accessibility", false, false},
        {P::screenRecording, "screenRecording", "camera.viewfinder", false, true},
        {P::microphone, "microphone", "mic", true, false},
        {P::camera, "camera", "video", true, false},
        {P::fullDiskAccess, "fullDiskAccess", "externaldrive", true, true},
    };
    ASSERT_EQ(SystemPermissions::allCases().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(SystemPermissions::allCases().at(i), c.permission);
        EXPECT_EQ(rawName(c.permission), QString::fromLatin1(c.raw));
        EXPECT_EQ(SystemPermissions::id(c.permission), QString::fromLatin1(c.raw));
        EXPECT_EQ(fromRaw<TulvoSystemPermission>(QString::fromLatin1(c.raw)), c.permission);
        EXPECT_EQ(SystemPermissions::iconName(c.permission), QString::fromLatin1(c.icon));
        EXPECT_EQ(SystemPermissions::isOptional(c.permission), c.optional);
        EXPECT_EQ(SystemPermissions::requiresRelaunch(c.permission), c.relaunch);
    }
    for (const char16_t* other : {u"Camera", u"ScreenRecording", u"", u"camera "})
        EXPECT_EQ(fromRaw<TulvoSystemPermission>(other), std::nullopt)
            << QStringView(other).toString().toStdString();
}

TEST(SystemPermissionsModel, VisiblePermissionsPerBuildTarget)
{
    using P = TulvoSystemPermission;
    const std::vector<P> all{P::accessibility, P::screenRecording, P::microphone, P::camera,
                             P::fullDiskAccess};
    const std::vector<P> sandboxed{P::screenRecording, P::microphone, P::camera};
    const std::pair<BuildTarget, std::vector<P>> cases[] = {
        {BuildTarget::tulvoDirect, all},         {BuildTarget::zembraDirect, all},
        {BuildTarget::tulvoAppStore, sandboxed}, {BuildTarget::zembraAppStore, sandboxed},
        {BuildTarget::dravoDirect, {}},          {BuildTarget::dravoAppStore, {}},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(SystemPermissions::visible(target), expected) << target.name().toStdString();
    EXPECT_EQ(SystemPermissions::visible(), all) << "this build is the direct channel";
}

TEST_F(SystemPermissionsTest, GrantStatesFollowTheDesktopsAnswers)
{
    using P = TulvoSystemPermission;
    // The desktop's answers, and what each permission then says.
    struct Case {
        const char* name;
        bool syntheticInput, trustedClient, screenCapture, microphone, camera, fullDisk;
        std::vector<std::pair<P, bool>> expected;
    };
    const Case cases[] = {
        {"nothing",
         false,
         false,
         false,
         false,
         false,
         false,
         {{P::accessibility, false},
          {P::screenRecording, false},
          {P::microphone, false},
          {P::camera, false},
          {P::fullDiskAccess, false}}},
        {"everything",
         true,
         true,
         true,
         true,
         true,
         true,
         {{P::accessibility, true},
          {P::screenRecording, true},
          {P::microphone, true},
          {P::camera, true},
          {P::fullDiskAccess, true}}},
        {"keystrokes without the accessibility bus",
         true,
         false,
         true,
         false,
         false,
         true,
         {{P::accessibility, false}, {P::screenRecording, true}, {P::fullDiskAccess, true}}},
        {"the accessibility bus without keystrokes",
         false,
         true,
         false,
         false,
         false,
         false,
         {{P::accessibility, false}}},
        {"a microphone only",
         false,
         false,
         false,
         true,
         false,
         false,
         {{P::microphone, true}, {P::camera, false}}},
        {"a camera only",
         false,
         false,
         false,
         false,
         true,
         false,
         {{P::microphone, false}, {P::camera, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->syntheticInput = c.syntheticInput;
        platform->trustedClient = c.trustedClient;
        platform->screenCapture = c.screenCapture;
        platform->microphone = c.microphone;
        platform->camera = c.camera;
        platform->fullDisk = c.fullDisk;
        for (const auto& [permission, granted] : c.expected)
            EXPECT_EQ(permissions.isGranted(permission), granted) << rawName(permission).toStdString();
        EXPECT_EQ(permissions.hasFullDiskAccess(), c.fullDisk);
    }
}

TEST_F(SystemPermissionsTest, SnapshotListsTheVisiblePermissionsWithTheirStateNow)
{
    using P = TulvoSystemPermission;
    using Row = SystemPermissions::Row;
    platform->microphone = true;
    platform->screenCapture = true;
    EXPECT_EQ(permissions.snapshot(BuildTarget::tulvoAppStore),
              (std::vector<Row>{{P::screenRecording, true}, {P::microphone, true}, {P::camera, false}}));
    EXPECT_EQ(permissions.snapshot(BuildTarget::tulvoDirect), (std::vector<Row>{{P::accessibility, false},
                                                                                {P::screenRecording, true},
                                                                                {P::microphone, true},
                                                                                {P::camera, false},
                                                                                {P::fullDiskAccess, false}}));
    EXPECT_TRUE(permissions.snapshot(BuildTarget::dravoDirect).empty());

    platform->camera = true;
    const auto rows = permissions.snapshot(BuildTarget::zembraAppStore);
    EXPECT_TRUE(rows.at(2).isGranted);
    EXPECT_EQ(rows.at(2).id(), u"camera"_qs);
}

TEST_F(SystemPermissionsTest, RequestsShowThePromptsThenOpenTheSettingsPageEvenWhenGranted)
{
    using P = TulvoSystemPermission;
    for (const P permission : SystemPermissions::allCases())
        platform->addresses[permission] = QUrl(u"settings://privacy/"_qs + rawName(permission));
    platform->microphone = true;

    const std::pair<P, QStringList> cases[] = {
        {P::accessibility, {u"trust"_qs, u"syntheticInput"_qs, u"open:settings://privacy/accessibility"_qs}},
        {P::screenRecording, {u"screenCapture"_qs, u"open:settings://privacy/screenRecording"_qs}},
        {P::microphone, {u"device:audio"_qs, u"open:settings://privacy/microphone"_qs}},
        {P::camera, {u"device:video"_qs, u"open:settings://privacy/camera"_qs}},
        {P::fullDiskAccess, {u"open:settings://privacy/fullDiskAccess"_qs}},
    };
    for (const auto& [permission, expected] : cases) {
        platform->calls.clear();
        permissions.requestAccessAndOpenSettings(permission);
        EXPECT_EQ(platform->calls, expected) << rawName(permission).toStdString();
    }
}

TEST_F(SystemPermissionsTest, APermissionWithoutASettingsPageOffersNoneAndOpensNothing)
{
    using P = TulvoSystemPermission;
    platform->addresses[P::camera] = QUrl(u"settings://privacy/camera"_qs);

    EXPECT_TRUE(permissions.canOpenSettings(P::camera));
    EXPECT_FALSE(permissions.canOpenSettings(P::microphone));
    permissions.openSettings(P::microphone);
    permissions.requestAccessAndOpenSettings(P::fullDiskAccess);
    EXPECT_TRUE(platform->calls.isEmpty());
    permissions.requestAccessAndOpenSettings(P::microphone);
    EXPECT_EQ(platform->calls, QStringList{u"device:audio"_qs});

    // Without a desktop: nothing is granted and nothing can be opened.
    const SystemPermissions none{nullptr};
    for (const P permission : SystemPermissions::allCases()) {
        EXPECT_FALSE(none.isGranted(permission));
        EXPECT_FALSE(none.canOpenSettings(permission));
        none.openSettings(permission);
        none.requestAccessAndOpenSettings(permission);
    }
    EXPECT_EQ(platform->calls, QStringList{u"device:audio"_qs});
}

TEST(SystemPermissionsTexts, FeatureListsSplitTrimAndAddTextExpansionWhereTheBuildHasIt)
{
    using P = TulvoSystemPermission;
    QHash<QString, QString> texts{
        {u"perm.camera.features"_qs, u"  Camera bubble \n\n\t Another feature  \n"_qs},
        {u"perm.microphone.features"_qs, u""_qs},
        {u"perm.accessibility.features"_qs, u"\n  \n"_qs},
        {u"perm.accessibility.features.expansion"_qs, u"Text expansion"_qs},
    };
    const auto text = [&](const QString& key) { return texts.value(key); };

    EXPECT_EQ(SystemPermissions::featureList(P::camera, BuildTarget::tulvoDirect, text),
              (QStringList{u"Camera bubble"_qs, u"Another feature"_qs}));
    EXPECT_TRUE(SystemPermissions::featureList(P::microphone, BuildTarget::tulvoDirect, text).isEmpty());
    EXPECT_EQ(SystemPermissions::featureList(P::accessibility, BuildTarget::tulvoDirect, text),
              QStringList{u"Text expansion"_qs});
    for (const BuildTarget& target : {BuildTarget::tulvoAppStore, BuildTarget::zembraDirect})
        EXPECT_TRUE(SystemPermissions::featureList(P::accessibility, target, text).isEmpty())
            << target.name().toStdString();
}

TEST(SystemPermissionsTexts, EveryPermissionHasItsTextsWithTheProductName)
{
    const auto manager = shippedLocalization();
    const Localizer& texts = *manager;
    for (const TulvoSystemPermission permission : SystemPermissions::allCases()) {
        SCOPED_TRACE(rawName(permission).toStdString());
        for (const QString& text : {SystemPermissions::title(permission, texts),
                                    SystemPermissions::usageDescription(permission, texts),
                                    SystemPermissions::settingsPaneName(permission, texts)}) {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.startsWith(u"perm."_qs)) << text.toStdString();
            EXPECT_FALSE(text.contains(u"{appName}"_qs)) << text.toStdString();
        }
        const QStringList features =
            SystemPermissions::featureList(permission, texts, BuildTarget::tulvoDirect);
        EXPECT_FALSE(features.isEmpty());
        for (const QString& feature : features)
            EXPECT_FALSE(feature.startsWith(u"perm."_qs)) << feature.toStdString();
    }
    EXPECT_TRUE(
        SystemPermissions::usageDescription(TulvoSystemPermission::camera, texts).startsWith(u"Tulvo "_qs));
    EXPECT_EQ(
        SystemPermissions::featureList(TulvoSystemPermission::accessibility, texts, BuildTarget::tulvoDirect)
            .last(),
        u"Text expansion of snippet abbreviations"_qs);
}

} // namespace tulvo::testing

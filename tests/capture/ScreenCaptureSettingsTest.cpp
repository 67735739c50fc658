#include "capture/ScreenCaptureSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tulvo::settings_testing {

namespace {

ScreenCaptureSettings everyFieldChanged()
{
    return {.screenshotDelaySeconds = 3,
            .cardEnabled = false,
            .cardCorner = CaptureCardCorner::topRight,
            .cardDismissSeconds = 0,
            .libraryLimit = 200,
            .elementSnap = false,
            .dropShadow = true};
}

} // namespace

TEST(ScreenCaptureSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<ScreenCaptureSettings>(),
              (ScreenCaptureSettings{.screenshotDelaySeconds = 7,
                                     .cardEnabled = false,
                                     .cardCorner = CaptureCardCorner::topLeft,
                                     .cardDismissSeconds = 4,
                                     .libraryLimit = 50,
                                     .elementSnap = false,
                                     .dropShadow = true}));
}

TEST(ScreenCaptureSettingsTest, ARecordWithEveryFieldChangedIsSavedAndLoadedAsItWas)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<ScreenCaptureSettings>(), ScreenCaptureSettings{});
    rig.service->update<ScreenCaptureSettings>([](ScreenCaptureSettings& s) { s = everyFieldChanged(); });
    EXPECT_EQ(rig.reloaded<ScreenCaptureSettings>(), everyFieldChanged());
    // Each in the kind it is read as.
    const UserDefaults reread = rig.reread();
    using V = UserDefaults::Value;
    EXPECT_EQ(reread.persistentObjectForKey(u"screenshotDelaySeconds"_qs), V(std::int64_t{3}));
    EXPECT_EQ(reread.persistentObjectForKey(u"captureCardEnabled"_qs), V(false));
    EXPECT_EQ(reread.persistentObjectForKey(u"captureCardCorner"_qs), V(u"topRight"_qs));
    EXPECT_EQ(reread.persistentObjectForKey(u"captureCardDismissSeconds"_qs), V(std::int64_t{0}));
    EXPECT_EQ(reread.persistentObjectForKey(u"captureLibraryLimit"_qs), V(std::int64_t{200}));
    EXPECT_EQ(reread.persistentObjectForKey(u"screenshotElementSnap"_qs), V(false));
    EXPECT_EQ(reread.persistentObjectForKey(u"screenshotDropShadow"_qs), V(true));
}

TEST(ScreenCaptureSettingsTest, TheElementSnapDefaultIsRegisteredWithTheUserDefaults)
{
    SettingsRig rig;
    const QString key = u"screenshotElementSnap"_qs;
    rig.service->current<ScreenCaptureSettings>();
    EXPECT_EQ(rig.defaults->objectForKey(key), UserDefaults::Value(true));
    EXPECT_EQ(rig.defaults->persistentObjectForKey(key), std::nullopt) << "registered, not written";
    for (const char* unregistered :
         {"screenshotDelaySeconds", "captureCardEnabled", "captureCardCorner", "captureCardDismissSeconds",
          "captureLibraryLimit", "screenshotDropShadow"})
        EXPECT_EQ(rig.defaults->objectForKey(QString::fromLatin1(unregistered)), std::nullopt)
            << unregistered;
}

// One stored value under one key, and how the loaded record differs from a fresh one.
TEST(ScreenCaptureSettingsTest, StoredValuesLoadWithTheirFallbacks)
{
    using V = UserDefaults::Value;
    using R = ScreenCaptureSettings;
    struct Case {
        const char* name;
        const char* key;
        V value;
        std::function<void(R&)> expect;
    };
    auto same = [](R&) {};
    const Case cases[] = {
        {"unknown corner", "captureCardCorner", u"middle"_qs, same},
        {"known corner", "captureCardCorner", u"topLeft"_qs,
         [](R& s) { s.cardCorner = CaptureCardCorner::topLeft; }},
        {"corner as a number", "captureCardCorner", V(std::int64_t{3}), same},
        {"delay as text", "screenshotDelaySeconds", u"7"_qs, same},
        {"delay as integer", "screenshotDelaySeconds", V(std::int64_t{7}),
         [](R& s) { s.screenshotDelaySeconds = 7; }},
        {"delay with a fraction", "screenshotDelaySeconds", 7.5, same},
        {"delay as a whole double", "screenshotDelaySeconds", 7.0,
         [](R& s) { s.screenshotDelaySeconds = 7; }},
        {"delay as a Boolean", "screenshotDelaySeconds", true, same},
        {"card seconds as text", "captureCardDismissSeconds", u"3"_qs, same},
        {"card seconds as integer", "captureCardDismissSeconds", V(std::int64_t{3}),
         [](R& s) { s.cardDismissSeconds = 3; }},
        {"library limit as text", "captureLibraryLimit", u"3"_qs, same},
        {"library limit", "captureLibraryLimit", V(std::int64_t{100}), [](R& s) { s.libraryLimit = 100; }},
        {"card off", "captureCardEnabled", false, [](R& s) { s.cardEnabled = false; }},
        {"card off as text", "captureCardEnabled", u"NO"_qs, same},
        {"card off as integer", "captureCardEnabled", V(std::int64_t{0}), same},
        // The two switches read any stored kind the way the user defaults convert it.
        {"snap off as text", "screenshotElementSnap", u"NO"_qs, [](R& s) { s.elementSnap = false; }},
        {"shadow on as integer", "screenshotDropShadow", V(std::int64_t{1}),
         [](R& s) { s.dropShadow = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        UserDefaults defaults(folder.filePath(u"settings.json"_qs));
        defaults.setObject(QString::fromLatin1(c.key), c.value);
        R expected;
        c.expect(expected);
        EXPECT_EQ(SettingsStore(defaults).load<R>(), expected);
    }
}

TEST(ScreenCaptureSettingsTest, SetWritesTheFieldAndTellsTheRecordsSubscribersOnce)
{
    SettingsRig rig;
    std::vector<ScreenCaptureSettings> heard;
    const Subscription subscription = rig.service->subscribe<ScreenCaptureSettings>(
        [&](const ScreenCaptureSettings&, const ScreenCaptureSettings& current) {
            heard.push_back(current);
        });
    rig.service->set(&ScreenCaptureSettings::screenshotDelaySeconds, 10);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.back().screenshotDelaySeconds, 10);
    EXPECT_EQ(rig.reloaded<ScreenCaptureSettings>().screenshotDelaySeconds, 10);
    rig.service->set(&ScreenCaptureSettings::screenshotDelaySeconds, 10);
    EXPECT_EQ(heard.size(), 1u) << "the same value again tells nobody";
}

} // namespace tulvo::settings_testing

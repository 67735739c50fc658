#include "capture/CaptureFileSettings.h"

#include "fakes/KeptStoredForms.h"
#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"

#include <gtest/gtest.h>

namespace tulvo::settings_testing {

TEST(CaptureFileSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<CaptureFileSettings>(),
              (CaptureFileSettings{.saveFolderBookmark = QByteArray("bookmark"),
                                   .saveFolderLegacyPath = u"~/Shots"_qs,
                                   .deleteSkipsConfirmation = true}));
}

TEST(CaptureFileSettingsTest, ARecordWithEveryFieldChangedIsSavedAndLoadedAsItWas)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<CaptureFileSettings>(), CaptureFileSettings{});
    const CaptureFileSettings changed{.saveFolderBookmark = QByteArray("\x01\x02mark", 6),
                                      .saveFolderLegacyPath = u"/srv/shots"_qs,
                                      .deleteSkipsConfirmation = true};
    rig.service->update<CaptureFileSettings>([&](CaptureFileSettings& s) { s = changed; });
    EXPECT_EQ(rig.reloaded<CaptureFileSettings>(), changed);

    // Forgetting the folder removes both keys; the confirmation flag turned back on is written.
    rig.service->update<CaptureFileSettings>([](CaptureFileSettings& s) { s = {}; });
    const UserDefaults reread = rig.reread();
    EXPECT_FALSE(reread.persistentObjectForKey(u"capture.saveFolderBookmark"_qs));
    EXPECT_FALSE(reread.persistentObjectForKey(u"capture.saveFolder"_qs));
    EXPECT_EQ(reread.persistentObjectForKey(u"capture.delete.skipConfirmation"_qs),
              UserDefaults::Value(false));
}

TEST(CaptureFileSettingsTest, TheStoredFormsAreReadAndKept)
{
    using V = UserDefaults::Value;
    using R = CaptureFileSettings;
    expectStoredFormsKept<R>({
        {"capture.saveFolderBookmark",
         V(QByteArray("\x01"
                      "bookmark")),
         [](const R& s) {
             return s.saveFolderBookmark == QByteArray("\x01"
                                                       "bookmark");
         }},
        {"capture.saveFolder", V(u"~/Shots"_qs),
         [](const R& s) { return s.saveFolderLegacyPath == u"~/Shots"_qs; }},
        {"capture.delete.skipConfirmation", V(true), [](const R& s) { return s.deleteSkipsConfirmation; }},
    });
    // Forms the capture code read but never wrote: a bookmark is data only, a path text only.
    expectStoredFormsKept<R>({
        {"capture.saveFolderBookmark", V(u"text"_qs), [](const R& s) { return !s.saveFolderBookmark; }},
        {"capture.saveFolder", V(QByteArray("data")), [](const R& s) { return !s.saveFolderLegacyPath; }},
        {"capture.delete.skipConfirmation", V(std::int64_t{1}),
         [](const R& s) { return s.deleteSkipsConfirmation; }},
    });
}

} // namespace tulvo::settings_testing

#include "editor/AnnotationEditorSettings.h"

#include "fakes/KeptStoredForms.h"
#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"

#include <gtest/gtest.h>

namespace tulvo::settings_testing {

namespace {

AnnotationEditorSettings everyFieldChanged()
{
    return {.styleDefaults = QByteArray(R"({"textFontSize":30,"version":4})"),
            .recentColors = QByteArray("[[0,1,0],[0.5,0.5,0.5]]")};
}

} // namespace

TEST(AnnotationEditorSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<AnnotationEditorSettings>(),
              (AnnotationEditorSettings{.styleDefaults = QByteArray(R"({"version":4})"),
                                        .recentColors = QByteArray("[[1,0,0]]")}));
}

TEST(AnnotationEditorSettingsTest, ARecordWithEveryFieldChangedIsSavedAndLoadedAsItWas)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<AnnotationEditorSettings>(), AnnotationEditorSettings{});
    rig.service->update<AnnotationEditorSettings>(
        [](AnnotationEditorSettings& s) { s = everyFieldChanged(); });
    EXPECT_EQ(rig.reloaded<AnnotationEditorSettings>(), everyFieldChanged());
    rig.service->set(&AnnotationEditorSettings::styleDefaults, std::nullopt);
    EXPECT_FALSE(rig.reread().persistentObjectForKey(u"annotationStyleDefaults"_qs))
        << "none removes the key";
    EXPECT_EQ(rig.reloaded<AnnotationEditorSettings>().recentColors, everyFieldChanged().recentColors);
}

TEST(AnnotationEditorSettingsTest, TheStoredFormsAreReadAndKept)
{
    using V = UserDefaults::Value;
    using R = AnnotationEditorSettings;
    expectStoredFormsKept<R>({
        {"annotationStyleDefaults", V(QByteArray(R"({"textFontSize":52,"version":4})")),
         [](const R& s) { return s.styleDefaults == QByteArray(R"({"textFontSize":52,"version":4})"); }},
        {"annotationRecentColors", V(QByteArray("[[0.5,0.1,0.7]]")),
         [](const R& s) { return s.recentColors == QByteArray("[[0.5,0.1,0.7]]"); }},
    });
    // Forms the editor read but never wrote: a style memory kept as text is none; recent colours kept
    // as text are their bytes.
    expectStoredFormsKept<R>({
        {"annotationStyleDefaults", V(u"{}"_qs), [](const R& s) { return !s.styleDefaults; }},
        {"annotationRecentColors", V(u"[[0.5,0.1,0.7]]"_qs),
         [](const R& s) { return s.recentColors == QByteArray("[[0.5,0.1,0.7]]"); }},
    });
}

} // namespace tulvo::settings_testing

// The recent custom colours: the quiet period before a use counts, the four-colour memory with
// near-duplicates merged, and the stored form.

#include "editor/RecentAnnotationColors.h"

#include "editor/AnnotationEditorSettings.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::recent_colors_testing {

using annotation::RGBAColor;
using editor::RecentAnnotationColors;

class RecentColorsFixture : public ::testing::Test {
protected:
    RecentAnnotationColors& recent()
    {
        if (!m_recent) m_recent = std::make_unique<RecentAnnotationColors>(*settings.service, mainQueue);
        return *m_recent;
    }
    void dropRecent() { m_recent.reset(); }
    // Stores the list as an earlier version left it, read by the next launch.
    void storeValue(const UserDefaults::Value& value)
    {
        defaults.setObject(kColorsKey, value);
        settings.reopen();
    }
    void storeRaw(const char* json) { storeValue(QByteArray(json)); }
    // The list as the next launch reads it from the file.
    std::vector<RGBAColor> stored() const
    {
        UserDefaults file(defaults.filePath());
        return RecentAnnotationColors::load(
            SettingsStore(file).load<AnnotationEditorSettings>().recentColors);
    }

    static inline const QString kColorsKey = QStringLiteral("annotationRecentColors");

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    settings_testing::SettingsRig settings;
    UserDefaults& defaults = *settings.defaults;

private:
    std::unique_ptr<RecentAnnotationColors> m_recent;
};

using RecentColorsTimingTest = RecentColorsFixture;

TEST_F(RecentColorsTimingTest, ABurstOfUsesCommitsOnlyTheLastColourOnceTheBurstHasBeenQuietLongEnough)
{
    QSignalSpy changed(&recent(), &RecentAnnotationColors::changed);
    const RGBAColor first{0.1, 0.2, 0.3, 1};
    const RGBAColor middle{0.4, 0.5, 0.6, 1};
    const RGBAColor last{0.7, 0.1, 0.9, 1};
    recent().noteUse(first);
    clock->advance(0.5);
    recent().noteUse(middle);
    clock->advance(0.7);
    recent().noteUse(last);
    clock->advance(0.79);
    EXPECT_TRUE(recent().colors().empty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(defaults.persistentObjectForKey(kColorsKey));

    clock->advance(0.02);
    EXPECT_EQ(recent().colors(), (std::vector<RGBAColor>{last}));
    EXPECT_EQ(changed.count(), 1);
    clock->advance(10);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RecentColorsTimingTest, AUseStillWaitingWhenTheListGoesIsNeverCommitted)
{
    recent().noteUse({0.1, 0.2, 0.3, 1});
    dropRecent();
    clock->advance(5);
    EXPECT_FALSE(defaults.persistentObjectForKey(kColorsKey));
}

using RecentColorsListTest = RecentColorsFixture;

TEST_F(RecentColorsListTest, KeepsTheFourNewestNewestFirstAndStoresThemForTheNextLaunch)
{
    const std::vector<RGBAColor> picked{
        {0.1, 0.1, 0.1, 1}, {0.2, 0.2, 0.2, 1}, {0.3, 0.3, 0.3, 1}, {0.4, 0.4, 0.4, 1}, {0.5, 0.5, 0.5, 1}};
    for (const RGBAColor& color : picked) {
        recent().noteUse(color);
        clock->advance(1);
    }
    const std::vector<RGBAColor> expected{picked[4], picked[3], picked[2], picked[1]};
    EXPECT_EQ(recent().colors(), expected);
    EXPECT_EQ(stored(), expected);

    dropRecent();
    EXPECT_EQ(recent().colors(), expected);
}

TEST_F(RecentColorsListTest, ANearDuplicateMovesToTheFrontWithItsNewValueAndTheListDoesNotGrow)
{
    const RGBAColor older{0.6, 0.2, 0.2, 1};
    const RGBAColor near{0.3, 0.3, 0.8, 1};
    const RGBAColor again{0.31, 0.29, 0.81, 1};
    recent().noteUse(near);
    clock->advance(1);
    recent().noteUse(older);
    clock->advance(1);
    recent().noteUse(again);
    clock->advance(1);
    EXPECT_EQ(recent().colors(), (std::vector<RGBAColor>{again, older}));
}

TEST_F(RecentColorsListTest, AlphaIsNotStoredAndComesBackAsOpaque)
{
    recent().noteUse({0.2, 0.4, 0.6, 0.5});
    clock->advance(1);
    EXPECT_EQ(stored(), (std::vector<RGBAColor>{{0.2, 0.4, 0.6, 1}}));
}

using RecentColorsStoredFormTest = RecentColorsFixture;

TEST_F(RecentColorsStoredFormTest, ReadsOnlyArraysOfArraysOfNumbers)
{
    struct Case {
        const char* stored;
        std::vector<RGBAColor> expected;
    };
    const Case cases[] = {
        {"[[1,0,0],[0.5]]", {{1, 0, 0, 1}}},
        {"[[0.1,0.2,0.3,0.9,7]]", {{0.1, 0.2, 0.3, 1}}},
        {"[[1,0,0],\"red\"]", {}},
        {"[[1,0,\"0\"]]", {}},
        {"[[1,0,0],{\"red\":1}]", {}},
        {"{\"colors\":[[1,0,0]]}", {}},
        {"not json", {}},
        {"[]", {}},
    };
    for (const Case& each : cases) {
        storeRaw(each.stored);
        EXPECT_EQ(stored(), each.expected) << each.stored;
    }
    // The same list kept as text reads the same; a number is no list.
    storeValue(QStringLiteral("[[1,0,0],[0.5]]"));
    EXPECT_EQ(stored(), (std::vector<RGBAColor>{{1, 0, 0, 1}}));
    storeValue(std::int64_t{3});
    EXPECT_TRUE(stored().empty());
}

TEST_F(RecentColorsStoredFormTest, AStoredValueOfTheWrongShapeIsReplacedByTheNextCommit)
{
    storeRaw("[[1,0,0],\"red\"]");
    EXPECT_TRUE(recent().colors().empty());
    recent().noteUse({0, 1, 0, 1});
    clock->advance(1);
    EXPECT_EQ(stored(), (std::vector<RGBAColor>{{0, 1, 0, 1}}));
}

TEST(RecentColorsSameColourTest, RedGreenAndBlueMustEachDifferByLessThanTwoHundredths)
{
    struct Case {
        RGBAColor other;
        bool same;
    };
    const RGBAColor red{1, 0.23, 0.19, 1};
    const Case cases[] = {
        {{1, 0.23, 0.19, 0.2}, true}, // alpha is not compared
        {{1, 0.24, 0.19, 1}, true},     {{0.99, 0.245, 0.175, 1}, true}, {{1, 0.26, 0.19, 1}, false},
        {{0.97, 0.23, 0.19, 1}, false}, {{1, 0.23, 0.22, 1}, false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(editor::isApproximately(red, each.other), each.same)
            << each.other.red << " " << each.other.green << " " << each.other.blue;
        EXPECT_EQ(editor::isApproximately(each.other, red), each.same);
    }
}

} // namespace tulvo::recent_colors_testing

#include "multimedia/CopySound.h"

#include "fakes/FakeCopySound.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::testing {

class CopySoundPlayerTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeCopySound::Plays> plays = std::make_shared<FakeCopySound::Plays>();
    int soundsMade = 0;
    CopySoundPlayer player{clock, [this] {
                               ++soundsMade;
                               return std::make_unique<FakeCopySound>(plays);
                           }};
};

TEST_F(CopySoundPlayerTest, CopiesCloserThanTheLimitMakeOneSound)
{
    struct Case {
        const char* name;
        std::vector<double> gaps; // seconds between one copy and the next
        int expectedPlays;
    };
    const std::vector<Case> cases{
        {"one copy", {}, 1},
        {"0.1 s apart", {0.1}, 1},
        {"0.2 s apart", {0.2}, 2},
        {"just under the limit apart", {0.14}, 1},
        // A copy that made no sound does not move the limit: the third is 0.2 s after the first sound.
        {"a burst at 0.1 s", {0.1, 0.1, 0.1}, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        clock->advance(10); // far from any earlier sound
        const int before = plays->count;
        player.setEnabled(true);
        player.copyStored();
        for (const double gap : test.gaps) {
            clock->advance(gap);
            player.copyStored();
        }
        EXPECT_EQ(plays->count - before, test.expectedPlays);
    }
}

TEST_F(CopySoundPlayerTest, NothingPlaysAndNoSoundIsLoadedWhileItIsOff)
{
    player.copyStored();
    player.setEnabled(true);
    player.setEnabled(false);
    clock->advance(1);
    player.copyStored();
    EXPECT_EQ(plays->count, 0);
    EXPECT_EQ(soundsMade, 0);

    // Turned on, the sound is loaded once for every later copy.
    player.setEnabled(true);
    player.copyStored();
    clock->advance(1);
    player.copyStored();
    EXPECT_EQ(plays->count, 2);
    EXPECT_EQ(soundsMade, 1);
}

} // namespace tulvo::testing

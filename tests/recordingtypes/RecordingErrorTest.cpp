#include "recordingtypes/RecordingError.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

// The log reads these texts as they stand; a writer's failure speaks for itself when it can.
TEST(RecordingErrorTest, EachErrorHasItsFixedDescription)
{
    using Kind = RecordingError::Kind;
    const struct {
        RecordingError error;
        const char* description;
    } cases[] = {
        {{Kind::writerFailed, std::nullopt}, "Video writing failed"},
        {{Kind::writerFailed, QStringLiteral("No space left on device")}, "No space left on device"},
        {{Kind::displayNotFound, std::nullopt}, "Display not found"},
        {{Kind::windowNotFound, std::nullopt}, "Window not found"},
        {{Kind::writerSetupFailed, std::nullopt}, "Could not configure the video writer"},
        {{Kind::noFramesCaptured, std::nullopt}, "No frames were captured"},
        {{Kind::noAudioCaptured, std::nullopt}, "No audio was captured"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.error.description().toStdString(), row.description);
}

} // namespace tulvo::testing

// Whether Live Text is offered: decided by the engine's availability, asked once and only when
// first wanted (asking loads the recognition engine).

#include "livetext/LiveTextImageSupport.h"

#include "fakes/FakeTextRecognizer.h"

#include <gtest/gtest.h>

namespace tulvo {

TEST(LiveTextImageSupport, TheAvailabilityIsAskedOnceWhenFirstWanted)
{
    struct Case {
        const char* name;
        bool hasEngine;
        std::optional<bool> available; // none: the engine has no recognizer to ask
        bool supported;
        int asked;
    };
    const Case cases[] = {
        {"no engine", false, std::nullopt, false, 0},
        {"no engine, a recognizer that would say yes", false, true, false, 0},
        {"an engine without a recognizer", true, std::nullopt, true, 0},
        {"an engine that can be used", true, true, true, 1},
        {"an engine that cannot", true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<FakeTextRecognizer> recognizer;
        if (c.available) {
            recognizer = std::make_shared<FakeTextRecognizer>();
            recognizer->setAvailable(*c.available);
        }
        const std::shared_ptr<const ImageAnalysisEngine> engine =
            c.hasEngine ? std::make_shared<const ImageAnalysisEngine>(recognizer, nullptr) : nullptr;
        const auto asked = [&] { return recognizer ? recognizer->availabilityQuestions() : 0; };
        const LiveTextImageSupport support(engine);
        EXPECT_EQ(asked(), 0) << "nothing is asked at construction";
        for (int question = 0; question < 3; ++question) {
            EXPECT_EQ(support.isSupported(), c.supported);
            EXPECT_EQ(support.engine(), c.supported ? engine : nullptr);
        }
        EXPECT_EQ(asked(), c.asked);
    }
}

} // namespace tulvo

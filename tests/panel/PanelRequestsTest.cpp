// The panel's requests agree with the features it is told of: a control shown without an answer, or
// an answer whose control is hidden, is caught before the panel is built.

#include "fakes/FakePanelRequests.h"

#include <gtest/gtest.h>

namespace tulvo::panel_requests_test {

TEST(PanelRequestsTest, EveryOfferedPlaceOfTheSettingsWindowHasTheWindowToOpen)
{
    FakePanelRequests fake;
    struct Case {
        const char* name;
        FeatureSet features;
        // The window's request taken away after the features gave it.
        bool dropWindow;
        // The feature the problem names; none when the requests are sound.
        std::optional<Feature> faulty;
    };
    const FeatureSet both{Feature::settingsWindow, Feature::clipboardSettings};
    const std::vector<Case> cases{
        {"window and categories page", both, false, std::nullopt},
        {"window without the categories page", {Feature::settingsWindow}, false, std::nullopt},
        {"neither", {}, false, std::nullopt},
        {"categories page without a window to show it",
         {Feature::clipboardSettings},
         false,
         Feature::clipboardSettings},
        {"both offered, nothing answers", both, true, Feature::settingsWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRequests requests = fake.requests(c.features);
        if (c.dropWindow) requests.settings = nullptr;
        const QString problem = requests.inconsistency();
        if (!c.faulty) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            continue;
        }
        EXPECT_TRUE(problem.contains(rawName(*c.faulty) + QStringLiteral(" is a feature without an answer")))
            << problem.toStdString();
    }
}

} // namespace tulvo::panel_requests_test

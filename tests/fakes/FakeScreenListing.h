#pragma once

// Displays for tests: a list and a primary display's scale, both set by the test.

#include "capture/ScreenListing.h"

namespace tulvo {

class FakeScreenListing final : public ScreenListing {
public:
    std::vector<ListedScreen> screens() const override { return listed; }
    std::optional<double> primaryScale() const override { return primary; }

    std::vector<ListedScreen> listed;
    // None: there is no primary display.
    std::optional<double> primary;
};

} // namespace tulvo

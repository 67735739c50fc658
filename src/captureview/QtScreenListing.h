#pragma once

#include "capture/ScreenListing.h"

namespace tulvo {

// The displays Qt knows (QGuiApplication::screens(), each QScreen's devicePixelRatio). Main thread.
class QtScreenListing final : public ScreenListing {
public:
    std::vector<ListedScreen> screens() const override;
    std::optional<double> primaryScale() const override;
};

} // namespace tulvo

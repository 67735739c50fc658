#pragma once

#include "settings/DesktopAppearance.h"

namespace tulvo {

// The desktop's look as a test sets it.
class FakeDesktopAppearance final : public DesktopAppearance {
public:
    bool systemIsDark() const override { return dark; }

    bool dark = false;
};

} // namespace tulvo

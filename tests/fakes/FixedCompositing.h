#pragma once

// A desktop that always gives the same answer to whether it composites windows.

#include "ui/DesktopCompositing.h"

namespace tulvo::testing {

class FixedCompositing final : public DesktopCompositing {
public:
    explicit FixedCompositing(bool composites) : m_composites(composites) {}
    bool desktopComposites() override { return m_composites; }

private:
    bool m_composites;
};

} // namespace tulvo::testing

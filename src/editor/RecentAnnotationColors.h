#pragma once

// The last four custom colours people picked in any editor, newest first, kept under
// "annotationRecentColors" (arrays of red, green, blue in 0...1). A use is committed 0.8 s after the
// last one, so dragging through a colour picker records only where it stopped. One per process.

#include "annotation/RGBAColor.h"
#include "core/Clock.h"
#include "core/Lifetime.h"

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
class MainQueue;
class UserDefaults;
} // namespace tulvo

namespace tulvo::editor {

class RecentAnnotationColors {
public:
    static constexpr int kCapacity = 4;
    static constexpr double kCommitDelay = 0.8;

    RecentAnnotationColors(UserDefaults& defaults, std::shared_ptr<MainQueue> mainQueue);

    const std::vector<annotation::RGBAColor>& colors() const { return m_colors; }
    // A custom colour was used; it joins the list once no other use follows within the delay.
    void noteUse(const annotation::RGBAColor& color);

private:
    void commit(const annotation::RGBAColor& color);

    UserDefaults& m_defaults;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::vector<annotation::RGBAColor> m_colors;
    Cancellable m_pending;
    Lifetime m_lifetime;
};

} // namespace tulvo::editor

#include "panelview/PanelChromeLayout.h"
#include "panelview/MultiSelectionBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tulvo::chrome_layout_testing {

using namespace panel_layout;

TEST(PanelBottomOverlayTest, ToastAndBarInsets)
{
    struct Case {
        PanelDisplayMode mode;
        bool preview;
        bool capsule;
        double toast;
        double bar;
    };
    using M = PanelDisplayMode;
    const std::vector<Case> cases{
        {M::window, false, false, 18, 18},    {M::window, true, false, 64, 64},
        {M::bottomBar, false, false, 18, 70}, {M::topBar, true, false, 18, 70},
        {M::window, false, true, 58, 18},     {M::window, true, true, 104, 64},
        {M::bottomBar, false, true, 110, 70}, {M::topBar, true, true, 110, 70},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(rawName(c.mode).toStdString()) +
                                 " preview=" + std::to_string(c.preview) +
                                 " capsule=" + std::to_string(c.capsule);
        EXPECT_EQ(PanelBottomOverlay::toastInset(c.mode, c.preview, c.capsule), c.toast) << name;
        EXPECT_EQ(PanelBottomOverlay::multiSelectionBarInset(c.mode, c.preview), c.bar) << name;
        // With the capsule up, the toast clears the 32-pt capsule and an 8-pt gap.
        if (c.capsule) {
            EXPECT_EQ(c.toast, c.bar + MultiSelectionBar::kCapsuleHeight + 8) << name;
        }
    }
}

TEST(PanelBottomOverlayTest, TheBarShowsFromTwoClips)
{
    EXPECT_FALSE(PanelBottomOverlay::capsuleShown(0));
    EXPECT_FALSE(PanelBottomOverlay::capsuleShown(1));
    EXPECT_TRUE(PanelBottomOverlay::capsuleShown(2));
    EXPECT_TRUE(PanelBottomOverlay::capsuleShown(40));
}

TEST(PanelChromeLayoutTest, TabsOverflowOnlyOnceMeasured)
{
    struct Case {
        double content;
        double container;
        bool overflow;
    };
    const std::vector<Case> cases{
        {500, 0, false}, // not measured yet: the button starts inside the strip
        {0, 0, false},    {200, 300, false}, {266, 300, false}, // 266 + 34 fits exactly
        {267, 300, true}, {400, 300, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabsOverflow(c.content, c.container), c.overflow) << c.content << " in " << c.container;
}

TEST(PanelChromeLayoutTest, ListWidthDragCountsFromTheWidthAtItsStart)
{
    // The model's clamp, as the divider's receiver sees it.
    double stored = 340;
    const auto store = [&stored](double asked) {
        stored = std::clamp(asked, kMinimumListWidth, kMaximumListWidth);
    };
    ListWidthDrag drag;
    EXPECT_FALSE(drag.isDragging());
    store(drag.changed(300, stored));
    EXPECT_EQ(stored, 520);
    EXPECT_TRUE(drag.isDragging());
    store(drag.changed(200, stored)); // 340 + 200 = 540, still past the limit
    EXPECT_EQ(stored, 520);
    store(drag.changed(100, stored));
    EXPECT_EQ(stored, 440);
    store(drag.changed(-200, stored));
    EXPECT_EQ(stored, 260);
    drag.ended();
    EXPECT_FALSE(drag.isDragging());
    // The next drag starts from the width the first one left.
    store(drag.changed(15, stored));
    EXPECT_EQ(stored, 275);
}

TEST(PanelChromeLayoutTest, SizesAndArrangementFollowThePreview)
{
    EXPECT_EQ(windowMinimumSize(true), (MinimumSize{560, 360}));
    EXPECT_EQ(windowMinimumSize(false), (MinimumSize{200, 300}));
    EXPECT_EQ(topBarArrangement(true), TopBarArrangement::oneRow);
    EXPECT_EQ(topBarArrangement(false), TopBarArrangement::twoRows);
    EXPECT_FALSE(searchRingShown(QString()));
    EXPECT_TRUE(searchRingShown(QStringLiteral(" ")));
}

} // namespace tulvo::chrome_layout_testing

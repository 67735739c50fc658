#include "recordingsession/RecordingAnnotationToolbarPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::recording_toolbar_placement_testing {

TEST(RecordingAnnotationToolbarPlacementTest, PlacesTheBarNextToTheAnchorInsideTheFreeFrame)
{
    // Two displays side by side; the first has a 30-pixel panel at its top and 40 at its bottom.
    const std::vector<RecordingToolbarScreen> screens{
        {QRect(0, 0, 1440, 900), QRect(0, 30, 1440, 830)},
        {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)},
    };
    const QSize bar(300, 36);
    struct Case {
        const char* name;
        QRect anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {"below and left-aligned", QRect(400, 300, 420, 46), QPoint(400, 354)},
        // The free frame ends at 860: a bar ending at 854 is still more than 2 inside it.
        {"just fits below", QRect(400, 764, 420, 46), QPoint(400, 818)},
        {"near the bottom goes above", QRect(400, 780, 420, 46), QPoint(400, 736)},
        {"against the right edge", QRect(1300, 300, 140, 46), QPoint(1132, 354)},
        {"against the left edge", QRect(0, 300, 420, 46), QPoint(8, 354)},
        {"on the second display", QRect(1500, 100, 420, 46), QPoint(1500, 154)},
        // Off every display the anchor bounds the bar: always above, pulled in from its right.
        {"off every display", QRect(5000, 5000, 200, 46), QPoint(4892, 4956)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingAnnotationToolbarPlacement::placement(bar, c.anchor, screens), c.expected);
    }
}

TEST(RecordingAnnotationToolbarPlacementTest, ABarWiderThanTheFreeFrameStartsLeftOfIt)
{
    const std::vector<RecordingToolbarScreen> screens{{QRect(0, 0, 400, 300), QRect(0, 0, 400, 300)}};
    EXPECT_EQ(RecordingAnnotationToolbarPlacement::placement(QSize(500, 36), QRect(20, 20, 100, 40), screens),
              QPoint(-108, 68));
}

} // namespace tulvo::recording_toolbar_placement_testing

#include "archivesettings/ArchiveRunScreens.h"

#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <climits>

namespace tulvo {

namespace archive_run_screens_test {

struct ProgressCase {
    const char* name;
    std::int64_t done;
    std::int64_t total;
    bool stopping;
    bool stoppable;
    int maximum; // 0: the busy bar
    int value;
    QString line;
};

} // namespace archive_run_screens_test

using namespace archive_run_screens_test;

class ArchiveRunScreensTest : public ::testing::Test {
protected:
    ArchiveRunScreensTest() { testing::widgetApplication(); }
    KeyLocalizer texts;
};

// The bar is busy until the clips are counted, then shows done of total without wrapping; a stop
// asked of a run that can stop takes over the line, counting or not.
TEST_F(ArchiveRunScreensTest, ProgressShowsCountsOrTheStop)
{
    const std::int64_t huge = std::int64_t(INT_MAX) + 10;
    const ProgressCase cases[] = {
        {"counting", 0, 0, false, true, 0, -1, "counting"},
        {"a total below 1", 3, -1, false, true, 0, -1, "counting"},
        {"under way", 2, 5, false, true, 5, 2, "progress|2|5"},
        {"past the total counted", 7, 5, false, true, 5, 5, "progress|7|5"},
        {"beyond int", huge, huge, false, true, INT_MAX, INT_MAX, QStringLiteral("progress|%1|%1").arg(huge)},
        {"stopping", 2, 5, true, true, 5, 2, "stopping"},
        {"stopping while counting", 0, 0, true, true, 0, -1, "stopping"},
        {"a run that cannot stop", 2, 5, true, false, 5, 2, "progress|2|5"},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveProgressScreen screen(texts, {QStringLiteral("counting"), QStringLiteral("progress"),
                                             c.stoppable ? QStringLiteral("stopping") : QString()});
        screen.showProgress(c.done, c.total, c.stopping);
        EXPECT_EQ(screen.bar()->minimum(), 0);
        EXPECT_EQ(screen.bar()->maximum(), c.maximum);
        if (c.maximum > 0) {
            EXPECT_EQ(screen.bar()->value(), c.value);
        }
        EXPECT_EQ(screen.line()->text(), c.line);
    }
}

// The glyph and line follow each outcome; the details show after a success only, and come back after
// a failure shown on the same screen.
TEST_F(ArchiveRunScreensTest, OutcomeShowsTheDetailsOfASuccessOnly)
{
    ArchiveOutcomeScreen screen;
    auto* details = new QLabel(QStringLiteral("3 inserted"));
    screen.setSuccessDetails(details);
    EXPECT_EQ(details->parentWidget(), &screen);
    screen.show();

    screen.showFailed(QStringLiteral("failed"));
    EXPECT_FALSE(screen.glyph()->succeeded());
    EXPECT_TRUE(screen.line()->isVisible());
    EXPECT_EQ(screen.line()->text(), QStringLiteral("failed"));
    EXPECT_FALSE(details->isVisible());

    screen.showSucceeded({});
    EXPECT_TRUE(screen.glyph()->succeeded());
    EXPECT_FALSE(screen.line()->isVisible()) << "no line for an empty text";
    EXPECT_TRUE(details->isVisible());

    screen.showSucceeded(QStringLiteral("done|4"));
    EXPECT_TRUE(screen.line()->isVisible());
    EXPECT_EQ(screen.line()->text(), QStringLiteral("done|4"));
    // The details sit under the line.
    EXPECT_GT(details->geometry().top(), screen.line()->geometry().top());
}

} // namespace tulvo

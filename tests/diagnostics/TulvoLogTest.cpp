#include "diagnostics/TulvoLog.h"
#include "fakes/FakeSyntheticEvents.h"

#include <gtest/gtest.h>

namespace tulvo {

class TulvoLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TulvoLog::setSink([this](const QString& line) { lines.push_back(line); });
    }
    void TearDown() override { TulvoLog::setSink({}); }

    std::vector<QString> lines;
    FakeApplicationControl applications;
};

TEST_F(TulvoLogTest, EachTopicHasItsPrefixAndTheMessageIsVerbatim)
{
    const QString message = QStringLiteral("100% done %s %n");
    TulvoLog::paste(message);
    TulvoLog::key(message);
    TulvoLog::app(message);
    TulvoLog::plain(QStringLiteral("[Tulvo] ") + message);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], QStringLiteral("[Tulvo][Paste] 100% done %s %n"));
    EXPECT_EQ(lines[1], QStringLiteral("[Tulvo][Key] 100% done %s %n"));
    EXPECT_EQ(lines[2], QStringLiteral("[Tulvo][App] 100% done %s %n"));
    EXPECT_EQ(lines[3], QStringLiteral("[Tulvo] 100% done %s %n"));
}

TEST_F(TulvoLogTest, RunningApplicationDescriptions)
{
    RunningApplication editor;
    editor.processID = 100;
    editor.bundleID = QStringLiteral("com.example.editor");
    editor.name = QStringLiteral("Editor");
    RunningApplication anonymous;
    anonymous.processID = 7;
    applications.bringToFront(100);
    applications.setTerminated(7, true);

    EXPECT_EQ(TulvoLog::runningAppDescription(std::nullopt, applications), QStringLiteral("nil"));
    EXPECT_EQ(TulvoLog::runningAppDescription(editor, applications),
              QStringLiteral("Editor (com.example.editor) pid=100 active=true terminated=false"));
    EXPECT_EQ(TulvoLog::runningAppDescription(anonymous, applications),
              QStringLiteral("? (?) pid=7 active=false terminated=true"));
}

} // namespace tulvo

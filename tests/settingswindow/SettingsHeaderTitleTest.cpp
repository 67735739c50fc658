#include "SettingsWindowFixture.h"

#include "settingswindow/SettingsHeaderTitle.h"
#include "settingswindow/SettingsPages.h"
#include "system/CaptureSharingSettings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <vector>

namespace tulvo {

TEST(TitleClickCounter, OpensOnTheFifthQuickClickAndAPauseStartsAgain)
{
    struct Case {
        const char* name;
        // Seconds between one click and the next.
        std::vector<double> gaps;
        // Whether each click opens the prompt.
        std::vector<bool> opens;
    };
    const std::vector<Case> cases{
        {"five clicks 1.4 s apart", {0, 1.4, 1.4, 1.4, 1.4}, {false, false, false, false, true}},
        {"a pause of 1.5 s restarts the count; that click is the first",
         {0, 1, 1, 1.5, 1, 1, 1, 1},
         {false, false, false, false, false, false, false, true}},
        {"after the prompt the count is 0: five more open it again",
         {0, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
         {false, false, false, false, true, false, false, false, false, true}},
        {"the very first click counts one", {0, 0.2, 0.2, 0.2}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleClickCounter counter;
        double now = 100;
        for (std::size_t i = 0; i < c.gaps.size(); ++i) {
            now += c.gaps[i];
            EXPECT_EQ(counter.registerClick(now), c.opens[i]) << "click " << i + 1;
        }
    }
}

class SettingsHeaderTitleTest : public SettingsWindowFixture {
protected:
    SettingsHeaderTitleTest()
    {
        root = std::make_unique<SettingsRootView>(windowDeps);
        registerSettingsPages(*root);
        root->resize(700, 580);
        root->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    }

    void clickTitle(int times, double secondsApart = 0.3)
    {
        for (int i = 0; i < times; ++i) {
            if (i > 0) clock->advance(secondsApart);
            QTest::mouseClick(root->headerTitle()->label(), Qt::LeftButton, {},
                              root->headerTitle()->label()->rect().center());
        }
    }

    QMessageBox* prompt() const { return root->headerTitle()->prompt(); }

    void press(const char* button)
    {
        ASSERT_NE(prompt(), nullptr);
        auto* found = prompt()->findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        found->click();
        QCoreApplication::processEvents();
    }

    bool visible() const { return settings.current<CaptureSharingSettings>().visibleToOtherApps; }

    SettingsWindowDeps windowDeps = deps();
    std::unique_ptr<SettingsRootView> root;
};

TEST_F(SettingsHeaderTitleTest, FiveQuickClicksOnTheTitleOfferToShowTheCaptureWindowsAndConfirmingStoresIt)
{
    clickTitle(4);
    EXPECT_EQ(prompt(), nullptr);
    clickTitle(1);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(prompt()->text(), u"Capture visibility"_qs);
    EXPECT_EQ(prompt()->informativeText(),
              texts->string(QStringLiteral("settings.captureDemo.enableMessage")));
    keep(root->grab().toImage(), QStringLiteral("settings-header"));
    keep(prompt()->grab().toImage(), QStringLiteral("capture-visibility-prompt"));
    press("confirm");
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_TRUE(visible());
    // Saved under the key the capture windows follow.
    EXPECT_EQ(UserDefaults(defaults.filePath()).objectForKey(u"captureProcessVisibleToOtherApps"_qs),
              std::optional<UserDefaults::Value>(true));

    // The next prompt offers the way back.
    clock->advance(2);
    clickTitle(5);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(prompt()->informativeText(),
              texts->string(QStringLiteral("settings.captureDemo.disableMessage")));
    auto* confirm = prompt()->findChild<QAbstractButton*>(QStringLiteral("confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), u"Hide from Captures"_qs);
    press("confirm");
    EXPECT_FALSE(visible());
}

TEST_F(SettingsHeaderTitleTest, CancelLeavesTheValueAndSlowClicksNeverOpenThePrompt)
{
    clickTitle(5, TitleClickCounter::kQuickClickSeconds);
    EXPECT_EQ(prompt(), nullptr);

    clickTitle(5);
    ASSERT_NE(prompt(), nullptr);
    press("cancel");
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(visible());
    EXPECT_FALSE(defaults.persistentObjectForKey(u"captureProcessVisibleToOtherApps"_qs));
}

} // namespace tulvo

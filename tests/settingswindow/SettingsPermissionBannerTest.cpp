#include "settingswindow/SettingsPermissionBanner.h"

#include "settingswindow/SettingsWindowFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tulvo {
namespace settings_permission_banner_test {

// A page: the banner above a first group, in a column with spacing between its blocks.
class SettingsPermissionBannerTest : public SettingsWindowFixture {
protected:
    static constexpr int kSpacing = 22;

    void SetUp() override
    {
        windowDeps = std::make_unique<SettingsWindowDeps>(deps());
        root = std::make_unique<SettingsRootView>(*windowDeps);
    }
    void TearDown() override
    {
        page.reset();
        root.reset();
        clock->close();
    }
    SettingsPermissionBanner& open(TulvoSystemPermission permission = TulvoSystemPermission::screenRecording)
    {
        page = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(page.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kSpacing);
        auto* made = new SettingsPermissionBanner(permission, *root);
        column->addWidget(made);
        firstGroup = new QWidget;
        firstGroup->setFixedHeight(40);
        column->addWidget(firstGroup);
        column->addStretch(1);
        page->resize(560, 400);
        page->show();
        return *made;
    }
    void advance(double seconds) { clock->advance(seconds); }
    bool shown(const SettingsPermissionBanner& banner) const { return banner.isVisible(); }
    // Where the first group starts once the page has laid itself out again.
    int firstGroupTop()
    {
        page->layout()->activate();
        return firstGroup->y();
    }

    std::unique_ptr<SettingsWindowDeps> windowDeps;
    std::unique_ptr<SettingsRootView> root;
    std::unique_ptr<QWidget> page;
    QWidget* firstGroup = nullptr;
};

TEST_F(SettingsPermissionBannerTest, AGrantedPermissionShowsNothingAndLeavesNoGapButIsStillWatched)
{
    permissionPlatform->screenCapture = true;
    SettingsPermissionBanner& banner = open();
    EXPECT_TRUE(banner.isGranted());
    EXPECT_FALSE(shown(banner));
    EXPECT_EQ(firstGroupTop(), 0) << "the first group starts at the top";
    EXPECT_TRUE(banner.isPolling());

    // Withdrawn while the page stays open: seen at the next check, two seconds on.
    permissionPlatform->screenCapture = false;
    advance(SettingsPermissionBanner::kPollSeconds - 0.1);
    EXPECT_FALSE(shown(banner)) << "no check before its time";
    advance(0.1);
    EXPECT_TRUE(shown(banner));
    EXPECT_FALSE(banner.isGranted());
    EXPECT_GT(firstGroupTop(), banner.height()) << "the banner stands above the first group";

    // And granted again at a later check.
    permissionPlatform->screenCapture = true;
    advance(SettingsPermissionBanner::kPollSeconds);
    EXPECT_FALSE(shown(banner));
    EXPECT_EQ(firstGroupTop(), 0);
}

TEST_F(SettingsPermissionBannerTest, AMissingPermissionIsNamedWithWhatItIsFor)
{
    SettingsPermissionBanner& banner = open();
    EXPECT_TRUE(shown(banner));
    const QString title = texts->string(QStringLiteral("perm.screenRecording.title"));
    EXPECT_EQ(banner.titleLabel()->text(),
              texts->text(QStringLiteral("capture.permissionBanner.title"), title));
    EXPECT_TRUE(banner.titleLabel()->text().contains(title));
    EXPECT_EQ(banner.messageLabel()->text(), texts->string(QStringLiteral("perm.screenRecording.usage")));
    EXPECT_FALSE(banner.remedyLabel()->isVisible());
    // This desktop has no settings page for it: there is no button that could do nothing.
    EXPECT_FALSE(banner.grantButton()->isVisible());
}

TEST_F(SettingsPermissionBannerTest, TheGrantButtonAsksButLeavesHidingToTheNextCheck)
{
    permissionPlatform->addresses[TulvoSystemPermission::microphone] =
        QUrl(QStringLiteral("settings://microphone"));
    SettingsPermissionBanner& banner = open(TulvoSystemPermission::microphone);
    ASSERT_TRUE(banner.grantButton()->isVisible());
    EXPECT_EQ(banner.grantButton()->text(), texts->string(QStringLiteral("permission.grant")));

    permissionPlatform->microphone = true;
    banner.grantButton()->click();
    EXPECT_EQ(permissionPlatform->calls,
              (QStringList{QStringLiteral("device:audio"), QStringLiteral("open:settings://microphone")}));
    EXPECT_TRUE(shown(banner)) << "the button itself hides nothing";
    advance(SettingsPermissionBanner::kPollSeconds);
    EXPECT_FALSE(shown(banner));
}

TEST_F(SettingsPermissionBannerTest, ComingBackToTheApplicationChecksAtOnce)
{
    SettingsPermissionBanner& banner = open();
    ASSERT_TRUE(shown(banner));
    permissionPlatform->screenCapture = true;
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(shown(banner)) << "only becoming active checks";
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(shown(banner));
}

TEST_F(SettingsPermissionBannerTest, LeavingThePageStopsTheChecksAndComingBackChecksAtOnce)
{
    SettingsPermissionBanner& banner = open();
    ASSERT_TRUE(banner.isPolling());
    const int scheduled = clock->pendingWorkCount();
    page->hide();
    EXPECT_FALSE(banner.isPolling());
    EXPECT_EQ(clock->pendingWorkCount(), scheduled - 1) << "the waiting check is called off";

    // While the page is away nothing is read: the sentinel grant goes unseen.
    permissionPlatform->screenCapture = true;
    advance(10 * SettingsPermissionBanner::kPollSeconds);
    EXPECT_FALSE(banner.isGranted());

    page->show();
    EXPECT_TRUE(banner.isPolling());
    EXPECT_TRUE(banner.isGranted()) << "checked at once, without waiting for a poll";
    EXPECT_FALSE(shown(banner));

    // Still polled after the return, once per interval.
    permissionPlatform->screenCapture = false;
    advance(SettingsPermissionBanner::kPollSeconds);
    EXPECT_TRUE(shown(banner));
}

TEST_F(SettingsPermissionBannerTest, WhereTheDesktopCannotGiveItTheBannerSaysWhatToDoInsteadOfOfferingAButton)
{
    struct Case {
        PermissionObstacle obstacle;
        const char* key;
    };
    for (const Case& each : {Case{PermissionObstacle::noDisplay, "perm.obstacle.noDisplay"},
                             Case{PermissionObstacle::waylandSession, "perm.obstacle.waylandSession"}}) {
        // Nothing to ask for on this desktop, and yet capture cannot work.
        permissionPlatform->screenCapture = true;
        permissionPlatform->obstacles[TulvoSystemPermission::screenRecording] = each.obstacle;
        permissionPlatform->addresses[TulvoSystemPermission::screenRecording] =
            QUrl(QStringLiteral("settings://x"));
        SettingsPermissionBanner& banner = open();
        EXPECT_TRUE(shown(banner));
        EXPECT_TRUE(banner.remedyLabel()->isVisible());
        EXPECT_EQ(banner.remedyLabel()->text(), texts->string(QString::fromLatin1(each.key)));
        EXPECT_NE(banner.remedyLabel()->text(), QString::fromLatin1(each.key)) << "the text exists";
        EXPECT_FALSE(banner.grantButton()->isVisible());
        EXPECT_FALSE(banner.isGranted());
    }

    // Without an obstacle the granted permission shows nothing.
    permissionPlatform->obstacles.clear();
    SettingsPermissionBanner& banner = open();
    EXPECT_FALSE(shown(banner));
}

TEST_F(SettingsPermissionBannerTest, ABannerThatIsGoneLeavesNoCheckBehind)
{
    const int before = clock->pendingWorkCount();
    open();
    EXPECT_EQ(clock->pendingWorkCount(), before + 1) << "the next check waits";
    page.reset();
    EXPECT_EQ(clock->pendingWorkCount(), before);
    advance(3 * SettingsPermissionBanner::kPollSeconds);
    EXPECT_EQ(clock->pendingWorkCount(), before);
}

} // namespace settings_permission_banner_test
} // namespace tulvo

#include "capturesettings/CaptureCardRows.h"

#include "capture/ScreenCaptureSettings.h"
#include "capturesettings/CaptureSaveFolderRow.h"
#include "fakes/FakeCaptureSettingsRequests.h"
#include "interfacesettings/LookSettings.h"
#include "panelsettings/RenderedLook.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPermissionBanner.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace tulvo {
namespace capture_card_rows_test {

class CaptureCardRowsTest : public SettingsWindowFixture {
protected:
    void SetUp() override
    {
        windowDeps = std::make_unique<SettingsWindowDeps>(deps());
        root = std::make_unique<SettingsRootView>(*windowDeps);
    }
    void TearDown() override
    {
        group.reset();
        root.reset();
        clock->close();
    }
    SettingsGroupView& openGroup()
    {
        group.reset(captureCardGroup(*root));
        return *group;
    }
    template <typename Widget> Widget* named(QWidget& inside, const char* name)
    {
        return inside.findChild<Widget*>(QString::fromLatin1(name));
    }
    QComboBox* corner() { return named<QComboBox>(*group, capture_card_rows::kCornerPickerName); }
    QComboBox* dismiss() { return named<QComboBox>(*group, capture_card_rows::kDismissPickerName); }
    SettingsSwitch* toggle() { return named<SettingsSwitch>(*group, capture_card_rows::kSwitchName); }
    // Whether the corner and dismiss rows are there for the user.
    bool extrasShown() { return !corner()->isHidden() && corner()->isVisibleTo(group.get()); }

    std::unique_ptr<SettingsWindowDeps> windowDeps;
    std::unique_ptr<SettingsRootView> root;
    std::unique_ptr<SettingsGroupView> group;
};

TEST_F(CaptureCardRowsTest, NothingStoredShowsTheCardOnAtTheBottomRightForTenSeconds)
{
    SettingsGroupView& shown = openGroup();
    EXPECT_EQ(shown.anchor(), SettingsAnchor::captureCard);
    ASSERT_TRUE(toggle() && corner() && dismiss());
    EXPECT_TRUE(toggle()->isChecked());
    EXPECT_TRUE(extrasShown());
    EXPECT_EQ(corner()->currentData().toString(), QStringLiteral("bottomRight"));
    EXPECT_EQ(corner()->currentText(), texts->string(QStringLiteral("card.corner.bottomRight")));
    EXPECT_EQ(dismiss()->currentData().toLongLong(), 10);

    // The corners in their order, each titled by its own key.
    ASSERT_EQ(corner()->count(), 4);
    for (int index = 0; index < 4; ++index) {
        const QString raw = rawName(kAllCaptureCardCorners[std::size_t(index)]);
        EXPECT_EQ(corner()->itemData(index).toString(), raw);
        EXPECT_EQ(corner()->itemText(index), texts->string(QStringLiteral("card.corner.") + raw));
    }
}

TEST_F(CaptureCardRowsTest, EachDismissChoiceStoresItsSeconds)
{
    openGroup();
    struct Case {
        std::int64_t seconds;
        QString label;
    };
    const std::array<Case, 5> cases{{
        {0, texts->string(QStringLiteral("card.dismiss.never"))},
        {5, texts->text(QStringLiteral("card.dismiss.seconds"), 5)},
        {10, texts->text(QStringLiteral("card.dismiss.seconds"), 10)},
        {20, texts->text(QStringLiteral("card.dismiss.seconds"), 20)},
        {60, texts->text(QStringLiteral("card.dismiss.seconds"), 60)},
    }};
    ASSERT_EQ(dismiss()->count(), int(cases.size()));
    // From the last to the first, so that every pick changes the stored value.
    for (int index = int(cases.size()) - 1; index >= 0; --index) {
        const Case& expected = cases[std::size_t(index)];
        EXPECT_EQ(dismiss()->itemText(index), expected.label);
        dismiss()->setCurrentIndex(index);
        Q_EMIT dismiss()->activated(index);
        EXPECT_EQ(settings.current<ScreenCaptureSettings>().cardDismissSeconds, expected.seconds)
            << expected.label.toStdString();
    }
    EXPECT_NE(cases[1].label, cases[2].label) << "the seconds are filled in";
}

TEST_F(CaptureCardRowsTest, AStoredValueThatIsNoChoiceShowsNothingSelectedAndStaysStored)
{
    settings.set(&ScreenCaptureSettings::cardDismissSeconds, 7);
    openGroup();
    EXPECT_EQ(dismiss()->currentIndex(), -1);
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().cardDismissSeconds, 7);

    // Picking a corner leaves the odd dismiss time alone.
    Q_EMIT corner()->activated(corner()->findData(QStringLiteral("topLeft")));
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().cardCorner, CaptureCardCorner::topLeft);
    EXPECT_EQ(settings.current<ScreenCaptureSettings>().cardDismissSeconds, 7);
}

TEST_F(CaptureCardRowsTest, TheSwitchWritesTheFlagAndEveryPageFollowsIt)
{
    openGroup();
    // The recording page's row, bound to the same flag.
    std::unique_ptr<SettingsRow> otherPage(captureCardToggleRow(*root));
    auto* otherSwitch = named<SettingsSwitch>(*otherPage, capture_card_rows::kSwitchName);
    ASSERT_TRUE(otherSwitch);
    EXPECT_EQ(otherPage->titleLabel()->text(), texts->string(QStringLiteral("card.enabled")));

    settings.set(&ScreenCaptureSettings::cardCorner, CaptureCardCorner::topRight);
    settings.set(&ScreenCaptureSettings::cardDismissSeconds, 20);
    otherSwitch->click();
    EXPECT_FALSE(settings.current<ScreenCaptureSettings>().cardEnabled);
    EXPECT_FALSE(toggle()->isChecked()) << "the screenshot page's switch follows";
    EXPECT_FALSE(extrasShown()) << "no corner or dismiss row while the card is off";

    toggle()->click();
    EXPECT_TRUE(settings.current<ScreenCaptureSettings>().cardEnabled);
    EXPECT_TRUE(otherSwitch->isChecked());
    EXPECT_TRUE(extrasShown());
    // Turning the card off changed neither of the other two.
    EXPECT_EQ(corner()->currentData().toString(), QStringLiteral("topRight"));
    EXPECT_EQ(dismiss()->currentData().toLongLong(), 20);
}

TEST_F(CaptureCardRowsTest, AGroupMadeWhileTheCardIsOffHasOnlyTheSwitchUntilItIsOn)
{
    settings.set(&ScreenCaptureSettings::cardEnabled, false);
    openGroup();
    group->resize(480, 400);
    group->show();
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_FALSE(corner()->isVisible());
    const int offHeight = group->sizeHint().height();

    settings.set(&ScreenCaptureSettings::cardEnabled, true);
    EXPECT_TRUE(corner()->isVisible());
    EXPECT_TRUE(dismiss()->isVisible());
    EXPECT_GT(group->sizeHint().height(), offHeight) << "the hidden rows took no room";
}

TEST_F(CaptureCardRowsTest, RowsThatAreGoneNoLongerFollowTheRecord)
{
    openGroup();
    std::unique_ptr<SettingsRow> row(captureCardToggleRow(*root));
    row.reset();
    group.reset();
    // Would touch the deleted switches and pickers if their observations outlived them.
    settings.set(&ScreenCaptureSettings::cardEnabled, false);
    settings.set(&ScreenCaptureSettings::cardCorner, CaptureCardCorner::topLeft);
    settings.set(&ScreenCaptureSettings::cardDismissSeconds, 60);
    EXPECT_FALSE(settings.current<ScreenCaptureSettings>().cardEnabled);
}

// The shared rows of the capture pages as a page shows them: the permission banner where capture is
// impossible, the capture card group and the save folder row.
TEST_F(CaptureCardRowsTest, SharedRowsDrawInTheLightAndTheDarkLook)
{
    FakeCaptureSettingsRequests requests;
    requests.defaultFolderPath = QDir::temp().filePath(QStringLiteral("Pictures/Tulvo"));
    permissionPlatform->obstacles[TulvoSystemPermission::screenRecording] =
        PermissionObstacle::waylandSession;
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        mainQueue->runPending();
        controller.show();
        QWidget page;
        page.setPalette(controller.window()->palette());
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(22);
        column->addWidget(new SettingsPermissionBanner(TulvoSystemPermission::screenRecording, *root));
        column->addWidget(captureCardGroup(*root));
        auto* folderGroup = new SettingsGroupView({}, {}, std::nullopt, &root->navigator());
        SettingsRow* folderRow = captureSaveFolderRow(*root, requests);
        folderGroup->addRow(folderRow);
        column->addWidget(folderGroup);
        column->addStretch(1);
        page.resize(620, 700);
        page.show();
        QApplication::setActiveWindow(&page);
        folderRow->control()->setFocus(Qt::TabFocusReason);
        const QImage image =
            grabInLook(page, mode == AppearanceMode::dark, QStringLiteral("capture-shared-rows"));
        EXPECT_FALSE(image.isNull());
    }
}

} // namespace capture_card_rows_test
} // namespace tulvo

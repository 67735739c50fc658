#include "SyncSettingsFixture.h"

#include "panelview/ClipCardRules.h"
#include "syncsettings/SyncedDevicesSheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

namespace tulvo {

namespace {

SyncStatusModel::DeviceRow deviceEntry(const char* id, const char* name, double lastSeen,
                                       bool current = false)
{
    return {QString::fromLatin1(id), QString::fromUtf8(name), lastSeen, current};
}

std::vector<QString> deviceIDs(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* id : list)
        out.push_back(QString::fromLatin1(id));
    return out;
}

} // namespace

TEST(SyncDeviceGroupTest, EntriesFoldByExactNameWithThisComputerFirstThenNewestFirst)
{
    struct Case {
        const char* name;
        std::vector<SyncStatusModel::DeviceRow> devices;
        // Per group: the representative's id and the forgettable ids.
        std::vector<std::pair<QString, std::vector<QString>>> expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"only this computer", {deviceEntry("me", "Desk", 100, true)}, {{"me", {}}}},
        {"this computer and two stale ones alike",
         {deviceEntry("old1", "Desk", 50), deviceEntry("me", "Desk", 10, true),
          deviceEntry("old2", "Desk", 90)},
         {{"me", deviceIDs({"old1", "old2"})}}},
        {"two alike, none current: the later one shows",
         {deviceEntry("a", "Laptop", 10), deviceEntry("b", "Laptop", 30)},
         {{"b", deviceIDs({"a", "b"})}}},
        {"two alike seen at the same time: the first shows",
         {deviceEntry("a", "Laptop", 30), deviceEntry("b", "Laptop", 30)},
         {{"a", deviceIDs({"a", "b"})}}},
        {"case and trailing space count",
         {deviceEntry("a", "Desk", 30), deviceEntry("b", "desk", 20), deviceEntry("c", "Desk ", 10)},
         {{"a", deviceIDs({"a"})}, {"b", deviceIDs({"b"})}, {"c", deviceIDs({"c"})}}},
        {"current first, then by last seen",
         {deviceEntry("x", "Old", 5), deviceEntry("y", "New", 500), deviceEntry("me", "Here", 1, true)},
         {{"me", {}}, {"y", deviceIDs({"y"})}, {"x", deviceIDs({"x"})}}},
    };
    for (const Case& c : cases) {
        const auto groups = SyncDeviceGroup::group(c.devices);
        ASSERT_EQ(groups.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].representative.id, c.expected[i].first) << c.name;
            EXPECT_EQ(groups[i].forgettableIDs, c.expected[i].second) << c.name;
        }
    }
}

class SyncedDevicesSheetTest : public SyncSettingsFixture {
protected:
    std::unique_ptr<SyncDevicesSheet> makeSheet()
    {
        auto sheet = std::make_unique<SyncDevicesSheet>(SyncDevicesSheetDeps{
            .texts = *texts,
            .status = status,
            .requests = requests,
            .languageCode = QStringLiteral("en"),
            .clock = *clock,
        });
        sheet->show();
        return sheet;
    }
    void publishDevices(std::vector<SyncStatusModel::DeviceRow> devices)
    {
        SyncStatusModel::Status next;
        next.devices = std::move(devices);
        publish(next);
    }
};

TEST_F(SyncedDevicesSheetTest, NoDevicesShowsTheEmptyText)
{
    auto sheet = makeSheet();
    EXPECT_TRUE(sheet->rows().empty());
    EXPECT_TRUE(sheet->emptyLabel()->isVisible());
    EXPECT_EQ(sheet->emptyLabel()->text(), localized("sync.devices.empty"));
}

TEST_F(SyncedDevicesSheetTest, ThisComputerHasTheBadgeAndNoTrashOfItsOwn)
{
    publishDevices({deviceEntry("me", "Desk", kNow - 3600, true), deviceEntry("other", "Laptop", kNow - 60)});
    auto sheet = makeSheet();
    ASSERT_EQ(sheet->rows().size(), 2u);
    EXPECT_FALSE(sheet->emptyLabel()->isVisible());
    EXPECT_NE(sheet->rows()[0]->findChild<QLabel*>(QStringLiteral("currentDeviceBadge")), nullptr);
    EXPECT_EQ(sheet->rows()[1]->findChild<QLabel*>(QStringLiteral("currentDeviceBadge")), nullptr);
    EXPECT_EQ(sheet->forgetButton(0), nullptr);
    ASSERT_NE(sheet->forgetButton(1), nullptr);
    EXPECT_EQ(sheet->rows()[0]->findChild<QLabel*>(QStringLiteral("deviceLastSeen"))->text(),
              clipcard::relativeAge(3600, QStringLiteral("en")));
}

TEST_F(SyncedDevicesSheetTest, ForgettingAskFirstAndForgetsOnlyTheStaleRegistrationsInOrder)
{
    publishDevices({deviceEntry("old1", "Desk", kNow - 900), deviceEntry("me", "Desk", kNow, true),
                    deviceEntry("old2", "Desk", kNow - 50)});
    auto sheet = makeSheet();
    ASSERT_EQ(sheet->rows().size(), 1u);
    ASSERT_NE(sheet->forgetButton(0), nullptr);

    // Cancelled: nothing.
    sheet->forgetButton(0)->click();
    ASSERT_NE(sheet->forgetAlert(), nullptr);
    EXPECT_EQ(sheet->forgetAlert()->informativeText(),
              texts->text(QStringLiteral("sync.devices.forget.message"), QStringLiteral("Desk")));
    sheet->cancelForgetButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(requests.forgotten.empty());
    EXPECT_FALSE(sheet->pendingForget().has_value());

    // A list republished while the alert is open does not change what it forgets.
    sheet->forgetButton(0)->click();
    ASSERT_NE(sheet->forgetAlert(), nullptr);
    publishDevices({deviceEntry("me", "Desk", kNow, true), deviceEntry("old3", "Desk", kNow - 5)});
    sheet->confirmForgetButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.forgotten, deviceIDs({"old1", "old2"}));
    EXPECT_FALSE(sheet->pendingForget().has_value());
}

TEST_F(SyncedDevicesSheetTest, ARepublishedListShowsAtOnce)
{
    publishDevices({deviceEntry("me", "Desk", kNow, true), deviceEntry("b", "Laptop", kNow - 5)});
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->rows().size(), 2u);
    publishDevices({deviceEntry("me", "Desk", kNow, true)});
    EXPECT_EQ(sheet->rows().size(), 1u);
    EXPECT_EQ(sheet->shownGroups()[0].representative.id, QStringLiteral("me"));
}

} // namespace tulvo

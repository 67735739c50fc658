#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeHistorySettingsRequests.h"
#include "history/HistorySettings.h"

#include "historysettings/HistorySettingsPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

namespace tulvo {

class HistorySettingsPageTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<HistorySettingsPage> makePage(bool sheets)
    {
        auto page = std::make_unique<HistorySettingsPage>(HistorySettingsPageDeps{
            .settings = settings,
            .texts = *texts,
            .navigator = navigator,
            .mainQueue = mainQueue,
            .requests = sheets ? withSheets : withoutSheets,
        });
        page->resize(600, 800);
        page->show();
        return page;
    }
    void storeRetention(std::int64_t limit, std::int64_t days)
    {
        settings.update<HistorySettings>([&](HistorySettings& s) {
            s.limit = limit;
            s.retentionDays = days;
        });
    }

    // The sheets opened, by name.
    QStringList opened() const
    {
        QStringList names;
        for (const auto& [name, parent] : withSheets.opened)
            names << name;
        return names;
    }

    SettingsNavigator navigator{mainQueue};
    FakeHistorySettingsRequests withoutSheets;
    FakeHistorySettingsRequests withSheets{{HistorySettingsPart::historyCleanup,
                                            HistorySettingsPart::historyExport,
                                            HistorySettingsPart::historyImport}};
};

TEST_F(HistorySettingsPageTest, PickersShowTheStoredRetentionAndWriteAChoiceAtOnce)
{
    auto page = makePage(false);
    QComboBox* limit = page->historyLimitPicker();
    QComboBox* days = page->retentionDaysPicker();
    // Defaults: unlimited and forever.
    EXPECT_EQ(limit->currentText(), texts->string(QStringLiteral("history.unlimited")));
    EXPECT_EQ(days->currentText(), texts->string(QStringLiteral("history.forever")));
    QStringList labels;
    for (int i = 0; i < limit->count(); ++i)
        labels << limit->itemText(i);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("2,000"),
                                   texts->string(QStringLiteral("history.unlimited"))}));

    struct Case {
        std::int64_t limit;
        std::int64_t days;
        int limitIndex;
        int daysIndex;
    };
    // A stored value that is not offered selects nothing.
    const Case cases[] = {{100, 7, 0, 0}, {2000, 90, 2, 2}, {1000, 14, -1, -1}, {0, 0, 3, 3}};
    for (const Case& c : cases) {
        storeRetention(c.limit, c.days);
        EXPECT_EQ(limit->currentIndex(), c.limitIndex) << c.limit;
        EXPECT_EQ(days->currentIndex(), c.daysIndex) << c.days;
    }

    Q_EMIT limit->activated(0);
    EXPECT_EQ(settings.current<HistorySettings>().limit, 100);
    Q_EMIT days->activated(1);
    EXPECT_EQ(settings.current<HistorySettings>().retentionDays, 30);
}

TEST_F(HistorySettingsPageTest, EachSheetButtonOpensOnlyItsSheetAndGoesWhenNoSheetIsGiven)
{
    auto bare = makePage(false);
    EXPECT_EQ(bare->importButton(), nullptr);
    EXPECT_EQ(bare->exportButton(), nullptr);
    EXPECT_EQ(bare->clearButton(), nullptr);
    EXPECT_EQ(bare->group(SettingsAnchor::historyBackup), nullptr);
    EXPECT_EQ(bare->group(SettingsAnchor::historyCleanup), nullptr);
    EXPECT_NE(bare->group(SettingsAnchor::historyExcluded), nullptr);

    auto page = makePage(true);
    ASSERT_NE(page->importButton(), nullptr);
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    EXPECT_EQ(opened(), QStringList{QStringLiteral("import")});
    QTest::mouseClick(page->exportButton(), Qt::LeftButton);
    QTest::mouseClick(page->clearButton(), Qt::LeftButton);
    EXPECT_EQ(opened(),
              (QStringList{QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("cleanup")}));
    // Opening a sheet deletes nothing and writes nothing.
    EXPECT_EQ(settings.current<HistorySettings>().limit, 0);
    for (const auto& [name, parent] : withSheets.opened)
        EXPECT_EQ(parent, page.get());
    EXPECT_TRUE(withoutSheets.opened.empty());
}

} // namespace tulvo

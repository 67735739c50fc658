#include "app/AppModule.h"

#include "settings/AppSettings.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::app_module_testing {

// Writes what happens to it into a shared journal: "start a", "stop a", "a: panel 3".
class JournalModule final : public AppModule {
public:
    JournalModule(std::string name, std::vector<std::string>& journal, std::vector<SettingsGroup> groups = {})
        : m_name(std::move(name)), m_journal(journal), m_groups(std::move(groups))
    {
    }

    void start() override { m_journal.push_back("start " + m_name); }
    void stop() override
    {
        m_journal.push_back("stop " + m_name);
        if (onStop) onStop();
    }
    std::vector<SettingsGroup> settingsGroups() const override { return m_groups; }
    void settingsChanged(SettingsGroup group, const AppSettings& current) override
    {
        m_journal.push_back(m_name + ": " + rawName(group).toStdString() + " " +
                            std::to_string(current.historyLimit));
    }

    std::function<void()> onStop;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
    std::vector<SettingsGroup> m_groups;
};

class AppModulesTest : public ::testing::Test {
protected:
    void setHistoryLimit(std::int64_t limit)
    {
        service.update(SettingsGroup::history, [limit](AppSettings& s) { s.historyLimit = limit; });
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService service{store};
    std::vector<std::string> journal;
};

TEST_F(AppModulesTest, ModulesStopInTheReverseOrderOfTheirStartAndOnlyOnce)
{
    JournalModule a("a", journal), b("b", journal), c("c", journal);
    {
        AppModules modules(service);
        modules.start(b);
        modules.start(a);
        // Started twice is started once.
        modules.start(b);
        modules.start(c);
        EXPECT_TRUE(modules.isStarted(a));
        modules.stopAll();
        EXPECT_FALSE(modules.isStarted(a));
        // The list is empty now: its end stops nothing again.
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"start b", "start a", "start c", "stop c", "stop a", "stop b"}));
}

TEST_F(AppModulesTest, AModuleFollowsItsOwnGroupsWhileItRuns)
{
    JournalModule history("history", journal, {SettingsGroup::history, SettingsGroup::sync});
    JournalModule panel("panel", journal, {SettingsGroup::panel});
    AppModules modules(service);

    // Before it starts, a change is not told.
    setHistoryLimit(100);
    modules.start(history);
    modules.start(panel);
    setHistoryLimit(200);
    service.update(SettingsGroup::sync, [](AppSettings& s) { s.syncEnabled = !s.syncEnabled; });
    modules.stopAll();
    // Once stopped, nothing more.
    setHistoryLimit(300);

    EXPECT_EQ(journal, (std::vector<std::string>{"start history", "start panel", "history: history 200",
                                                 "history: sync 200", "stop panel", "stop history"}));
}

TEST_F(AppModulesTest, AModuleBeingStoppedHearsNoSettingsChange)
{
    JournalModule history("history", journal, {SettingsGroup::history});
    JournalModule later("later", journal, {SettingsGroup::history});
    // The module started last writes the group while it stops; the one started first still runs and
    // hears of it, the one stopping does not.
    later.onStop = [this] { setHistoryLimit(500); };
    AppModules modules(service);
    modules.start(history);
    modules.start(later);
    modules.stopAll();

    EXPECT_EQ(journal, (std::vector<std::string>{"start history", "start later", "stop later",
                                                 "history: history 500", "stop history"}));
}

} // namespace tulvo::app_module_testing

#include "app/ModuleSettings.h"

#include "core/ModuleResolver.h"
#include "settings/AppSettings.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tulvo::app_module_testing {

// Writes what happens to it into a shared journal: "start a", "stop a", "a: panel 3".
class JournalModule : public Module, public SettingsFollowing {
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

// Two kinds, so the resolver tells them apart; the second runs over the first.
class HistoryModule final : public JournalModule {
public:
    using Offers = ModuleTypes<HistoryModule>;
    using Needs = ModuleTypes<>;
    using JournalModule::JournalModule;
};
class LaterModule final : public JournalModule {
public:
    using Offers = ModuleTypes<LaterModule>;
    using Needs = ModuleTypes<HistoryModule>;
    using JournalModule::JournalModule;
};

class ModuleSettingsTest : public ::testing::Test {
protected:
    void setHistoryLimit(std::int64_t limit)
    {
        service.update(SettingsGroup::history, [limit](AppSettings& s) { s.historyLimit = limit; });
    }
    // The two modules, following the groups given, made over a resolver that has them follow.
    void make(std::vector<SettingsGroup> historyGroups, std::vector<SettingsGroup> laterGroups,
              std::function<void()> laterOnStop = {})
    {
        resolver.setObserver(&following);
        resolver.add<HistoryModule>([this, historyGroups](const ModuleResolver::Resolved&) {
            return std::make_unique<HistoryModule>("history", journal, historyGroups);
        });
        resolver.add<LaterModule>([this, laterGroups, laterOnStop](const ModuleResolver::Resolved&) {
            auto later = std::make_unique<LaterModule>("later", journal, laterGroups);
            later->onStop = laterOnStop;
            return later;
        });
        ASSERT_TRUE(resolver.make());
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService service{store};
    std::vector<std::string> journal;
    ModuleSettings following{service};
    ModuleResolver resolver;
};

TEST_F(ModuleSettingsTest, AModuleFollowsItsOwnGroupsWhileItRuns)
{
    make({SettingsGroup::history, SettingsGroup::sync}, {SettingsGroup::panel});

    // Before it starts, a change is not told.
    setHistoryLimit(100);
    resolver.start<LaterModule>();
    setHistoryLimit(200);
    service.update(SettingsGroup::sync, [](AppSettings& s) { s.syncEnabled = !s.syncEnabled; });
    resolver.stopAll();
    // Once stopped, nothing more.
    setHistoryLimit(300);

    EXPECT_EQ(journal, (std::vector<std::string>{"start history", "start later", "history: history 200",
                                                 "history: sync 200", "stop later", "stop history"}));
}

TEST_F(ModuleSettingsTest, AModuleBeingStoppedHearsNoSettingsChange)
{
    // The module started last writes the group while it stops; the one started first still runs and
    // hears of it, the one stopping does not.
    make({SettingsGroup::history}, {SettingsGroup::history}, [this] { setHistoryLimit(500); });
    resolver.startAll();
    resolver.stopAll();

    EXPECT_EQ(journal, (std::vector<std::string>{"start history", "start later", "stop later",
                                                 "history: history 500", "stop history"}));
}

} // namespace tulvo::app_module_testing

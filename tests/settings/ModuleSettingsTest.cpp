#include "settings/ModuleSettings.h"

#include "core/ModuleResolver.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/StoredFieldKinds.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tulvo::app_module_testing {

// Two small records a module may follow.
struct LimitSettings {
    std::int64_t limit = 0;
    bool operator==(const LimitSettings&) const = default;
    static std::span<const StoredField<LimitSettings>> storedFields()
    {
        static const std::vector<StoredField<LimitSettings>> fields{
            stored_field::field<stored_field::Integer>(&LimitSettings::limit, "test.limit")};
        return fields;
    }
};
struct SwitchSettings {
    bool on = false;
    bool operator==(const SwitchSettings&) const = default;
    static std::span<const StoredField<SwitchSettings>> storedFields()
    {
        static const std::vector<StoredField<SwitchSettings>> fields{
            stored_field::field<stored_field::Flag>(&SwitchSettings::on, "test.switch")};
        return fields;
    }
};

enum class Follows { limit, switchToo };

// Writes what happens to it into a shared journal: "start a", "stop a", "a: limit 3".
class JournalModule : public Module, public SettingsFollowing {
public:
    JournalModule(std::string name, std::vector<std::string>& journal, std::vector<Follows> follows = {})
        : m_name(std::move(name)), m_journal(journal), m_follows(std::move(follows))
    {
    }

    void start() override { m_journal.push_back("start " + m_name); }
    void stop() override
    {
        m_journal.push_back("stop " + m_name);
        if (onStop) onStop();
    }
    std::vector<Subscription> followSettings(SettingsService& settings) override
    {
        std::vector<Subscription> subscriptions;
        for (const Follows each : m_follows) {
            subscriptions.push_back(
                settings.subscribe<LimitSettings>([this](const LimitSettings&, const LimitSettings& current) {
                    m_journal.push_back(m_name + ": limit " + std::to_string(current.limit));
                }));
            if (each == Follows::switchToo)
                subscriptions.push_back(settings.subscribe<SwitchSettings>(
                    [this](const SwitchSettings&, const SwitchSettings& current) {
                        m_journal.push_back(m_name + ": switch " + (current.on ? "on" : "off"));
                    }));
        }
        return subscriptions;
    }

    std::function<void()> onStop;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
    std::vector<Follows> m_follows;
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
    void setLimit(std::int64_t limit) { service.set(&LimitSettings::limit, limit); }
    // The two modules, following what is given, made over a resolver that has them follow.
    void make(std::vector<Follows> historyGroups, std::vector<Follows> laterGroups,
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

TEST_F(ModuleSettingsTest, AModuleFollowsItsOwnSettingsWhileItRuns)
{
    make({Follows::switchToo}, {});

    // Before it starts, a change is not told.
    setLimit(100);
    resolver.start<LaterModule>();
    setLimit(200);
    service.set(&SwitchSettings::on, true);
    resolver.stopAll();
    // Once stopped, nothing more.
    setLimit(300);

    EXPECT_EQ(journal, (std::vector<std::string>{"start history", "start later", "history: limit 200",
                                                 "history: switch on", "stop later", "stop history"}));
}

TEST_F(ModuleSettingsTest, AModuleBeingStoppedHearsNoSettingsChange)
{
    // The module started last writes the group while it stops; the one started first still runs and
    // hears of it, the one stopping does not.
    make({Follows::limit}, {Follows::limit}, [this] { setLimit(500); });
    resolver.startAll();
    resolver.stopAll();

    EXPECT_EQ(journal, (std::vector<std::string>{"start history", "start later", "stop later",
                                                 "history: limit 500", "stop history"}));
}

} // namespace tulvo::app_module_testing

#include "core/ModuleResolver.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace tulvo {
namespace {

// What the modules of these tests did, in order.
struct Journal {
    QStringList lines;
};

class Recorded : public Module {
public:
    Recorded(Journal& journal, QString name) : m_journal(journal), m_name(std::move(name))
    {
        m_journal.lines << QStringLiteral("make ") + m_name;
    }
    ~Recorded() override { m_journal.lines << QStringLiteral("drop ") + m_name; }
    void start() override { m_journal.lines << QStringLiteral("start ") + m_name; }
    void stop() override { m_journal.lines << QStringLiteral("stop ") + m_name; }

private:
    Journal& m_journal;
    QString m_name;
};

// The interfaces the test modules offer each other.
class Storage {
public:
    virtual ~Storage() = default;
    virtual int answer() const = 0;
};
class Window {
public:
    virtual ~Window() = default;
};
class Syncing {
public:
    virtual ~Syncing() = default;
};
class LooseSyncing final : public Syncing {};
struct Settings {
    int value = 7;
};

class StorageModule final : public Recorded, public Storage {
public:
    using Offers = ModuleTypes<Storage>;
    using Needs = ModuleTypes<Settings>;
    StorageModule(Journal& journal, Settings& settings) : Recorded(journal, "storage"), m_settings(settings)
    {
    }
    int answer() const override { return m_settings.value; }

private:
    Settings& m_settings;
};

class WindowModule final : public Recorded, public Window {
public:
    using Offers = ModuleTypes<Window, WindowModule>;
    using Needs = ModuleTypes<Storage>;
    using Wants = ModuleTypes<Syncing>;
    WindowModule(Journal& journal, Storage& storage, Syncing* syncing)
        : Recorded(journal, "window"), storage(storage), syncing(syncing)
    {
    }
    Storage& storage;
    Syncing* syncing;
};

class SyncModule final : public Recorded, public Syncing {
public:
    using Offers = ModuleTypes<Syncing>;
    using Needs = ModuleTypes<Storage>;
    SyncModule(Journal& journal) : Recorded(journal, "sync") {}
};

// A resolver with the test modules' factories at hand.
struct Graph {
    void addWindow()
    {
        resolver.add<WindowModule>([this](const ModuleResolver::Resolved& resolved) {
            return std::make_unique<WindowModule>(journal, resolved.need<Storage>(),
                                                  resolved.want<Syncing>());
        });
    }
    void addStorage()
    {
        resolver.add<StorageModule>([this](const ModuleResolver::Resolved& resolved) {
            return std::make_unique<StorageModule>(journal, resolved.need<Settings>());
        });
    }
    void addSync()
    {
        resolver.add<SyncModule>(
            [this](const ModuleResolver::Resolved&) { return std::make_unique<SyncModule>(journal); });
    }

    Journal journal;
    Settings settings;
    ModuleResolver resolver;
};

class ResolverTest : public ::testing::Test, protected Graph {};

TEST_F(ResolverTest, MakesAndStartsAfterWhatIsNeededAndEndsInReverse)
{
    // Added in the opposite order of their needs.
    addWindow();
    addSync();
    addStorage();
    resolver.provide<Settings>(settings);
    ASSERT_TRUE(resolver.make());
    EXPECT_EQ(journal.lines, QStringList({"make storage", "make sync", "make window"}));
    // The window was handed what it needs and the sync it wants, each already made.
    WindowModule* window = resolver.module<WindowModule>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->storage.answer(), 7);
    EXPECT_EQ(window->syncing, resolver.find<Syncing>());
    EXPECT_EQ(resolver.find<Window>(), static_cast<Window*>(window));
    EXPECT_EQ(resolver.find<Settings>(), &settings);

    journal.lines.clear();
    resolver.start<WindowModule>();
    // Its need started first; its want starts on its own.
    EXPECT_EQ(journal.lines, QStringList({"start storage", "start window"}));
    EXPECT_FALSE(resolver.isStarted(*resolver.module<SyncModule>()));
    resolver.start<WindowModule>();
    resolver.startAll();
    EXPECT_EQ(journal.lines, QStringList({"start storage", "start window", "start sync"}));

    journal.lines.clear();
    resolver.stopAll();
    EXPECT_EQ(journal.lines, QStringList({"stop sync", "stop window", "stop storage"}));
    EXPECT_FALSE(resolver.isStarted(*window));
}

TEST_F(ResolverTest, GoingAwayStopsWhatRunsThenDropsTheLastMadeFirst)
{
    {
        ModuleResolver scoped;
        scoped.provide<Settings>(settings);
        scoped.add<StorageModule>([this](const ModuleResolver::Resolved& resolved) {
            return std::make_unique<StorageModule>(journal, resolved.need<Settings>());
        });
        scoped.add<SyncModule>(
            [this](const ModuleResolver::Resolved&) { return std::make_unique<SyncModule>(journal); });
        ASSERT_TRUE(scoped.make());
        scoped.start<StorageModule>();
        journal.lines.clear();
    }
    EXPECT_EQ(journal.lines, QStringList({"stop storage", "drop sync", "drop storage"}));
}

TEST_F(ResolverTest, AnAbsentWantIsNullAndNoError)
{
    addWindow();
    addStorage();
    resolver.provide<Settings>(settings);
    ASSERT_TRUE(resolver.make());
    EXPECT_EQ(resolver.module<WindowModule>()->syncing, nullptr);
    EXPECT_EQ(resolver.find<Syncing>(), nullptr);
}

TEST_F(ResolverTest, DeclarationsThatDoNotResolveMakeNothingAndSayWho)
{
    struct Case {
        const char* name;
        std::function<void(Graph&)> add;
        QStringList named;
    };
    const std::vector<Case> cases{
        {"missing provider",
         [](Graph& test) {
             test.addWindow();
             test.addStorage(); // Settings is not provided
         },
         {"StorageModule", "Settings", "nothing offers"}},
        {"offered twice",
         [](Graph& test) {
             test.addStorage();
             test.addStorage();
             test.resolver.provide<Settings>(test.settings);
         },
         {"Storage", "StorageModule", "both"}},
        {"provided and offered",
         [](Graph& test) {
             static LooseSyncing loose;
             test.addSync();
             test.resolver.provide<Syncing>(loose);
         },
         {"Syncing", "the application", "SyncModule"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph test;
        c.add(test);
        const auto made = test.resolver.make();
        ASSERT_FALSE(made);
        for (const QString& word : c.named)
            EXPECT_TRUE(made.error().contains(word)) << made.error().toStdString();
        EXPECT_TRUE(test.journal.lines.isEmpty());
    }
}

// Two modules that need each other, and one that only needs the pair.
class Front {
public:
    virtual ~Front() = default;
};
class Back {
public:
    virtual ~Back() = default;
};
class FrontModule final : public Recorded, public Front {
public:
    using Offers = ModuleTypes<Front>;
    using Needs = ModuleTypes<Back>;
    explicit FrontModule(Journal& journal) : Recorded(journal, "front") {}
};
class BackModule final : public Recorded, public Back {
public:
    using Offers = ModuleTypes<Back>;
    using Needs = ModuleTypes<Storage>;
    using Wants = ModuleTypes<Front>;
    explicit BackModule(Journal& journal) : Recorded(journal, "back") {}
};

TEST_F(ResolverTest, ACycleThroughAWantIsAnErrorNamingTheModules)
{
    addStorage();
    resolver.provide<Settings>(settings);
    resolver.add<FrontModule>(
        [this](const ModuleResolver::Resolved&) { return std::make_unique<FrontModule>(journal); });
    resolver.add<BackModule>(
        [this](const ModuleResolver::Resolved&) { return std::make_unique<BackModule>(journal); });
    const auto made = resolver.make();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(),
              QStringLiteral("modules need each other in a cycle: FrontModule -> BackModule -> FrontModule"));
    EXPECT_TRUE(journal.lines.isEmpty());
    EXPECT_EQ(resolver.module<StorageModule>(), nullptr);
}

// Pages that several modules hand to one that shows them all.
class Pages {
public:
    virtual ~Pages() = default;
};
class PageModule final : public Recorded, public Pages {
public:
    using Offers = ModuleTypes<>;
    using Needs = ModuleTypes<>;
    using Contributes = ModuleTypes<Pages>;
    PageModule(Journal& journal, QString name) : Recorded(journal, std::move(name)) {}
};
class OtherPageModule final : public Recorded, public Pages {
public:
    using Offers = ModuleTypes<>;
    using Needs = ModuleTypes<Storage>;
    using Contributes = ModuleTypes<Pages>;
    explicit OtherPageModule(Journal& journal) : Recorded(journal, "other pages") {}
};
class PageShowingModule final : public Recorded {
public:
    using Offers = ModuleTypes<PageShowingModule>;
    using Needs = ModuleTypes<>;
    using Gathers = ModuleTypes<Pages>;
    PageShowingModule(Journal& journal, std::vector<Pages*> pages)
        : Recorded(journal, "shower"), pages(std::move(pages))
    {
    }
    std::vector<Pages*> pages;
};

TEST_F(ResolverTest, AGatheringModuleIsMadeAfterEveryContributorAndHandedThemAll)
{
    // The one that gathers is added first, and nothing it needs or wants names the contributors.
    resolver.add<PageShowingModule>([this](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<PageShowingModule>(journal, resolved.all<Pages>());
    });
    resolver.add<OtherPageModule>(
        [this](const ModuleResolver::Resolved&) { return std::make_unique<OtherPageModule>(journal); });
    resolver.add<PageModule>([this](const ModuleResolver::Resolved&) {
        return std::make_unique<PageModule>(journal, QStringLiteral("pages"));
    });
    addStorage();
    resolver.provide<Settings>(settings);
    ASSERT_TRUE(resolver.make());
    EXPECT_EQ(journal.lines, QStringList({"make storage", "make other pages", "make pages", "make shower"}));
    PageShowingModule* shower = resolver.module<PageShowingModule>();
    ASSERT_NE(shower, nullptr);
    EXPECT_EQ(shower->pages, (std::vector<Pages*>{static_cast<Pages*>(resolver.module<OtherPageModule>()),
                                                  static_cast<Pages*>(resolver.module<PageModule>())}));
    // A contribution is no offer.
    EXPECT_EQ(resolver.find<Pages>(), nullptr);

    // The contributors start on their own.
    journal.lines.clear();
    resolver.start<PageShowingModule>();
    EXPECT_EQ(journal.lines, QStringList({"start shower"}));
}

class NeedyPageModule final : public Recorded, public Pages {
public:
    using Offers = ModuleTypes<>;
    using Needs = ModuleTypes<PageShowingModule>;
    using Contributes = ModuleTypes<Pages>;
    explicit NeedyPageModule(Journal& journal) : Recorded(journal, "needy") {}
};

TEST_F(ResolverTest, NoContributorGathersNothingAndACycleThroughAGatheringIsAnError)
{
    resolver.add<PageShowingModule>([this](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<PageShowingModule>(journal, resolved.all<Pages>());
    });
    ASSERT_TRUE(resolver.make());
    EXPECT_TRUE(resolver.module<PageShowingModule>()->pages.empty());

    // A contributor that needs the module gathering it.
    Graph test;
    test.resolver.add<PageShowingModule>([&test](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<PageShowingModule>(test.journal, resolved.all<Pages>());
    });
    test.resolver.add<NeedyPageModule>(
        [&test](const ModuleResolver::Resolved&) { return std::make_unique<NeedyPageModule>(test.journal); });
    const auto made = test.resolver.make();
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().contains(u"cycle")) << made.error().toStdString();
    EXPECT_TRUE(test.journal.lines.isEmpty());
}

class Observer final : public ModuleLifecycleObserving {
public:
    explicit Observer(Journal& journal) : m_journal(journal) {}
    void moduleStarted(Module& module) override
    {
        m_journal.lines << QStringLiteral("started ") + name(module);
    }
    void moduleStopping(Module& module) override
    {
        m_journal.lines << QStringLiteral("stopping ") + name(module);
    }

private:
    static QString name(Module& module)
    {
        return dynamic_cast<StorageModule*>(&module) ? QStringLiteral("storage") : QStringLiteral("other");
    }
    Journal& m_journal;
};

TEST_F(ResolverTest, TheObserverHearsAfterEachStartAndBeforeEachStop)
{
    Observer observer(journal);
    resolver.setObserver(&observer);
    addStorage();
    resolver.provide<Settings>(settings);
    ASSERT_TRUE(resolver.make());
    resolver.startAll();
    resolver.stopAll();
    EXPECT_EQ(journal.lines, QStringList({"make storage", "start storage", "started storage",
                                          "stopping storage", "stop storage"}));
    resolver.setObserver(nullptr);
}

} // namespace
} // namespace tulvo

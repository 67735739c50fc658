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
    // Not the reverse of the start: the window, which wants the sync, stops before it although the
    // sync started last.
    resolver.stopAll();
    EXPECT_EQ(journal.lines, QStringList({"stop window", "stop sync", "stop storage"}));
    EXPECT_FALSE(resolver.isStarted(*window));
    EXPECT_EQ(resolver.endOrder(), (std::vector<QString>{"WindowModule", "SyncModule", "StorageModule"}));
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

TEST_F(ResolverTest, WhatWantsAModuleIsDroppedBeforeItWhateverTheOrderOfStarting)
{
    {
        ModuleResolver scoped;
        scoped.provide<Settings>(settings);
        scoped.add<SyncModule>(
            [this](const ModuleResolver::Resolved&) { return std::make_unique<SyncModule>(journal); });
        scoped.add<StorageModule>([this](const ModuleResolver::Resolved& resolved) {
            return std::make_unique<StorageModule>(journal, resolved.need<Settings>());
        });
        scoped.add<WindowModule>([this](const ModuleResolver::Resolved& resolved) {
            return std::make_unique<WindowModule>(journal, resolved.need<Storage>(),
                                                  resolved.want<Syncing>());
        });
        ASSERT_TRUE(scoped.make());
        scoped.start<WindowModule>();
        scoped.start<SyncModule>();
        journal.lines.clear();
    }
    EXPECT_EQ(journal.lines, QStringList({"stop window", "stop sync", "stop storage", "drop window",
                                          "drop sync", "drop storage"}));
}

// A module that finishes what is under way when told to, at once or when the test says.
class Finishing final : public Recorded {
public:
    using Offers = ModuleTypes<Finishing>;
    using Needs = ModuleTypes<Storage>;
    Finishing(Journal& journal, bool waits)
        : Recorded(journal, "finishing"), m_waits(waits), m_journal(journal)
    {
    }
    void finish(std::function<void()> finished) override
    {
        m_journal.lines << QStringLiteral("finish finishing");
        if (m_waits)
            pending = std::move(finished);
        else
            finished();
    }
    std::function<void()> pending;

private:
    bool m_waits;
    Journal& m_journal;
};

class StorageFinishing final : public Recorded, public Storage {
public:
    using Offers = ModuleTypes<Storage>;
    using Needs = ModuleTypes<>;
    explicit StorageFinishing(Journal& journal) : Recorded(journal, "storage"), m_journal(journal) {}
    int answer() const override { return 1; }
    void finish(std::function<void()> finished) override
    {
        m_journal.lines << QStringLiteral("finish storage");
        finished();
    }

private:
    Journal& m_journal;
};

struct FinishingGraph : Graph {
    void add(bool waits)
    {
        resolver.add<StorageFinishing>(
            [this](const ModuleResolver::Resolved&) { return std::make_unique<StorageFinishing>(journal); });
        resolver.add<Finishing>([this, waits](const ModuleResolver::Resolved&) {
            return std::make_unique<Finishing>(journal, waits);
        });
        addSync();
    }
};

class ResolverFinishTest : public ::testing::TestWithParam<bool>, protected FinishingGraph {};

// Every started module finishes, the users before what they use, and none stops meanwhile; the end is
// told once the last has finished, however late, and only once.
TEST_P(ResolverFinishTest, EveryStartedModuleFinishesBeforeAnyStops)
{
    const bool waits = GetParam();
    add(waits);
    ASSERT_TRUE(resolver.make());
    resolver.start<Finishing>();
    journal.lines.clear();
    int ended = 0;
    resolver.finishAll([&] { ++ended; });
    // The sync never started: it is not asked.
    EXPECT_EQ(journal.lines, QStringList({"finish finishing", "finish storage"}));
    EXPECT_EQ(ended, waits ? 0 : 1);
    EXPECT_EQ(resolver.isFinishing(), waits);
    if (waits) {
        Finishing* finishing = resolver.module<Finishing>();
        ASSERT_TRUE(finishing->pending);
        finishing->pending();
        // Told twice, it counts once.
        finishing->pending();
        EXPECT_EQ(ended, 1);
    }
    EXPECT_FALSE(resolver.isFinishing());
    // Asked again, nothing finishes twice; the end is told at once.
    resolver.finishAll([&] { ++ended; });
    EXPECT_EQ(ended, 2);
    resolver.stopAll();
    EXPECT_EQ(journal.lines,
              QStringList({"finish finishing", "finish storage", "stop finishing", "stop storage"}));
}

INSTANTIATE_TEST_SUITE_P(AtOnceOrLater, ResolverFinishTest, ::testing::Bool());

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

// Two modules that reach each other only while they run: neither orders the other's making.
class LaterFrontModule final : public Recorded, public Front {
public:
    using Offers = ModuleTypes<Front>;
    using Needs = ModuleTypes<>;
    using Wants = ModuleTypes<Later<Back>>;
    LaterFrontModule(Journal& journal, Later<Back> back) : Recorded(journal, "front"), back(back) {}
    Later<Back> back;
};
class LaterBackModule final : public Recorded, public Back {
public:
    using Offers = ModuleTypes<Back>;
    using Needs = ModuleTypes<>;
    using Wants = ModuleTypes<Later<Front>>;
    LaterBackModule(Journal& journal, Later<Front> front) : Recorded(journal, "back"), front(front) {}
    Later<Front> front;
};

TEST_F(ResolverTest, ModulesThatReachEachOtherLaterAreMadeAndFindEachOtherOnceMade)
{
    resolver.add<LaterFrontModule>([this](const ModuleResolver::Resolved& resolved) {
        auto front = std::make_unique<LaterFrontModule>(journal, resolved.later<Back>());
        // Asked while it is made, what comes after it is not there yet.
        EXPECT_EQ(front->back.get(), nullptr);
        return front;
    });
    resolver.add<LaterBackModule>([this](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<LaterBackModule>(journal, resolved.later<Front>());
    });
    ASSERT_TRUE(resolver.make());
    LaterFrontModule* front = resolver.module<LaterFrontModule>();
    LaterBackModule* back = resolver.module<LaterBackModule>();
    ASSERT_NE(front, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(front->back.get(), static_cast<Back*>(back));
    EXPECT_EQ(back->front.get(), static_cast<Front*>(front));
    // Nothing offers it: none, and the making is not refused.
    EXPECT_EQ(Later<Back>().get(), nullptr);
    // Reaching each other, they end in the reverse of one order of the graph.
    resolver.startAll();
    journal.lines.clear();
    resolver.stopAll();
    EXPECT_EQ(journal.lines.size(), 2);
}

// A module that reaches another only later: it stops before that one, although it was made and
// started first.
class LaterUserModule final : public Recorded {
public:
    using Offers = ModuleTypes<LaterUserModule>;
    using Needs = ModuleTypes<>;
    using Wants = ModuleTypes<Later<Back>>;
    LaterUserModule(Journal& journal, Later<Back> back) : Recorded(journal, "user"), back(back) {}
    Later<Back> back;
};
class PlainBackModule final : public Recorded, public Back {
public:
    using Offers = ModuleTypes<Back>;
    using Needs = ModuleTypes<>;
    explicit PlainBackModule(Journal& journal) : Recorded(journal, "back") {}
};

TEST_F(ResolverTest, ALaterWantOrdersTheEndAsAWantDoes)
{
    resolver.add<LaterUserModule>([this](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<LaterUserModule>(journal, resolved.later<Back>());
    });
    resolver.add<PlainBackModule>(
        [this](const ModuleResolver::Resolved&) { return std::make_unique<PlainBackModule>(journal); });
    ASSERT_TRUE(resolver.make());
    EXPECT_EQ(journal.lines, QStringList({"make user", "make back"}));
    resolver.start<LaterUserModule>();
    resolver.start<PlainBackModule>();
    journal.lines.clear();
    resolver.stopAll();
    EXPECT_EQ(journal.lines, QStringList({"stop user", "stop back"}));
}

// Modules that declare their launch phase, and one that declares none.
class EarlyModule final : public Recorded, public Storage {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::pins;
    using Offers = ModuleTypes<Storage>;
    using Needs = ModuleTypes<Settings>;
    explicit EarlyModule(Journal& journal) : Recorded(journal, "early") {}
    int answer() const override { return 1; }
};
class LatePanelModule final : public Recorded {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<LatePanelModule>;
    using Needs = ModuleTypes<Window>;
    using Wants = ModuleTypes<Syncing>;
    explicit LatePanelModule(Journal& journal) : Recorded(journal, "panel") {}
};
class LateSyncModule final : public Recorded, public Syncing {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<Syncing>;
    using Needs = ModuleTypes<>;
    explicit LateSyncModule(Journal& journal) : Recorded(journal, "sync") {}
};

// Each launch step starts the modules that declare it, in the order of the graph, each after what it
// needs (a need declaring no phase starts with it); a phase nobody declares starts nothing.
TEST_F(ResolverTest, EachLaunchPhaseStartsTheModulesThatDeclareIt)
{
    resolver.provide<Settings>(settings);
    resolver.add<LatePanelModule>(
        [this](const ModuleResolver::Resolved&) { return std::make_unique<LatePanelModule>(journal); });
    resolver.add<LateSyncModule>(
        [this](const ModuleResolver::Resolved&) { return std::make_unique<LateSyncModule>(journal); });
    resolver.add<EarlyModule>(
        [this](const ModuleResolver::Resolved&) { return std::make_unique<EarlyModule>(journal); });
    resolver.add<WindowModule>([this](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<WindowModule>(journal, resolved.need<Storage>(), resolved.want<Syncing>());
    });
    ASSERT_TRUE(resolver.make());
    journal.lines.clear();
    resolver.startPhase(LaunchPhase::made);
    EXPECT_TRUE(journal.lines.isEmpty());
    resolver.startPhase(LaunchPhase::pins);
    EXPECT_EQ(journal.lines, QStringList({"start early"}));
    resolver.startPhase(LaunchPhase::panel);
    EXPECT_EQ(journal.lines, QStringList({"start early", "start sync", "start window", "start panel"}));
}

// Ended one by one, each module is stopped and dropped before the next stops: a stop that reached a
// module already ended would reach freed memory.
TEST_F(ResolverTest, EndingEachInTurnStopsAndDropsInTheEndOrder)
{
    addWindow();
    addSync();
    addStorage();
    resolver.provide<Settings>(settings);
    ASSERT_TRUE(resolver.make());
    resolver.startAll();
    journal.lines.clear();
    resolver.endEachInTurn();
    EXPECT_EQ(journal.lines, QStringList({"stop window", "drop window", "stop sync", "drop sync",
                                          "stop storage", "drop storage"}));
    EXPECT_EQ(resolver.module<WindowModule>(), nullptr);
    EXPECT_EQ(resolver.find<Storage>(), nullptr);
}

// Pages offered by several modules and the application, and two that take them: one every offer,
// one just one.
class Pages {
public:
    virtual ~Pages() = default;
    virtual QString name() const = 0;
};
class NamedPages final : public Pages {
public:
    explicit NamedPages(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }

private:
    QString m_name;
};
template <int N> class PagesModule final : public Recorded, public Pages {
public:
    using Offers = ModuleTypes<Pages, PagesModule<N>>;
    using Needs = ModuleTypes<>;
    explicit PagesModule(Journal& journal) : Recorded(journal, QStringLiteral("pages %1").arg(N)) {}
    QString name() const override { return QStringLiteral("module %1").arg(N); }
};
class PagesWindowModule final : public Recorded {
public:
    using Offers = ModuleTypes<PagesWindowModule>;
    using Needs = ModuleTypes<>;
    using Wants = ModuleTypes<Syncing, Every<Pages>>;
    PagesWindowModule(Journal& journal, std::vector<Pages*> pages)
        : Recorded(journal, "pages window"), pages(pages)
    {
    }
    std::vector<Pages*> pages;
};
class OnePageModule final : public Recorded {
public:
    using Offers = ModuleTypes<OnePageModule>;
    using Needs = ModuleTypes<>;
    using Wants = ModuleTypes<Pages>;
    explicit OnePageModule(Journal& journal) : Recorded(journal, "one page") {}
};

struct PagesGraph : Graph {
    void addPagesWindow()
    {
        resolver.add<PagesWindowModule>([this](const ModuleResolver::Resolved& resolved) {
            return std::make_unique<PagesWindowModule>(journal, resolved.every<Pages>());
        });
    }
    template <int N> void addPages()
    {
        resolver.add<PagesModule<N>>(
            [this](const ModuleResolver::Resolved&) { return std::make_unique<PagesModule<N>>(journal); });
    }
    QStringList handedNames()
    {
        QStringList names;
        for (const Pages* pages : resolver.module<PagesWindowModule>()->pages)
            names << pages->name();
        return names;
    }
};

// Every offer of a type wanted whole is handed over, the application's first and then the modules'
// in the order they were added, each made before the module that takes them; none is no error.
TEST(ResolverEveryOfferTest, EveryOfferIsHandedInTheOrderOfferedAfterItIsMade)
{
    {
        PagesGraph graph;
        // Added before what it takes.
        graph.addPagesWindow();
        graph.addPages<2>();
        graph.addPages<1>();
        NamedPages loose(QStringLiteral("the application's"));
        graph.resolver.provide<Pages>(loose);
        ASSERT_TRUE(graph.resolver.make());
        EXPECT_EQ(graph.journal.lines, QStringList({"make pages 2", "make pages 1", "make pages window"}));
        EXPECT_EQ(graph.handedNames(), QStringList({"the application's", "module 2", "module 1"}));
    }
    {
        PagesGraph graph;
        graph.addPagesWindow();
        ASSERT_TRUE(graph.resolver.make());
        EXPECT_TRUE(graph.resolver.module<PagesWindowModule>()->pages.empty());
    }
}

// A type offered many times is still one too many for a module that needs or wants just one of it.
TEST(ResolverEveryOfferTest, OneOfATypeOfferedManyTimesIsAnError)
{
    PagesGraph graph;
    graph.addPagesWindow();
    graph.addPages<1>();
    graph.addPages<2>();
    graph.resolver.add<OnePageModule>(
        [&graph](const ModuleResolver::Resolved&) { return std::make_unique<OnePageModule>(graph.journal); });
    const auto made = graph.resolver.make();
    ASSERT_FALSE(made);
    for (const char* word : {"OnePageModule", "Pages", "PagesModule<1>", "PagesModule<2>"})
        EXPECT_TRUE(made.error().contains(QString::fromLatin1(word))) << made.error().toStdString();
    EXPECT_TRUE(graph.journal.lines.isEmpty());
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

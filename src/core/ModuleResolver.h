#pragma once

// Makes and starts the application's modules by the types they declare (Module.h): each module
// names the interfaces it offers, the ones it needs and the ones it uses when someone offers them.
// The application provides what it made itself (the settings, the platform's services) and adds one
// factory per module; make() then builds every module after the providers of what it needs or wants,
// and start() starts a module after the modules it needs. A needed type nobody offers, a type offered
// twice or modules that need each other in a cycle stop make() with the names of those involved. A
// type that a module wants every offer of (Every<T> in its Wants) may be offered many times; that
// module is made after all of them, and no module may need or want just one of it.
// The end follows the same graph, in two halves. First every started module finishes what is under
// way (Module::finish) while all of them still run; then they stop and go, each before what it needs
// or wants: the end order is the reverse of one order of the whole graph, its later wants (Later<T>)
// included, as far as they do not close a cycle (two modules that reach each other later end in the
// reverse order they were made in).
//
// A module's wants are made before it, so it is handed them when it is built, but they start on their
// own: a module that reaches a want only later (on a user's request) may start before it.
//
// Main thread.

#include "core/Module.h"

#include <QString>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tulvo {

// Told of every module that starts or is about to stop (the application has a module follow its
// settings while it runs).
class ModuleLifecycleObserving {
public:
    virtual ~ModuleLifecycleObserving() = default;
    virtual void moduleStarted(Module& module) = 0;
    virtual void moduleStopping(Module& module) = 0;
};

class ModuleResolver {
public:
    // What a factory builds its module from: only the types the module declares.
    class Resolved {
    public:
        // A declared need: always there.
        template <class T> T& need() const { return *static_cast<T*>(find(typeid(T), true)); }
        // A declared want: null when nothing offers it.
        template <class T> T* want() const { return static_cast<T*>(find(typeid(T), false)); }
        // A declared want of every offer (Every<T>): the provided instances in the order provided,
        // then the modules in the order they were added.
        // A declared want reached later (Later<T>): found when it is asked, after the making.
        template <class T> Later<T> later() const
        {
            checkLater(typeid(T));
            return Later<T>(m_resolver.m_offered);
        }
        template <class T> std::vector<T*> every() const
        {
            std::vector<T*> offers;
            for (void* offer : findEvery(typeid(T)))
                offers.push_back(static_cast<T*>(offer));
            return offers;
        }

    private:
        friend class ModuleResolver;
        Resolved(const ModuleResolver& resolver, std::size_t entry) : m_resolver(resolver), m_entry(entry) {}
        void* find(std::type_index type, bool needed) const;
        std::vector<void*> findEvery(std::type_index type) const;
        void checkLater(std::type_index type) const;

        const ModuleResolver& m_resolver;
        std::size_t m_entry;
    };

    template <class M> using Factory = std::function<std::unique_ptr<M>(const Resolved&)>;

    ModuleResolver() = default;
    ~ModuleResolver();
    ModuleResolver(const ModuleResolver&) = delete;
    ModuleResolver& operator=(const ModuleResolver&) = delete;

    // `instance`, made elsewhere and outliving the resolver, offers T.
    template <class T> void provide(T& instance) { m_provided.push_back({typeid(T), &instance}); }

    // The factory of module M, which declares its Offers and Needs (and may declare Wants).
    template <class M> void add(Factory<M> make)
    {
        Entry entry;
        entry.name = typeName(typeid(M));
        collect<M>(entry, typename M::Offers{});
        collect(entry.needs, typename M::Needs{});
        if constexpr (requires { typename M::Wants; }) collectWants(entry, typename M::Wants{});
        entry.make = [make = std::move(make)](const Resolved& resolved) -> std::unique_ptr<Module> {
            return make(resolved);
        };
        entry.type = typeid(M);
        if constexpr (requires { M::kLaunchPhase; }) entry.phase = M::kLaunchPhase;
        m_entries.push_back(std::move(entry));
    }

    // Builds every module, each after what it needs and wants; nothing is built when the
    // declarations do not resolve, and the error names the modules and types involved.
    std::expected<void, QString> make();

    // The module M once made; null before make() and for a module not added.
    template <class M> M* module() const { return static_cast<M*>(moduleOf(typeid(M))); }
    // What offers T (a module or a provided instance); null when nothing does.
    template <class T> T* find() const { return static_cast<T*>(offered(typeid(T))); }

    // Starts M after the modules it needs; a started module is not started again.
    template <class M> void start() { startType(typeid(M)); }
    // Starts every made module that declares `phase` (Module.h), each after the modules it needs and
    // after those of the phase it wants, its later wants first (where a want would close a cycle, it is
    // left out).
    void startPhase(LaunchPhase phase);
    // Starts every module not started yet, in the order of the graph.
    void startAll();
    bool isStarted(const Module& module) const;
    // The first half of the end: every started module finishes what is under way, in the end order,
    // while all of them still run; `allFinished` is called once the last has (at once when none had
    // anything under way). Once: a later call only calls `allFinished` when that is over.
    void finishAll(std::function<void()> allFinished);
    // Whether finishAll() was called and some module has not finished yet.
    bool isFinishing() const { return m_unfinished > 0; }
    // Stops every started module in the end order: each after the modules that need or want it.
    void stopAll();
    // The names of the made modules in the end order, the first to stop first.
    std::vector<QString> endOrder() const;
    // Stops and destroys the modules one by one in the end order: a module's stop that reaches one
    // already stopped reaches freed memory, which the sanitizer build reports. For the tests of the
    // application's graph; the resolver holds no module afterwards.
    void endEachInTurn();

    // Told of the modules that start and stop from now on; null: none. Must outlive the resolver or be
    // taken away first.
    void setObserver(ModuleLifecycleObserving* observer) { m_observer = observer; }

    // The names of the made modules, in the order they were made.
    std::vector<QString> madeOrder() const;

    // A type's name as errors show it.
    static QString typeName(std::type_index type);

private:
    struct Entry {
        QString name;
        std::type_index type = typeid(void);
        std::vector<std::type_index> offers;
        // Parallel to offers: the module seen as the offered type.
        std::vector<std::function<void*(Module&)>> views;
        std::vector<std::type_index> needs;
        std::vector<std::type_index> wants;
        // The types it wants every offer of.
        std::vector<std::type_index> wantsEvery;
        // The types it reaches only while it runs: they do not order the making.
        std::vector<std::type_index> wantsLater;
        std::function<std::unique_ptr<Module>(const Resolved&)> make;
        std::unique_ptr<Module> module;
        // The launch step it starts at; none: when a module that needs it starts.
        std::optional<LaunchPhase> phase;
        bool started = false;
    };
    struct Provided {
        std::type_index type;
        void* instance;
    };

    template <class M, class... T> static void collect(Entry& entry, ModuleTypes<T...>)
    {
        (entry.offers.push_back(typeid(T)), ...);
        (entry.views.push_back(
             [](Module& module) -> void* { return static_cast<T*>(static_cast<M*>(&module)); }),
         ...);
    }
    template <class... T> static void collect(std::vector<std::type_index>& types, ModuleTypes<T...>)
    {
        (types.push_back(typeid(T)), ...);
    }
    template <class T> static void collectWant(Entry& entry, std::type_identity<T>)
    {
        entry.wants.push_back(typeid(T));
    }
    template <class T> static void collectWant(Entry& entry, std::type_identity<Every<T>>)
    {
        entry.wantsEvery.push_back(typeid(T));
    }
    template <class T> static void collectWant(Entry& entry, std::type_identity<Later<T>>)
    {
        entry.wantsLater.push_back(typeid(T));
    }
    template <class... T> static void collectWants(Entry& entry, ModuleTypes<T...>)
    {
        (collectWant(entry, std::type_identity<T>{}), ...);
    }

    std::expected<std::vector<std::size_t>, QString> order() const;
    // The made modules in an order of the whole graph, later wants included where they close no cycle.
    std::vector<std::size_t> fullOrder() const;
    void* offered(std::type_index type) const;
    Module* moduleOf(std::type_index type) const;
    void startType(std::type_index type);
    void startEntry(Entry& entry);

    std::vector<Provided> m_provided;
    std::vector<Entry> m_entries;
    // Indexes into m_entries in the order the modules were made, and started.
    std::vector<std::size_t> m_made;
    std::vector<std::size_t> m_started;
    // m_made in fullOrder(): the start order; reversed, the end order.
    std::vector<std::size_t> m_graphOrder;
    // The modules finishAll() waits for, and what it then calls.
    int m_unfinished = 0;
    bool m_finishBegun = false;
    std::vector<std::function<void()>> m_whenFinished;
    // Each offered type: what offers it, made or provided.
    std::unordered_map<std::type_index, void*> m_offered;
    ModuleLifecycleObserving* m_observer = nullptr;
};

} // namespace tulvo

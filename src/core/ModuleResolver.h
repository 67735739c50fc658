#pragma once

// Makes and starts the application's modules by the types they declare (Module.h): each module
// names the interfaces it offers, the ones it needs and the ones it uses when someone offers them.
// The application provides what it made itself (the settings, the platform's services) and adds one
// factory per module; make() then builds every module after the providers of what it needs or wants,
// and start() starts a module after the modules it needs. A needed type nobody offers, a type offered
// twice or modules that need each other in a cycle stop make() with the names of those involved.
// At the end the modules stop in the reverse order they started in, and go in the reverse order they
// were made in.
//
// A module's wants are made before it, so it is handed them when it is built, but they start on their
// own: a module that reaches a want only later (on a user's request) may start before it.
//
// Some types are had from many modules at once (the settings window's pages): a module that
// contributes such a type declares it in Contributes instead of Offers, and a module that takes every
// contribution declares it in Gathers; it is made after every contributor, and gathers them in the
// order they were made. Like wants, contributors start on their own.
//
// Main thread.

#include "core/Module.h"

#include <QString>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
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
        // A declared gathering: every module contributing T, in the order they were made.
        template <class T> std::vector<T*> all() const
        {
            std::vector<T*> found;
            for (void* contribution : contributions(typeid(T)))
                found.push_back(static_cast<T*>(contribution));
            return found;
        }

    private:
        friend class ModuleResolver;
        Resolved(const ModuleResolver& resolver, std::size_t entry) : m_resolver(resolver), m_entry(entry) {}
        void* find(std::type_index type, bool needed) const;
        const std::vector<void*>& contributions(std::type_index type) const;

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

    // The factory of module M, which declares its Offers and Needs (and may declare Wants,
    // Contributes and Gathers).
    template <class M> void add(Factory<M> make)
    {
        Entry entry;
        entry.name = typeName(typeid(M));
        collect<M>(entry.offers, entry.views, typename M::Offers{});
        collect(entry.needs, typename M::Needs{});
        if constexpr (requires { typename M::Wants; }) collect(entry.wants, typename M::Wants{});
        if constexpr (requires { typename M::Contributes; })
            collect<M>(entry.contributes, entry.contributionViews, typename M::Contributes{});
        if constexpr (requires { typename M::Gathers; }) collect(entry.gathers, typename M::Gathers{});
        entry.make = [make = std::move(make)](const Resolved& resolved) -> std::unique_ptr<Module> {
            return make(resolved);
        };
        entry.type = typeid(M);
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
    // Starts every module not started yet, in the order they were made.
    void startAll();
    bool isStarted(const Module& module) const;
    // Stops every started module, the last started first.
    void stopAll();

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
        // Types many modules may hand in, and the module seen as each (parallel).
        std::vector<std::type_index> contributes;
        std::vector<std::function<void*(Module&)>> contributionViews;
        std::vector<std::type_index> gathers;
        std::function<std::unique_ptr<Module>(const Resolved&)> make;
        std::unique_ptr<Module> module;
        bool started = false;
    };
    struct Provided {
        std::type_index type;
        void* instance;
    };

    template <class M, class... T>
    static void collect(std::vector<std::type_index>& types,
                        std::vector<std::function<void*(Module&)>>& views, ModuleTypes<T...>)
    {
        (types.push_back(typeid(T)), ...);
        (views.push_back([](Module& module) -> void* { return static_cast<T*>(static_cast<M*>(&module)); }),
         ...);
    }
    template <class... T> static void collect(std::vector<std::type_index>& types, ModuleTypes<T...>)
    {
        (types.push_back(typeid(T)), ...);
    }

    std::expected<std::vector<std::size_t>, QString> order() const;
    void* offered(std::type_index type) const;
    Module* moduleOf(std::type_index type) const;
    void startType(std::type_index type);
    void startEntry(Entry& entry);

    std::vector<Provided> m_provided;
    std::vector<Entry> m_entries;
    // Indexes into m_entries in the order the modules were made, and started.
    std::vector<std::size_t> m_made;
    std::vector<std::size_t> m_started;
    // Each offered type: what offers it, made or provided.
    std::unordered_map<std::type_index, void*> m_offered;
    // Each contributed type: its contributors made so far, in the order they were made.
    std::unordered_map<std::type_index, std::vector<void*>> m_contributed;
    ModuleLifecycleObserving* m_observer = nullptr;
};

} // namespace tulvo

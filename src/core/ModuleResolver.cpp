#include "core/ModuleResolver.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <optional>
#include <unordered_set>

namespace tulvo {

ModuleResolver::~ModuleResolver()
{
    stopAll();
    // In the end order: nothing goes before what was built over it or reaches it.
    for (auto it = m_graphOrder.rbegin(); it != m_graphOrder.rend(); ++it)
        m_entries[*it].module.reset();
}

QString ModuleResolver::typeName(std::type_index type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    name.remove(QStringLiteral("tulvo::"));
    name.remove(QStringLiteral("(anonymous namespace)::"));
    return name;
}

std::expected<std::vector<std::size_t>, QString> ModuleResolver::order() const
{
    // Who offers each type: provided instances (none) and modules. Only a type some module wants
    // every offer of may have more than one.
    std::unordered_set<std::type_index> collected;
    for (const Entry& entry : m_entries)
        collected.insert(entry.wantsEvery.begin(), entry.wantsEvery.end());
    std::unordered_map<std::type_index, std::vector<std::optional<std::size_t>>> providers;
    std::unordered_map<std::type_index, QStringList> providerNames;
    const auto offer = [&](std::type_index type, std::optional<std::size_t> entry,
                           const QString& name) -> std::expected<void, QString> {
        if (const auto known = providerNames.find(type);
            known != providerNames.end() && !collected.contains(type))
            return std::unexpected(QStringLiteral("%1 is offered by both %2 and %3")
                                       .arg(typeName(type), known->second.front(), name));
        providers[type].push_back(entry);
        providerNames[type].push_back(name);
        return {};
    };
    for (const Provided& provided : m_provided)
        if (auto offered = offer(provided.type, std::nullopt, QStringLiteral("the application")); !offered)
            return std::unexpected(offered.error());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        for (const std::type_index type : m_entries[i].offers)
            if (auto offered = offer(type, i, m_entries[i].name); !offered)
                return std::unexpected(offered.error());

    enum class Mark { none, visiting, done };
    std::vector<Mark> marks(m_entries.size(), Mark::none);
    std::vector<std::size_t> path;
    std::vector<std::size_t> sorted;
    std::function<std::expected<void, QString>(std::size_t)> visit =
        [&](std::size_t index) -> std::expected<void, QString> {
        if (marks[index] == Mark::done) return {};
        const Entry& entry = m_entries[index];
        if (marks[index] == Mark::visiting) {
            QStringList cycle;
            for (auto it = std::ranges::find(path, index); it != path.end(); ++it)
                cycle << m_entries[*it].name;
            cycle << entry.name;
            return std::unexpected(QStringLiteral("modules need each other in a cycle: ") +
                                   cycle.join(QStringLiteral(" -> ")));
        }
        marks[index] = Mark::visiting;
        path.push_back(index);
        const auto follow = [&](const std::vector<std::type_index>& types, bool needed,
                                bool every) -> std::expected<void, QString> {
            for (const std::type_index type : types) {
                const auto provider = providers.find(type);
                if (provider == providers.end()) {
                    if (!needed) continue;
                    return std::unexpected(
                        QStringLiteral("%1 needs %2, which nothing offers").arg(entry.name, typeName(type)));
                }
                // One of a type offered many times would be any of them.
                if (!every && provider->second.size() > 1) {
                    const QStringList& names = providerNames.at(type);
                    return std::unexpected(
                        QStringLiteral("%1 asks for one %2, which is offered by both %3 and %4")
                            .arg(entry.name, typeName(type), names[0], names[1]));
                }
                for (const std::optional<std::size_t> offering : provider->second)
                    if (offering && *offering != index)
                        if (auto visited = visit(*offering); !visited) return visited;
            }
            return {};
        };
        if (auto needs = follow(entry.needs, true, false); !needs) return needs;
        if (auto wants = follow(entry.wants, false, false); !wants) return wants;
        if (auto every = follow(entry.wantsEvery, false, true); !every) return every;
        path.pop_back();
        marks[index] = Mark::done;
        sorted.push_back(index);
        return {};
    };
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (auto visited = visit(i); !visited) return std::unexpected(visited.error());
    return sorted;
}

std::expected<void, QString> ModuleResolver::make()
{
    auto sorted = order();
    if (!sorted) return std::unexpected(sorted.error());
    for (const Provided& provided : m_provided)
        m_offered.emplace(provided.type, provided.instance);
    for (const std::size_t index : *sorted) {
        Entry& entry = m_entries[index];
        if (entry.module) continue;
        entry.module = entry.make(Resolved(*this, index));
        Q_ASSERT(entry.module);
        for (std::size_t i = 0; i < entry.offers.size(); ++i)
            m_offered.emplace(entry.offers[i], entry.views[i](*entry.module));
        m_made.push_back(index);
    }
    m_graphOrder = fullOrder();
    return {};
}

std::vector<std::size_t> ModuleResolver::fullOrder() const
{
    // The providers of each type among the made modules, in the order they were made.
    std::unordered_map<std::type_index, std::vector<std::size_t>> providers;
    for (const std::size_t index : m_made)
        for (const std::type_index type : m_entries[index].offers)
            providers[type].push_back(index);
    // What each module comes after: its needs and wants (make() refused their cycles), then each of its
    // later wants that closes no cycle with what is there already.
    std::vector<std::vector<std::size_t>> after(m_entries.size());
    const auto follow = [&](std::size_t index, const std::vector<std::type_index>& types,
                            const std::function<bool(std::size_t)>& admits) {
        for (const std::type_index type : types) {
            const auto provider = providers.find(type);
            if (provider == providers.end()) continue;
            for (const std::size_t offering : provider->second)
                if (offering != index && admits(offering)) after[index].push_back(offering);
        }
    };
    for (const std::size_t index : m_made) {
        const Entry& entry = m_entries[index];
        for (const auto* types : {&entry.needs, &entry.wants, &entry.wantsEvery})
            follow(index, *types, [](std::size_t) { return true; });
    }
    // Whether `from` comes after `to`, directly or through others.
    const auto comesAfter = [&](std::size_t from, std::size_t to) {
        std::vector<bool> seen(m_entries.size(), false);
        std::vector<std::size_t> open{from};
        while (!open.empty()) {
            const std::size_t at = open.back();
            open.pop_back();
            if (at == to) return true;
            if (seen[at]) continue;
            seen[at] = true;
            open.insert(open.end(), after[at].begin(), after[at].end());
        }
        return false;
    };
    for (const std::size_t index : m_made)
        follow(index, m_entries[index].wantsLater,
               [&](std::size_t offering) { return !comesAfter(offering, index); });

    std::vector<bool> placed(m_entries.size(), false);
    std::vector<std::size_t> sorted;
    std::function<void(std::size_t)> place = [&](std::size_t index) {
        if (placed[index]) return;
        placed[index] = true;
        for (const std::size_t before : after[index])
            place(before);
        sorted.push_back(index);
    };
    for (const std::size_t index : m_made)
        place(index);
    return sorted;
}

void* ModuleResolver::Resolved::find(std::type_index type, bool needed) const
{
    const Entry& entry = m_resolver.m_entries[m_entry];
    const std::vector<std::type_index>& declared = needed ? entry.needs : entry.wants;
    // A factory reaching past its module's declarations would escape the ordering.
    if (std::ranges::find(declared, type) == declared.end())
        qFatal("%s asks for %s, which it does not declare as a %s", qPrintable(entry.name),
               qPrintable(typeName(type)), needed ? "need" : "want");
    return m_resolver.offered(type);
}

void ModuleResolver::Resolved::checkLater(std::type_index type) const
{
    const Entry& entry = m_resolver.m_entries[m_entry];
    if (std::ranges::find(entry.wantsLater, type) == entry.wantsLater.end())
        qFatal("%s asks for %s later, which it does not declare as a later want", qPrintable(entry.name),
               qPrintable(typeName(type)));
}

std::vector<void*> ModuleResolver::Resolved::findEvery(std::type_index type) const
{
    const Entry& entry = m_resolver.m_entries[m_entry];
    if (std::ranges::find(entry.wantsEvery, type) == entry.wantsEvery.end())
        qFatal("%s asks for every %s, which it does not declare as a want of every offer",
               qPrintable(entry.name), qPrintable(typeName(type)));
    std::vector<void*> offers;
    for (const Provided& provided : m_resolver.m_provided)
        if (provided.type == type) offers.push_back(provided.instance);
    for (const Entry& other : m_resolver.m_entries) {
        if (!other.module) continue;
        for (std::size_t i = 0; i < other.offers.size(); ++i)
            if (other.offers[i] == type) offers.push_back(other.views[i](*other.module));
    }
    return offers;
}

void* ModuleResolver::offered(std::type_index type) const
{
    const auto found = m_offered.find(type);
    return found == m_offered.end() ? nullptr : found->second;
}

Module* ModuleResolver::moduleOf(std::type_index type) const
{
    const auto found = std::ranges::find(m_entries, type, &Entry::type);
    return found == m_entries.end() ? nullptr : found->module.get();
}

void ModuleResolver::startType(std::type_index type)
{
    const auto found = std::ranges::find(m_entries, type, &Entry::type);
    if (found != m_entries.end()) startEntry(*found);
}

void ModuleResolver::startEntry(Entry& entry)
{
    if (entry.started || !entry.module) return;
    // Marked first: a need that (wrongly) reaches back finds it started rather than looping.
    entry.started = true;
    for (const std::type_index need : entry.needs)
        for (Entry& other : m_entries)
            if (&other != &entry && std::ranges::find(other.offers, need) != other.offers.end())
                startEntry(other);
    entry.module->start();
    m_started.push_back(static_cast<std::size_t>(&entry - m_entries.data()));
    if (m_observer) m_observer->moduleStarted(*entry.module);
}

void ModuleResolver::startPhase(LaunchPhase phase)
{
    // Within the phase a module starts after the modules of the phase it reaches: its later wants
    // first (it may reach them as it starts: the panel offers the settings window's gear only where the
    // window runs), then its wants; an edge that would close a cycle is left out.
    std::unordered_map<std::type_index, std::vector<std::size_t>> providers;
    for (const std::size_t index : m_graphOrder)
        if (m_entries[index].phase == phase)
            for (const std::type_index type : m_entries[index].offers)
                providers[type].push_back(index);
    std::vector<bool> visiting(m_entries.size(), false);
    std::function<void(std::size_t)> start = [&](std::size_t index) {
        Entry& entry = m_entries[index];
        if (entry.started || visiting[index]) return;
        visiting[index] = true;
        for (const auto* types : {&entry.wantsLater, &entry.wants, &entry.wantsEvery})
            for (const std::type_index type : *types)
                if (const auto found = providers.find(type); found != providers.end())
                    for (const std::size_t offering : found->second)
                        if (offering != index) start(offering);
        startEntry(entry);
    };
    for (const std::size_t index : std::vector<std::size_t>(m_graphOrder))
        if (m_entries[index].phase == phase) start(index);
}

void ModuleResolver::startAll()
{
    for (const std::size_t index : std::vector<std::size_t>(m_graphOrder))
        startEntry(m_entries[index]);
}

bool ModuleResolver::isStarted(const Module& module) const
{
    return std::ranges::any_of(m_started,
                               [&](std::size_t index) { return m_entries[index].module.get() == &module; });
}

void ModuleResolver::finishAll(std::function<void()> allFinished)
{
    if (allFinished) m_whenFinished.push_back(std::move(allFinished));
    const auto callWaiting = [this] {
        for (std::function<void()>& waiting : std::exchange(m_whenFinished, {}))
            waiting();
    };
    if (m_finishBegun) {
        if (m_unfinished == 0) callWaiting();
        return;
    }
    m_finishBegun = true;
    std::vector<Module*> started;
    for (auto it = m_graphOrder.rbegin(); it != m_graphOrder.rend(); ++it)
        if (m_entries[*it].started && m_entries[*it].module) started.push_back(m_entries[*it].module.get());
    // Counted as one more until every module was asked: one that finishes at once does not end the wait.
    m_unfinished = int(started.size()) + 1;
    const auto oneFinished = [this, callWaiting] {
        if (--m_unfinished == 0) callWaiting();
    };
    for (Module* module : started)
        module->finish([oneFinished, called = std::make_shared<bool>(false)] {
            if (std::exchange(*called, true)) return;
            oneFinished();
        });
    oneFinished();
}

void ModuleResolver::stopAll()
{
    // Taken out first: a module that stops does not reach the list again.
    const std::vector<std::size_t> started = std::exchange(m_started, {});
    for (auto it = m_graphOrder.rbegin(); it != m_graphOrder.rend(); ++it) {
        if (std::ranges::find(started, *it) == started.end()) continue;
        Module& module = *m_entries[*it].module;
        if (m_observer) m_observer->moduleStopping(module);
        module.stop();
    }
}

std::vector<QString> ModuleResolver::endOrder() const
{
    std::vector<QString> names;
    for (auto it = m_graphOrder.rbegin(); it != m_graphOrder.rend(); ++it)
        names.push_back(m_entries[*it].name);
    return names;
}

void ModuleResolver::endEachInTurn()
{
    const std::vector<std::size_t> started = std::exchange(m_started, {});
    for (auto it = m_graphOrder.rbegin(); it != m_graphOrder.rend(); ++it) {
        Entry& entry = m_entries[*it];
        if (std::ranges::find(started, *it) != started.end()) {
            if (m_observer) m_observer->moduleStopping(*entry.module);
            entry.module->stop();
        }
        entry.module.reset();
    }
    m_offered.clear();
}

std::vector<QString> ModuleResolver::madeOrder() const
{
    std::vector<QString> names;
    for (const std::size_t index : m_made)
        names.push_back(m_entries[index].name);
    return names;
}

} // namespace tulvo

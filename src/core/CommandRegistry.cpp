#include "core/CommandRegistry.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace tulvo {

struct CommandRegistry::State {
    struct Entry {
        std::uint64_t token;
        std::shared_ptr<const Command> command;
    };

    std::vector<Entry> commands;
    std::map<Feature, int> features;
    std::map<std::uint64_t, std::function<void()>> observers;
    std::uint64_t nextToken = 1;

    void changed() const
    {
        // An observer may end its own or another's observation while it is told.
        const auto observing = observers;
        for (const auto& [token, observer] : observing)
            if (observers.contains(token)) observer();
    }

    const Command* find(QStringView id) const
    {
        const auto found =
            std::ranges::find_if(commands, [id](const Entry& entry) { return entry.command->id == id; });
        return found == commands.end() ? nullptr : found->command.get();
    }
};

CommandRegistry::CommandRegistry() : m_state(std::make_shared<State>()) {}

CommandRegistry::~CommandRegistry() = default;

Subscription CommandRegistry::add(Command command)
{
    std::vector<Command> one;
    one.push_back(std::move(command));
    return add(std::move(one));
}

Subscription CommandRegistry::add(std::vector<Command> commands)
{
    State& state = *m_state;
    std::vector<std::uint64_t> tokens;
    for (Command& command : commands) {
        if (command.id.isEmpty() || !command.run || state.find(command.id)) continue;
        const std::uint64_t token = state.nextToken++;
        state.commands.push_back({token, std::make_shared<const Command>(std::move(command))});
        tokens.push_back(token);
    }
    if (tokens.empty()) return {};
    state.changed();
    return Subscription([weak = std::weak_ptr<State>(m_state), tokens] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        std::erase_if(state->commands, [&tokens](const State::Entry& entry) {
            return std::ranges::find(tokens, entry.token) != tokens.end();
        });
        state->changed();
    });
}

Subscription CommandRegistry::provide(Feature feature)
{
    ++m_state->features[feature];
    m_state->changed();
    return Subscription([weak = std::weak_ptr<State>(m_state), feature] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        if (--state->features[feature] == 0) state->features.erase(feature);
        state->changed();
    });
}

FeatureSet CommandRegistry::features() const
{
    FeatureSet set;
    for (const auto& [feature, count] : m_state->features)
        set.add(feature);
    return set;
}

const Command* CommandRegistry::find(QStringView id) const
{
    return m_state->find(id);
}

std::vector<const Command*> CommandRegistry::all() const
{
    std::vector<const Command*> list;
    for (const State::Entry& entry : m_state->commands)
        list.push_back(entry.command.get());
    return list;
}

std::vector<const Command*> CommandRegistry::inScope(CommandScope scope) const
{
    std::vector<const Command*> list;
    for (const State::Entry& entry : m_state->commands)
        if (entry.command->scope == scope) list.push_back(entry.command.get());
    return list;
}

const Command* CommandRegistry::forShortcut(CommandScope scope, QStringView portableShortcut) const
{
    if (portableShortcut.isEmpty()) return nullptr;
    for (const State::Entry& entry : m_state->commands)
        if (entry.command->scope == scope && entry.command->defaultShortcut == portableShortcut)
            return entry.command.get();
    return nullptr;
}

bool CommandRegistry::trigger(QStringView id) const
{
    // Held while it runs: the command may end its own registration (a module that stops itself).
    std::shared_ptr<const Command> command;
    for (const State::Entry& entry : m_state->commands)
        if (entry.command->id == id) command = entry.command;
    if (!command || !command->isEnabled()) return false;
    command->run();
    return true;
}

Subscription CommandRegistry::observe(std::function<void()> observer)
{
    if (!observer) return {};
    const std::uint64_t token = m_state->nextToken++;
    m_state->observers.emplace(token, std::move(observer));
    return Subscription([weak = std::weak_ptr<State>(m_state), token] {
        if (const std::shared_ptr<State> state = weak.lock()) state->observers.erase(token);
    });
}

} // namespace tulvo

#pragma once

// The commands of the running program and the features whose modules are running. Each module adds
// its commands and its feature when it starts and lets go of them when it stops (the Subscription it
// gets back); the tray, the menus, the bars, the key filters and the global shortcuts show and run
// what the registry holds at that moment, so a control of a feature that is not running does not
// exist, and every control that exists has an answer.
//
// Menus and bars keep only their layout (which command ids in which order, where the separators go);
// an id the registry does not hold is left out of the layout.
//
// Main thread. The registrations may outlive the registry: ending one after the registry is gone does
// nothing.

#include "core/Command.h"
#include "core/Features.h"
#include "core/Subscription.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class CommandRegistry {
public:
    CommandRegistry();
    ~CommandRegistry();

    CommandRegistry(const CommandRegistry&) = delete;
    CommandRegistry& operator=(const CommandRegistry&) = delete;

    // Adds `command` until the subscription ends. A command without an id or without `run`, or with the
    // id of one already registered, is refused: the subscription is inactive and nothing changes.
    [[nodiscard]] Subscription add(Command command);
    // Adds several; the subscription ends them all. Refused ones are left out (see add()).
    [[nodiscard]] Subscription add(std::vector<Command> commands);

    // Marks `feature` as running until the subscription ends (a feature provided twice runs until both
    // end).
    [[nodiscard]] Subscription provide(Feature feature);
    FeatureSet features() const;

    // The command with `id`; null when none is registered (its feature is not running).
    const Command* find(QStringView id) const;
    bool contains(QStringView id) const { return find(id) != nullptr; }
    // Every command, in the order they were added.
    std::vector<const Command*> all() const;
    // The commands of `scope`, in the order they were added.
    std::vector<const Command*> inScope(CommandScope scope) const;
    // The command of `scope` whose default shortcut is `portableShortcut`; null when none.
    const Command* forShortcut(CommandScope scope, QStringView portableShortcut) const;

    // Runs the command when it is registered and enabled; false (and nothing run) otherwise.
    bool trigger(QStringView id) const;

    // `observer` hears of every change of the commands or features until the subscription ends.
    [[nodiscard]] Subscription observe(std::function<void()> observer);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tulvo

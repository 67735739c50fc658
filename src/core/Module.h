#pragma once

// A feature as the application runs it: made by its area's factory from the interfaces it declares,
// started at its launch step, finished and stopped at the end. What it offers and needs is declared on
// the class itself (ModuleResolver.h), so the order it is made, started, stopped and destroyed in
// follows from the declarations.
//
// Main thread.

#include <functional>
#include <typeindex>
#include <unordered_map>

namespace tulvo {

// The launch steps the modules start at, in the order launching reaches them. A module declares its
// own (`static constexpr LaunchPhase kLaunchPhase = LaunchPhase::pins;`); one that declares none
// starts when a module that needs it starts.
enum class LaunchPhase {
    // As soon as the modules are made: the parts that others' commands and menus ask about.
    made,
    // With the clipboard's recording, so that the first copy recorded is heard.
    clipboardRecording,
    // Once the history is open: pruning it to its limits.
    historyUpkeep,
    // Once text recognition is set up: reading the history's images.
    textRecognition,
    // Before the modules that open pins start, so they offer them.
    pins,
    // The screen's capture, recording and scrolling capture.
    screenCapture,
    // The global shortcuts, over the commands registered before.
    shortcuts,
    // Looking for updates.
    updater,
    // The tray's pause rows, with the tray.
    capturePause,
    // The panel, with the settings window and its sections it offers.
    panel,
    // The once-per-user offer to leave the password managers out, once the panel can show it.
    defaultExclusions,
    // The sync, once the panel shows it.
    sync,
};

class Module {
public:
    virtual ~Module() = default;

    // Builds what the module runs and starts it.
    virtual void start() = 0;
    // The first half of the end, while every module still runs: what is under way ends as the user's
    // own command for it would end it (a recording is delivered as Stop delivers it, a capture being
    // picked is given up as Escape gives it up, what was borrowed is given back, a connection in
    // flight is abandoned), and `finished` is called once that is over, at once when nothing was
    // under way. Called once, on started modules only, before any of them stops. Nothing else.
    virtual void finish(std::function<void()> finished) { finished(); }
    // Ends what start() began and lets go of it; the module is not started again. The modules that use
    // this one have stopped already; the ones it uses still run.
    virtual void stop() = 0;
};

// The types a module offers, needs or would use when present, in its declarations:
//   using Offers = ModuleTypes<PasteQueueStarting>;
//   using Needs = ModuleTypes<SettingsService, ApplicationQuitting>;
//   using Wants = ModuleTypes<SyncPanel>;
template <class... T> struct ModuleTypes {
};

// In Wants: every offer of T, from as many modules (and provided instances) as offer it, none
// included; the resolver allows such a type to be offered more than once.
//   using Wants = ModuleTypes<Every<SettingsPageSource>>;
template <class T> struct Every {
};

// In Wants: T reached later, while the module runs (a request it makes when a user asks for
// something), not while it is made. Such a want does not order the making, so two modules may reach
// each other this way; the factory is handed a Later<T>, which finds what offers T when it is asked.
//   using Wants = ModuleTypes<Later<PresentationControllerAccess>>;
template <class T> class Later {
public:
    Later() = default;
    // Always `instance` (what a test or the application made itself); null: nothing.
    explicit Later(T* instance) : m_instance(instance) {}

    // What offers T now; null when nothing does. Asked while the modules run, after they were made.
    T* get() const
    {
        if (!m_offered) return m_instance;
        const auto found = m_offered->find(typeid(T));
        return found == m_offered->end() ? nullptr : static_cast<T*>(found->second);
    }

private:
    friend class ModuleResolver;
    explicit Later(const std::unordered_map<std::type_index, void*>& offered) : m_offered(&offered) {}

    T* m_instance = nullptr;
    const std::unordered_map<std::type_index, void*>* m_offered = nullptr;
};

} // namespace tulvo

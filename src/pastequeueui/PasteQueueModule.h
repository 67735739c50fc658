#pragma once

// The paste queue as the application runs it: the catcher of the paste key, the clipboard reads of
// the queue and its controller, all made on first use over the history and the clipboard (none
// without them). Its entry points are the shortcut and the tray row (toggleCollecting()) and the
// panel's chosen clips (startQueue()); every stored copy joins a running queue (append()). It tells
// of the queue's progress (changed), which the tray shows; a queue that cannot start says why in the
// floating toast.
//
// Main thread.

#include "core/Command.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Observers.h"
#include "core/Subscription.h"
#include "pastequeueui/PasteQueueController.h"
#include "pastequeueui/PasteQueueSources.h"

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class CaptureServices;
class FloatingToast;
class PasteQueueSources;
class LocalizationManager;

class BackgroundExecutor;
class Clock;
class CommandRegistry;
class DesktopAppearance;
class HistoryEvents;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PasteKeyGrabbing;
class PasteQueuePlatform;
class PasteServices;
class SerialQueue;
class SettingsService;
class ToastShowing;

class PasteQueueModule final : public Module, private PasteQueueKeyPosting {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::shortcuts;
    using Offers = ModuleTypes<PasteQueueModule>;
    using Needs =
        ModuleTypes<CaptureServices, DesktopAppearance, FloatingToast, PasteQueuePlatform, PasteQueueSources,
                    PasteServices, SettingsService, std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                    std::shared_ptr<BackgroundExecutor>, std::shared_ptr<LocalizationManager>,
                    std::shared_ptr<CommandRegistry>, std::shared_ptr<OwnPasteboardLedger>>;
    // Made from the services and modules it declares.
    static std::unique_ptr<PasteQueueModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        // The history reads.
        std::shared_ptr<BackgroundExecutor> executor;
        std::shared_ptr<const Localizer> texts;
        // Shared by every writer to the general clipboard and the clipboard monitor.
        std::shared_ptr<OwnPasteboardLedger> ownWrites;
        // Catches the paste key and keeps the list on every workspace.
        PasteQueuePlatform& platform;
        PasteQueueSources& sources;
        // Every copy the history stores.
        HistoryEvents& history;
        // The paste engine's keystroke, for the paste keys the queue posts.
        PasteServices& paste;
        CommandRegistry& commands;
        SettingsService& settings;
        // Says why a queue cannot start or paste.
        ToastShowing& toast;
        // The list's colours.
        const DesktopAppearance& appearance;
    };

    explicit PasteQueueModule(Deps deps);
    ~PasteQueueModule() override;

    PasteQueueModule(const PasteQueueModule&) = delete;
    PasteQueueModule& operator=(const PasteQueueModule&) = delete;

    // Follows the stored copies and registers the shortcut's and the tray's commands where the build
    // has a paste queue; the queue itself is made on first use.
    void start() override;
    // A running queue gives the user's clipboard back; then the queue goes.
    void stop() override;

    // The queue's running state, remaining count or pause changed.
    Observers<> changed;

    // The one queue; null without a history or a clipboard, or once stopped.
    PasteQueueController* controller();
    // A queue of `clips`, ending a running one first, kept as the settings say; none without a queue.
    std::optional<PasteQueueController::StartResult> startQueue(const std::vector<ClipItem>& clips);
    // Ends a running queue, or starts an empty one that collects copies.
    void toggleCollecting();
    // A stored copy joins a running queue.
    void append(const ClipItem& item);
    // The queue that runs now, if one was ever made.
    const PasteQueueController* existing() const { return m_controller.get(); }

private:
    // PasteQueueKeyPosting.
    void postKey(PasteQueue::Key key) override;
    void showToast(const char* key);
    // The global shortcut and the tray row that start collecting or end the queue.
    std::vector<Command> commands();

    Deps m_deps;
    bool m_stopped = false;
    // Every stored copy joins a running queue.
    Subscription m_stored;
    // The controller goes before the catcher of the paste key and the clipboard reads it uses.
    std::unique_ptr<PasteKeyGrabbing> m_keyGrab;
    std::unique_ptr<SerialQueue> m_reads;
    std::unique_ptr<PasteQueueController> m_controller;
    // The toast, the listeners of changed and the settings follow the queue's events.
    std::vector<Subscription> m_queueEvents;
    // Its feature and commands, while it runs.
    std::vector<Subscription> m_registrations;
};

} // namespace tulvo

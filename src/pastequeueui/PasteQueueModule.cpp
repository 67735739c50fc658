#include "pastequeueui/PasteQueueModule.h"

#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/HistoryReading.h"
#include "core/SerialQueue.h"
#include "core/ToastShowing.h"
#include "core/TrayCommands.h"
#include "expansion/PasteServices.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "localization/Localizer.h"
#include "pasteboard/HistoryEvents.h"
#include "pastequeueui/PasteQueuePlatform.h"
#include "pastequeueui/PasteQueueSettings.h"
#include "pastequeueui/PasteQueueSources.h"
#include "platform/PasteKeyGrabbing.h"
#include "product/BuildTarget.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "ui/FloatingToast.h"

namespace tulvo {

namespace {

constexpr double kToastSeconds = 1.6;

} // namespace

PasteQueueModule::PasteQueueModule(Deps deps) : m_deps(deps) {}

PasteQueueModule::~PasteQueueModule()
{
    stop();
}

void PasteQueueModule::start()
{
    if (m_stopped || m_stored.isActive()) return;
    m_stored = m_deps.history.subscribeStored([this](const ClipItem& item) { append(item); });
    if (!BuildTarget::current().pasteQueueEnabled()) return;
    CommandRegistry& commands = m_deps.commands;
    m_registrations.push_back(commands.provide(Feature::pasteQueue));
    m_registrations.push_back(commands.add(this->commands()));
}

void PasteQueueModule::stop()
{
    m_registrations.clear();
    m_stopped = true;
    m_stored.cancel();
    if (m_controller) m_controller->end();
    m_queueEvents.clear();
    m_controller.reset();
    m_reads.reset();
    m_keyGrab.reset();
}

PasteQueueController* PasteQueueModule::controller()
{
    if (m_controller) return m_controller.get();
    std::shared_ptr<HistoryReading> history = m_deps.sources.queueHistory();
    GeneralPasteboard* pasteboard = m_deps.sources.queuePasteboard();
    if (m_stopped || !history || !pasteboard) return nullptr;
    m_keyGrab = m_deps.platform.makePasteKeyGrabbing(m_deps.mainQueue, m_deps.clock);
    m_reads = std::make_unique<SerialQueue>(*m_deps.executor, "paste queue clipboard reads");
    PasteQueueController::Services made;
    made.store = std::move(history);
    made.pasteboard = pasteboard;
    made.ownWrites = m_deps.ownWrites;
    made.clock = m_deps.clock;
    made.mainQueue = m_deps.mainQueue;
    made.executor = m_deps.executor;
    made.readQueue = m_reads.get();
    made.keyGrabbing = m_keyGrab.get();
    made.texts = m_deps.texts;
    made.appearance = &m_deps.appearance;
    made.desktops = &m_deps.platform;
    made.keyPosting = this;
    m_controller = std::make_unique<PasteQueueController>(std::move(made));
    PasteQueueController& queue = *m_controller;
    m_queueEvents.push_back(queue.contentMissing.subscribe([this](PasteQueueContentProblem problem) {
        showToast(problem == PasteQueueContentProblem::onOtherDevice ? "sync.toast.contentOnOtherDevice"
                                                                     : "pasteQueue.toast.contentUnreadable");
    }));
    m_queueEvents.push_back(queue.changed.subscribe([this] { changed.notify(); }));
    m_queueEvents.push_back(queue.keepsListChanged.subscribe(
        [this](bool keeps) { m_deps.settings.set(&PasteQueueSettings::keepsListWhenDone, keeps); }));
    return m_controller.get();
}

std::optional<PasteQueueController::StartResult>
PasteQueueModule::startQueue(const std::vector<ClipItem>& clips)
{
    PasteQueueController* queue = controller();
    if (!queue) return std::nullopt;
    const bool keepsList = m_deps.settings.current<PasteQueueSettings>().keepsListWhenDone;
    PasteQueueController::StartResult result = queue->start(clips, false, keepsList);
    if (result == PasteQueueController::StartResult::alreadyRunning) {
        queue->end();
        result = queue->start(clips, false, keepsList);
    }
    return result;
}

void PasteQueueModule::toggleCollecting()
{
    PasteQueueController* queue = controller();
    if (!queue) return;
    if (queue->isRunning()) {
        queue->end();
        return;
    }
    const bool keepsList = m_deps.settings.current<PasteQueueSettings>().keepsListWhenDone;
    if (queue->start({}, true, keepsList) == PasteQueueController::StartResult::needsAccessibility)
        showToast("pasteQueue.toast.needsAccessibility");
}

void PasteQueueModule::showToast(const char* key)
{
    m_deps.toast.show(m_deps.texts->text(QString::fromLatin1(key)), kToastSeconds);
}

void PasteQueueModule::postKey(PasteQueue::Key key)
{
    // The paste engine's keystroke, as it is now (none before the engine started).
    SyntheticPasteQueueKeys(m_deps.paste.keystroke()).postKey(key);
}

void PasteQueueModule::append(const ClipItem& item)
{
    if (m_controller) m_controller->append(item);
}

std::vector<Command> PasteQueueModule::commands()
{
    std::vector<Command> list(2);
    list[0].id = QStringLiteral("pasteQueue.toggle");
    list[0].scope = CommandScope::global;
    list[0].labelKey = QStringLiteral("menu.pasteQueueCollect");
    list[1].id = tray_command::togglePasteQueue.toString();
    list[1].scope = CommandScope::tray;
    list[1].labelKey = QStringLiteral("menu.pasteQueueCollect");
    // While the queue runs the row ends it and says how many clips are left.
    list[1].title = [this] {
        const Localizer& texts = *m_deps.texts;
        if (m_controller && m_controller->isRunning())
            return texts.text(QStringLiteral("menu.pasteQueueEnd"),
                              static_cast<std::int64_t>(m_controller->remaining()));
        return texts.text(QStringLiteral("menu.pasteQueueCollect"));
    };
    for (Command& command : list) {
        command.feature = Feature::pasteQueue;
        command.run = [this] { toggleCollecting(); };
    }
    return list;
}

std::unique_ptr<PasteQueueModule> PasteQueueModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<PasteQueueModule>(PasteQueueModule::Deps{
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .executor = resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .texts = resolved.need<std::shared_ptr<LocalizationManager>>(),
        .ownWrites = resolved.need<std::shared_ptr<OwnPasteboardLedger>>(),
        .platform = resolved.need<PasteQueuePlatform>(),
        .sources = resolved.need<PasteQueueSources>(),
        .history = resolved.need<CaptureServices>(),
        .paste = resolved.need<PasteServices>(),
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .settings = resolved.need<SettingsService>(),
        .toast = resolved.need<FloatingToast>(),
        .appearance = resolved.need<DesktopAppearance>(),
    });
}

} // namespace tulvo

#include "app/PasteQueueModule.h"

#include "app/AppServices.h"
#include "app/AppShell.h"
#include "app/FloatingToast.h"
#include "app/PasteServices.h"
#include "app/PlatformServices.h"
#include "app/StatusMenu.h"
#include "core/CommandRegistry.h"
#include "core/SerialQueue.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "platform/PasteKeyGrabbing.h"
#include "product/BuildTarget.h"
#include "settings/SettingsService.h"
#include "storage/ClipStoreSQLite.h"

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
    m_stored = m_deps.capture.subscribeStored([this](const ClipItem& item) { append(item); });
    if (!BuildTarget::current().pasteQueueEnabled()) return;
    CommandRegistry& commands = *m_deps.services.commands;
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
    CaptureServices& capture = m_deps.capture;
    if (m_stopped || !capture.store() || !capture.pasteboard()) return nullptr;
    const AppServices& services = m_deps.services;
    m_keyGrab = services.platform->makePasteKeyGrabbing(services.mainQueue, services.clock);
    m_reads = std::make_unique<SerialQueue>(*services.executor, "paste queue clipboard reads");
    PasteQueueController::Services made;
    made.store = capture.store();
    made.pasteboard = capture.pasteboard().get();
    made.ownWrites = services.ownPasteboardWrites;
    made.clock = services.clock;
    made.mainQueue = services.mainQueue;
    made.executor = services.executor;
    made.readQueue = m_reads.get();
    made.keyGrabbing = m_keyGrab.get();
    made.texts = services.localization;
    made.appearance = &m_deps.shell;
    made.desktops = services.platform.get();
    made.keyPosting = this;
    m_controller = std::make_unique<PasteQueueController>(std::move(made));
    PasteQueueController& queue = *m_controller;
    m_queueEvents.push_back(queue.contentMissing.subscribe([this](PasteQueueContentProblem problem) {
        const char* text = problem == PasteQueueContentProblem::onOtherDevice
                               ? "sync.toast.contentOnOtherDevice"
                               : "pasteQueue.toast.contentUnreadable";
        m_deps.floatingToast.show(m_deps.services.localization->text(QString::fromLatin1(text)),
                                  kToastSeconds);
    }));
    m_queueEvents.push_back(queue.changed.subscribe([this] { m_deps.shell.rebuildTray(); }));
    m_queueEvents.push_back(queue.keepsListChanged.subscribe([this](bool keeps) {
        m_deps.settings.update(SettingsGroup::pasteQueue,
                               [keeps](AppSettings& edited) { edited.pasteQueueKeepsListWhenDone = keeps; });
    }));
    return m_controller.get();
}

std::optional<PasteQueueController::StartResult>
PasteQueueModule::startQueue(const std::vector<ClipItem>& clips)
{
    PasteQueueController* queue = controller();
    if (!queue) return std::nullopt;
    const bool keepsList = m_deps.settings.current().pasteQueueKeepsListWhenDone;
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
    const bool keepsList = m_deps.settings.current().pasteQueueKeepsListWhenDone;
    if (queue->start({}, true, keepsList) == PasteQueueController::StartResult::needsAccessibility)
        m_deps.floatingToast.show(
            m_deps.services.localization->text(QStringLiteral("pasteQueue.toast.needsAccessibility")),
            kToastSeconds);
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
        const LocalizationManager& texts = *m_deps.services.localization;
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

} // namespace tulvo

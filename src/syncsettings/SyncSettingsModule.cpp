#include "syncsettings/SyncSettingsModule.h"

#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "core/NameTable.h"
#include "core/SecretStore.h"
#include "core/UTI.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/OffMainThread.h"
#include "panelview/ClipboardPanelAccess.h"
#include "pasteboard/OwnPasteboard.h"
#include "previews/PreviewServices.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsRootView.h"
#include "storage/ClipStoreSQLite.h"
#include "sync/SyncEngine.h"
#include "sync/SyncModule.h"
#include "sync/SyncPlatform.h"
#include "sync/SyncServerProbing.h"
#include "sync/SyncSettings.h"
#include "sync/SyncStatusModel.h"
#include "sync/SyncWiring.h"
#include "syncdata/ClipSyncStoring.h"
#include "syncsettings/SyncSettingsPage.h"
#include "syncsettings/SyncSettingsPages.h"

#include <QWidget>

#include <unordered_map>

namespace tulvo {

SyncSettingsModule::SyncSettingsModule(Deps deps)
    : m_deps(std::move(deps)), m_secrets(m_deps.platform.syncSecrets()),
      m_probing(m_deps.platform.syncServerProbing())
{
}

SyncSettingsModule::~SyncSettingsModule() = default;

std::vector<SettingsPageContribution> SyncSettingsModule::settingsPages()
{
    return syncSettingsPages(
        [this] { return offersSyncTab(); },
        [this](SettingsRootView& root, QWidget* parent) { return makeSyncTab(root.navigator(), parent); });
}

bool SyncSettingsModule::offersSyncTab() const
{
    return m_deps.sync && m_secrets && m_deps.executor && m_deps.clock;
}

QWidget* SyncSettingsModule::makeSyncTab(SettingsNavigator& navigator, QWidget* parent)
{
    if (!offersSyncTab()) return nullptr;
    const LocalizationManager& texts = m_deps.texts;
    return new ClipboardSyncSubPage(
        SyncSettingsPageDeps{
            .settings = m_deps.settings,
            .texts = texts,
            .navigator = navigator,
            .mainQueue = m_deps.mainQueue,
            .clock = m_deps.clock,
            .languageCode = AppLanguage::code(texts.resolvedLanguage()),
            .status = m_deps.sync->statusModel(),
            .requests = *this,
            .executor = m_deps.executor,
            .secrets = m_secrets,
            .probing = m_probing,
        },
        parent);
}

ClipboardPanelViewModel* SyncSettingsModule::panelModel() const
{
    return m_deps.panel ? m_deps.panel->viewModel() : nullptr;
}

bool SyncSettingsModule::offers(SyncSettingsPart part) const
{
    switch (part) {
    case SyncSettingsPart::copyRecoveryCode: {
        if (!m_deps.panel) return false;
        const PreviewServices services = m_deps.panel->previewServices();
        return services.pasteboard && services.ownPasteboardWrites;
    }
    }
    return false;
}

void SyncSettingsModule::refreshStatus()
{
    if (SyncWiring* wiring = m_deps.sync ? m_deps.sync->wiring() : nullptr) wiring->refreshStatus();
}

SyncWiring* SyncSettingsModule::builtSyncWiring() const
{
    SyncWiring* wiring = m_deps.sync ? m_deps.sync->wiring() : nullptr;
    return wiring && wiring->isEngineBuilt() ? wiring : nullptr;
}

void SyncSettingsModule::syncNow()
{
    if (!builtSyncWiring()) return;
    m_deps.sync->engine().syncNow();
    refreshStatus();
}

void SyncSettingsModule::eraseCloudData(std::function<void(OwnerCheck)> answered)
{
    SyncWiring* wiring = builtSyncWiring();
    if (!wiring) return;
    wiring->authenticateForDestructiveSync(m_lifetime.bind([this, answered](OwnerCheck check) {
        if (answered) answered(check);
        if (check != OwnerCheck::confirmed || !m_deps.sync) return;
        m_deps.sync->engine().eraseCloudDataAndStop();
        m_deps.settings.set(&SyncSettings::enabled, false);
        refreshStatus();
    }));
}

void SyncSettingsModule::forgetDevice(const QString& deviceID)
{
    if (!builtSyncWiring()) return;
    m_deps.sync->engine().forgetDevice(deviceID);
    refreshStatus();
}

void SyncSettingsModule::serverPasswordChanged()
{
    if (SyncWiring* wiring = builtSyncWiring()) wiring->serverPasswordChanged();
}

void SyncSettingsModule::loadSyncStatus(std::optional<ClipKind> kind,
                                        std::function<void(std::vector<SyncStatusItem>)> done)
{
    std::shared_ptr<ClipSyncStoring> store = m_deps.syncStore;
    if (!store || !m_deps.executor) return done({});
    // Clips from other devices are named as the status last published the devices.
    std::unordered_map<QString, QString> deviceNames;
    if (m_deps.sync) {
        for (const SyncStatusModel::DeviceRow& device : m_deps.sync->statusModel().status().devices)
            deviceNames.emplace(device.id, device.name);
    }
    const std::optional<QString> kindRaw = kind ? std::optional<QString>(rawName(*kind)) : std::nullopt;
    auto answer = onMainThread<std::vector<SyncStatusItem>>(m_deps.mainQueue, m_lifetime, std::move(done));
    m_deps.executor->post([store = std::move(store), kindRaw, deviceNames = std::move(deviceNames),
                           answer = std::move(answer)] {
        std::vector<SyncStatusItem> items;
        // A store that cannot be read lists nothing.
        const auto rows = store->syncStatusItems(kindRaw, int(kStatusRowLimit));
        if (rows) {
            items.reserve(rows->size());
            for (const ClipSyncStoring::SyncItemStatusRow& row : *rows)
                items.push_back(SyncStatusItem::fromRow(row, deviceNames));
        }
        answer(std::move(items));
    });
}

void SyncSettingsModule::resolveFileDiskSize(std::int64_t clipID,
                                             std::function<void(std::optional<std::int64_t>)> done)
{
    std::shared_ptr<ClipSyncStoring> store = m_deps.syncStore;
    if (!store || !m_deps.executor) return done(std::nullopt);
    auto answer = onMainThread<std::optional<std::int64_t>>(m_deps.mainQueue, m_lifetime, std::move(done));
    m_deps.executor->post([store = std::move(store), clipID, answer = std::move(answer)] {
        std::optional<std::int64_t> size;
        const auto sizes = store->onDiskFileSizes({clipID});
        if (sizes) {
            if (const auto found = sizes->find(clipID); found != sizes->end()) size = found->second;
        }
        answer(size);
    });
}

int SyncSettingsModule::syncStatusToken() const
{
    const ClipboardPanelViewModel* model = panelModel();
    return model ? model->state().sync.syncStatusToken : 0;
}

std::optional<double> SyncSettingsModule::inFlightProgress(std::int64_t clipID) const
{
    ClipboardPanelViewModel* model = panelModel();
    return model ? model->syncSituations().syncInFlightProgress(clipID) : std::nullopt;
}

std::optional<QString> SyncSettingsModule::progressLabel(std::int64_t clipID) const
{
    ClipboardPanelViewModel* model = panelModel();
    return model ? model->syncSituations().syncProgressLabel(clipID) : std::nullopt;
}

void SyncSettingsModule::uploadOriginal(std::int64_t clipID)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->syncSituations().uploadOriginal(clipID);
}

void SyncSettingsModule::downloadRemoteOriginal(std::int64_t clipID)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->syncSituations().downloadRemoteOriginal(clipID);
}

Subscription SyncSettingsModule::observeTransfers(std::function<void()> changed)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return {};
    const QMetaObject::Connection connection =
        QObject::connect(model, &ClipboardPanelViewModel::syncStateChanged, model, std::move(changed));
    return Subscription([connection] { QObject::disconnect(connection); });
}

void SyncSettingsModule::copyRecoveryCode(const QString& code)
{
    if (!offers(SyncSettingsPart::copyRecoveryCode)) return;
    const PreviewServices services = m_deps.panel->previewServices();
    // Concealed, as password managers mark their copies, so no clipboard tool keeps it; and
    // registered as a momentary write of ours, so the history never records it.
    OwnPasteboard::write(
        *services.pasteboard,
        {{Representation{UTI::plainText, code.toUtf8()}, Representation{UTI::concealed, {}}}},
        OwnPasteboardWrite::transient, services.ownPasteboardWrites);
}

std::unique_ptr<SyncSettingsModule> SyncSettingsModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<SyncSettingsModule>(SyncSettingsModule::Deps{
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .settings = resolved.need<SettingsService>(),
        .platform = resolved.need<SyncPlatform>(),
        .executor = resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .sync = resolved.want<SyncModule>(),
        .panel = resolved.want<ClipboardPanelAccess>(),
        .syncStore = resolved.need<CaptureServices>().store(),
    });
}

} // namespace tulvo

#include "panel/SyncSituations.h"

#include "core/MainQueue.h"

#include <cmath>
#include <utility>

namespace tulvo {

namespace {

long long percent(double progress)
{
    // Halves away from zero: 0.125 reads as 13.
    return std::llround(progress * 100.0);
}

} // namespace

SyncSituations::SyncSituations(PanelState& state, PanelPublisher& publisher, SyncSituationsServices services,
                               const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_services(std::move(services)), m_lifetime(lifetime)
{
}

void SyncSituations::publish()
{
    m_publisher.publish(PanelTopic::syncState);
}

void SyncSituations::reloadPreview()
{
    // The original arrived or left: the preview shows what is here now.
    ++m_state.content.previewReloadToken;
    m_publisher.publish(PanelTopic::previewReload);
}

void SyncSituations::toast(const QString& key)
{
    if (m_services.showToast) m_services.showToast(panelText(m_services.texts, key));
}

std::function<void()> SyncSituations::onMain(std::function<void()> work) const
{
    // Always through the main queue, so reports keep their order whatever thread they come from.
    return [mainQueue = m_services.mainQueue, work = m_lifetime.bind(std::move(work))]() mutable {
        mainQueue->async(std::move(work));
    };
}

void SyncSituations::setSyncStatusEnabled(bool enabled)
{
    if (m_state.sync.syncStatusEnabled == enabled) return;
    m_state.sync.syncStatusEnabled = enabled;
    publish();
}

bool SyncSituations::refreshSyncSituations()
{
    PanelSyncState& sync = m_state.sync;
    const int generation = ++sync.syncSituationsGeneration;
    std::vector<ClipID> ids;
    if (sync.syncStatusEnabled && m_services.sync) {
        ids.reserve(m_state.list.items.size());
        for (const ClipItem& clip : m_state.list.items)
            ids.push_back(clip.id);
    }
    if (ids.empty()) {
        if (!sync.syncSituations.empty()) {
            sync.syncSituations.clear();
            publish();
        }
        return false;
    }
    auto situations = std::make_shared<ClipSyncing::Situations>();
    auto apply = onMain([this, generation, situations] {
        PanelSyncState& current = m_state.sync;
        if (generation != current.syncSituationsGeneration || *situations == current.syncSituations) return;
        current.syncSituations = std::move(*situations);
        ++current.syncStatusToken;
        publish();
    });
    m_services.sync->loadSituations(
        std::move(ids), [situations, apply = std::move(apply)](ClipSyncing::Situations result) mutable {
            *situations = std::move(result);
            apply();
        });
    return true;
}

void SyncSituations::refreshSyncSituation(ClipID id)
{
    if (!m_state.sync.syncStatusEnabled || !m_services.sync) return;
    const int generation = m_state.sync.syncSituationsGeneration;
    auto situation = std::make_shared<std::optional<ClipSyncSituation>>();
    auto apply = onMain([this, generation, id, situation] {
        PanelSyncState& current = m_state.sync;
        if (generation != current.syncSituationsGeneration) return;
        const auto cached = current.syncSituations.find(id);
        if (!*situation) {
            if (cached == current.syncSituations.end()) return;
            current.syncSituations.erase(cached);
        } else {
            if (cached != current.syncSituations.end() && cached->second == **situation) return;
            current.syncSituations[id] = **situation;
        }
        ++current.syncStatusToken;
        publish();
    });
    m_services.sync->loadSituations(
        {id}, [id, situation, apply = std::move(apply)](ClipSyncing::Situations result) mutable {
            if (const auto found = result.find(id); found != result.end()) *situation = found->second;
            apply();
        });
}

void SyncSituations::setAutoUploadProgress(ClipID id, std::optional<double> progress)
{
    PanelSyncState& sync = m_state.sync;
    if (progress) {
        sync.syncUploadProgress[id] = *progress;
        publish();
        return;
    }
    if (sync.syncUploadProgress.erase(id) == 0) return;
    publish();
    refreshSyncSituation(id);
}

std::optional<ClipSyncSituation> SyncSituations::syncSituation(ClipID id) const
{
    if (!m_state.sync.syncStatusEnabled) return std::nullopt;
    const auto found = m_state.sync.syncSituations.find(id);
    if (found == m_state.sync.syncSituations.end()) return std::nullopt;
    return found->second;
}

std::optional<double> SyncSituations::syncInFlightProgress(ClipID id) const
{
    const PanelSyncState& sync = m_state.sync;
    if (const auto upload = sync.syncUploadProgress.find(id); upload != sync.syncUploadProgress.end())
        return upload->second;
    if (sync.syncDownloadingItemID == id) return sync.syncDownloadProgress.value_or(0.0);
    return std::nullopt;
}

std::optional<QString> SyncSituations::syncProgressLabel(ClipID id) const
{
    const PanelSyncState& sync = m_state.sync;
    if (const auto upload = sync.syncUploadProgress.find(id); upload != sync.syncUploadProgress.end())
        return panelText(m_services.texts, QStringLiteral("sync.progress.uploading"),
                         percent(upload->second));
    if (sync.syncDownloadingItemID == id)
        return panelText(m_services.texts, QStringLiteral("sync.progress.downloading"),
                         percent(sync.syncDownloadProgress.value_or(0.0)));
    return std::nullopt;
}

void SyncSituations::uploadOriginal(ClipID id)
{
    PanelSyncState& sync = m_state.sync;
    if (!m_services.sync || sync.syncUploadProgress.contains(id)) return;
    sync.syncUploadProgress[id] = 0;
    publish();
    auto progress = [this, id](double value) {
        // A late report never brings the finished upload's entry back.
        const auto entry = m_state.sync.syncUploadProgress.find(id);
        if (entry == m_state.sync.syncUploadProgress.end()) return;
        entry->second = value;
        publish();
    };
    auto done = [this, id](bool uploaded) {
        PanelSyncState& current = m_state.sync;
        current.syncUploadProgress.erase(id);
        toast(uploaded ? QStringLiteral("sync.toast.uploaded") : QStringLiteral("sync.toast.uploadFailed"));
        if (uploaded) reloadPreview();
        ++current.syncStatusToken;
        publish();
        refreshSyncSituations();
    };
    m_services.sync->uploadOriginal(
        id, onMainThread<double>(m_services.mainQueue, m_lifetime, std::move(progress)),
        onMainThread<bool>(m_services.mainQueue, m_lifetime, std::move(done)));
}

void SyncSituations::downloadRemoteOriginal(ClipID id)
{
    PanelSyncState& sync = m_state.sync;
    if (sync.syncDownloadingItemID || !m_services.sync) return;
    sync.syncDownloadingItemID = id;
    sync.syncDownloadProgress = 0.0;
    publish();
    auto progress = [this, id](double value) {
        // Only the download under way reports into the progress.
        if (m_state.sync.syncDownloadingItemID != id) return;
        m_state.sync.syncDownloadProgress = value;
        publish();
    };
    auto done = [this](bool downloaded) {
        PanelSyncState& current = m_state.sync;
        current.syncDownloadProgress.reset();
        current.syncDownloadingItemID.reset();
        if (downloaded)
            reloadPreview();
        else
            toast(QStringLiteral("sync.toast.downloadFailed"));
        ++current.syncStatusToken;
        publish();
        refreshSyncSituations();
    };
    m_services.sync->downloadOriginal(
        id, onMainThread<double>(m_services.mainQueue, m_lifetime, std::move(progress)),
        onMainThread<bool>(m_services.mainQueue, m_lifetime, std::move(done)));
}

} // namespace tulvo

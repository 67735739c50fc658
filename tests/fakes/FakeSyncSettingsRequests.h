#pragma once

// Answers the sync settings page's requests for tests: it counts the status refreshes, syncs and
// erasures, records forgotten devices, transfers and copied codes, and holds back each load of the
// sync rows until the test answers it.

#include "syncsettings/SyncSettingsRequests.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {

class FakeSyncSettingsRequests final : public SyncSettingsRequests {
public:
    struct Load {
        std::optional<ClipKind> kind;
        std::function<void(std::vector<SyncStatusItem>)> done;
    };

    bool offers(SyncSettingsPart part) const override { return offered.contains(part); }
    void refreshStatus() override { ++refreshes; }
    void syncNow() override { ++syncs; }
    void eraseCloudData(std::function<void(OwnerCheck)> answered) override
    {
        ++erasures;
        answered(eraseAnswer);
    }
    void forgetDevice(const QString& deviceID) override { forgotten.push_back(deviceID); }
    void serverPasswordChanged() override { ++passwordChanges; }

    void loadSyncStatus(std::optional<ClipKind> kind,
                        std::function<void(std::vector<SyncStatusItem>)> done) override
    {
        loads.push_back({kind, std::move(done)});
    }
    // Answers the oldest load still waiting; false when none waits.
    bool answerLoad(std::vector<SyncStatusItem> items)
    {
        for (Load& load : loads) {
            if (!load.done) continue;
            auto done = std::move(load.done);
            load.done = nullptr;
            done(std::move(items));
            return true;
        }
        return false;
    }
    // Answers the newest load and drops the older ones unanswered.
    void answerLatest(std::vector<SyncStatusItem> items)
    {
        if (loads.empty() || !loads.back().done) return;
        auto done = std::move(loads.back().done);
        loads.back().done = nullptr;
        done(std::move(items));
    }

    void resolveFileDiskSize(std::int64_t clipID,
                             std::function<void(std::optional<std::int64_t>)> done) override
    {
        sizeLookups.push_back(clipID);
        pendingSizes.emplace_back(clipID, std::move(done));
    }

    int syncStatusToken() const override { return token; }
    std::optional<double> inFlightProgress(std::int64_t clipID) const override
    {
        const auto found = progress.find(clipID);
        return found == progress.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<QString> progressLabel(std::int64_t clipID) const override
    {
        const auto found = labels.find(clipID);
        return found == labels.end() ? std::nullopt : std::optional(found->second);
    }
    void uploadOriginal(std::int64_t clipID) override { uploads.push_back(clipID); }
    void downloadRemoteOriginal(std::int64_t clipID) override { downloads.push_back(clipID); }
    Subscription observeTransfers(std::function<void()> changed) override
    {
        const int id = ++m_nextObserver;
        m_observers[id] = std::move(changed);
        return Subscription([this, id] { m_observers.erase(id); });
    }
    // Raises the token (or changes progress) and tells the observers.
    void transfersChanged()
    {
        const auto observers = m_observers;
        for (const auto& [id, observer] : observers)
            observer();
    }
    std::size_t observerCount() const { return m_observers.size(); }

    void copyRecoveryCode(const QString& code) override { copied.push_back(code); }

    std::set<SyncSettingsPart> offered;
    int refreshes = 0;
    int syncs = 0;
    int erasures = 0;
    int passwordChanges = 0;
    OwnerCheck eraseAnswer = OwnerCheck::confirmed;
    std::vector<QString> forgotten;
    std::vector<Load> loads;
    std::vector<std::int64_t> sizeLookups;
    std::vector<std::pair<std::int64_t, std::function<void(std::optional<std::int64_t>)>>> pendingSizes;
    int token = 0;
    std::map<std::int64_t, double> progress;
    std::map<std::int64_t, QString> labels;
    std::vector<std::int64_t> uploads;
    std::vector<std::int64_t> downloads;
    std::vector<QString> copied;

private:
    std::map<int, std::function<void()>> m_observers;
    int m_nextObserver = 0;
};

} // namespace tulvo

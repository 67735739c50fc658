#pragma once

// The application's side of cloud sync: deciding whether sync can run, starting, reconfiguring and
// stopping the engine with the settings, handing what other computers changed (the retention policy
// and the manual categories) to the areas whose settings hold them, publishing the local policy and the local
// category changes, refreshing the status model, and asking the owner before cloud data is erased.
//
// Received values are taken only from the sets the settings offer: a policy whose count or age is
// not one of the offered limits is ignored whole; a category symbol that the symbol picker does not
// offer is not taken (the category keeps its symbol, a new one gets the manual default).
//
// Manual categories are published when they change, each with the time of its own last change, so
// a stale name never overwrites a newer rename made on another computer. What was last published
// (or received) is kept per category in the settings (SyncPublishedSettings); a category that was never
// published, or that changed since, is published when sync runs.
//
// Main thread; the engine's callbacks and answers are brought back through the main queue.

#include "sync/OwnerAuthentication.h"
#include "core/Clock.h"
#include "core/FilterCategory.h"
#include "core/Lifetime.h"
#include "history/HistorySettings.h"
#include "sync/SyncEngine.h"
#include "syncdata/ClipSyncStoring.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;
class MainQueue;
class OwnerAuthentication;
class SettingsService;
class SyncPanelShowing;
class SyncStatusModel;

class SyncWiring {
public:
    static constexpr auto kStopReasonGatedOff = "gated-off";
    static constexpr auto kStopReasonPasswordChanged = "password-changed";
    // Symbols offered for categories.
    static const std::vector<QString>& offeredSymbols();
    // History limits and retention days the settings offer; 0 is "unlimited" and "forever".
    static bool isOfferedHistoryLimit(std::int64_t count);
    static bool isOfferedRetentionDays(std::int64_t days);

    // What sync receives goes to the areas whose settings hold it: a synced retention policy to the
    // history (HistoryRetentionSetting.h), categories from another computer to the panel, which
    // writes them (without a panel they are not taken). `panel` shows the sync's state; none: no
    // panel. Every reference and pointer must outlive the wiring.
    SyncWiring(std::shared_ptr<SyncEngine> engine, SyncStatusModel& status,
               std::shared_ptr<OwnerAuthentication> authentication, std::shared_ptr<const Clock> clock,
               std::shared_ptr<MainQueue> mainQueue, const Localizer& texts, SettingsService& settings,
               SyncPanelShowing* panel, ClipSyncStoring* store = nullptr);
    ~SyncWiring();

    SyncWiring(const SyncWiring&) = delete;
    SyncWiring& operator=(const SyncWiring&) = delete;

    // At launch, and after every change of the sync settings.
    void reevaluate();
    // The server's password was stored anew: sync that is on starts again with it, whether the old
    // one kept it from starting or its connections were made with the old one.
    void serverPasswordChanged();
    void applySyncedPolicy(const SyncedPolicy& policy);
    void applyRemoteCategory(const SyncedCategory& category);
    void applyRemoteCategoryDeletion(const QString& id);
    // The panel reports manual categories that were added or changed, and deleted ones.
    void manualCategoriesChanged(const std::vector<FilterCategory>& upserted);
    void manualCategoryDeleted(const QString& id);
    // After every change of the history group.
    void publishRetentionPolicyIfNeeded(const HistorySettings& settings);
    void refreshStatus();
    // Before erasing cloud data: only `confirmed` lets it go ahead; without a way to ask the answer
    // is `noChecker`. Fails closed.
    void authenticateForDestructiveSync(std::function<void(OwnerCheck)> done);

    bool isEngineBuilt() const { return m_engineReady; }

private:
    struct LedgerEntry;
    void registerCallbacks();
    // Hands categories received from another computer to the panel, which does not report them back.
    void assignCategories(const std::vector<FilterCategory>& categories);
    void publishPendingCategories(const std::vector<FilterCategory>& categories);
    std::vector<LedgerEntry> loadLedger() const;
    void saveLedger(const std::vector<LedgerEntry>& ledger);
    void recordInLedger(const SyncedCategory& category);

    std::shared_ptr<SyncEngine> m_engine;
    SyncStatusModel& m_status;
    std::shared_ptr<OwnerAuthentication> m_authentication;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<MainQueue> m_mainQueue;
    const Localizer& m_texts;
    SettingsService& m_settings;
    SyncPanelShowing* m_panel;
    // The history, for the counts of the status; none leaves them 0.
    ClipSyncStoring* m_store;
    // The ledger as last written: a write made while settings subscribers are being told becomes
    // current only after them, and the next read must not miss it.
    std::optional<QByteArray> m_ledgerData;
    bool m_engineReady = false;
    bool m_enabled = false;
    bool m_applyingRemotePolicy = false;
    Lifetime m_lifetime;
};

} // namespace tulvo

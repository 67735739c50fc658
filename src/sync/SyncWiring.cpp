#include "SyncWiring.h"

#include "core/MainQueue.h"
#include "history/HistoryRetentionSetting.h"
#include "localization/Localizer.h"
#include "panel/PanelSettings.h"
#include "settings/SettingsService.h"
#include "sync/OwnerAuthentication.h"
#include "sync/SyncPanelShowing.h"
#include "sync/SyncSettings.h"
#include "sync/SyncStatusModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace tulvo {

struct SyncWiring::LedgerEntry {
    QString id;
    QString name;
    QString symbol;
    std::optional<QString> tint;
    double modifiedAt = 0;
    bool published = false;

    static LedgerEntry named(const QString& id, double modifiedAt = 0)
    {
        LedgerEntry entry;
        entry.id = id;
        entry.modifiedAt = modifiedAt;
        return entry;
    }

    bool sameContent(const FilterCategory& category) const
    {
        return name == category.name && symbol == category.symbol && tint == category.tint;
    }
};

namespace {

// A decimal integer with an optional sign and nothing else; none when empty, malformed or too large.
std::optional<std::int64_t> parseInteger(const QString& text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    if (at == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const nlohmann::json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

const std::vector<QString>& SyncWiring::offeredSymbols()
{
    static const std::vector<QString> symbols = [] {
        const char* names[] = {
            "line.3.horizontal.decrease.circle",
            "star",
            "photo",
            "folder",
            "doc.on.clipboard",
            "text.alignleft",
            "link",
            "curlybraces",
            "envelope",
            "tablecells",
            "paintpalette",
            "calendar",
            "clock",
            "tag",
            "bookmark",
            "tray.full",
            "sparkles",
            "globe",
            "terminal",
            "chevron.left.forwardslash.chevron.right",
            "doc.text",
            "camera",
            "paperclip",
            "number",
            "key",
            "creditcard",
            "person.crop.circle",
            "mappin.and.ellipse",
            "cart",
            "briefcase",
            "graduationcap",
            "lightbulb",
            "quote.bubble",
            "qrcode",
            "video",
            "lock",
        };
        std::vector<QString> list;
        for (const char* name : names)
            list.push_back(QString::fromLatin1(name));
        return list;
    }();
    return symbols;
}

bool SyncWiring::isOfferedHistoryLimit(std::int64_t count)
{
    return count == 0 || count == 100 || count == 500 || count == 2000;
}

bool SyncWiring::isOfferedRetentionDays(std::int64_t days)
{
    return days == 0 || days == 7 || days == 30 || days == 90;
}

SyncWiring::SyncWiring(std::shared_ptr<SyncEngine> engine, SyncStatusModel& status,
                       std::shared_ptr<OwnerAuthentication> authentication,
                       std::shared_ptr<const Clock> clock, std::shared_ptr<MainQueue> mainQueue,
                       const Localizer& texts, SettingsService& settings, SyncPanelShowing* panel,
                       ClipSyncStoring* store)
    : m_engine(std::move(engine)), m_status(status), m_authentication(std::move(authentication)),
      m_clock(std::move(clock)), m_mainQueue(std::move(mainQueue)), m_texts(texts), m_settings(settings),
      m_panel(panel), m_store(store), m_ledgerData(settings.current<SyncPublishedSettings>().categories)
{
}

SyncWiring::~SyncWiring() = default;

void SyncWiring::reevaluate()
{
    if (!m_engine || !m_engine->isAvailable()) {
        m_status.setAvailability(SyncStatusModel::Availability::buildUnsupported);
        return;
    }
    m_status.setAvailability(SyncStatusModel::Availability::ok);
    if (!m_engineReady) {
        m_engineReady = true;
        registerCallbacks();
    }
    const SyncSettings sync = m_settings.current<SyncSettings>();
    const std::vector<FilterCategory> categories = m_settings.current<PanelSettings>().categories;
    m_enabled = sync.enabled;
    if (m_panel) m_panel->setSyncStatusEnabled(m_enabled);
    if (!m_enabled && m_panel) m_panel->refreshSyncSituations();

    m_engine->setOnAssetUploadProgress(
        m_lifetime.bind([this](std::int64_t clipID, std::optional<double> progress) {
            m_mainQueue->async(m_lifetime, [this, clipID, progress] {
                if (m_panel) m_panel->setAutoUploadProgress(clipID, progress);
            });
        }));
    m_engine->configureAssets(sync.imageAssetLimitMB, sync.assetPrefetchMB, sync.fileContentMB);
    if (m_enabled) {
        m_engine->start();
        publishPendingCategories(categories);
    } else {
        m_engine->stop(QString::fromLatin1(kStopReasonGatedOff));
    }
    refreshStatus();
    if (m_panel) m_panel->refreshSyncSituations();
}

void SyncWiring::serverPasswordChanged()
{
    if (!m_engineReady || !m_settings.current<SyncSettings>().enabled) return;
    m_engine->stop(QString::fromLatin1(kStopReasonPasswordChanged));
    m_engine->start();
    refreshStatus();
}

void SyncWiring::registerCallbacks()
{
    m_engine->setOnPolicyChanged(m_lifetime.bind([this](SyncedPolicy policy) {
        m_mainQueue->async(m_lifetime, [this, policy] { applySyncedPolicy(policy); });
    }));
    m_engine->setOnCategoryChanged(m_lifetime.bind([this](SyncedCategory category) {
        m_mainQueue->async(m_lifetime, [this, category] { applyRemoteCategory(category); });
    }));
    m_engine->setOnCategoryDeleted(m_lifetime.bind([this](QString id) {
        m_mainQueue->async(m_lifetime, [this, id] { applyRemoteCategoryDeletion(id); });
    }));
}

void SyncWiring::applySyncedPolicy(const SyncedPolicy& policy)
{
    const std::optional<std::int64_t> count = parseInteger(policy.retentionCountRaw);
    if (!count || !isOfferedHistoryLimit(*count)) return;
    const std::optional<std::int64_t> age = parseInteger(policy.retentionAgeRaw);
    if (!age || !isOfferedRetentionDays(*age)) return;

    // The settings change this causes is reported synchronously; the flag keeps it from being
    // published back.
    m_applyingRemotePolicy = true;
    HistoryRetentionSetting::apply(m_settings, *count, *age);
    m_applyingRemotePolicy = false;
}

void SyncWiring::applyRemoteCategory(const SyncedCategory& received)
{
    if (received.id.isEmpty()) return;
    PanelSettings settings = m_settings.current<PanelSettings>();
    const auto found = std::ranges::find(settings.categories, received.id, &FilterCategory::id);
    if (found != settings.categories.end() && found->isBuiltin) return;
    const bool symbolOffered = std::ranges::find(offeredSymbols(), received.symbol) != offeredSymbols().end();

    if (found != settings.categories.end()) {
        found->name = received.name;
        if (symbolOffered) found->symbol = received.symbol;
        found->tint = received.tint;
        found->kind = CategoryKind::manual;
    } else {
        FilterCategory category;
        category.id = received.id;
        category.name = received.name;
        category.symbol = symbolOffered ? received.symbol : FilterCategory::defaultManualSymbol.toString();
        category.tint = received.tint;
        category.kind = CategoryKind::manual;
        category.rule =
            CategoryRule{CategoryRule::Combinator::all, {CategoryPredicate::manualCategory(received.id)}};
        settings.categories.push_back(std::move(category));
    }
    assignCategories(settings.categories);

    // What is now here came from the cloud, as of the sender's time: nothing to publish back.
    const auto applied = std::ranges::find(settings.categories, received.id, &FilterCategory::id);
    recordInLedger(
        SyncedCategory{applied->id, applied->name, applied->symbol, applied->tint, received.updatedAt});
}

void SyncWiring::applyRemoteCategoryDeletion(const QString& id)
{
    PanelSettings settings = m_settings.current<PanelSettings>();
    const auto isTarget = [&](const FilterCategory& c) { return c.id == id && c.isManual(); };
    if (std::ranges::none_of(settings.categories, isTarget)) return;
    std::erase_if(settings.categories, isTarget);
    assignCategories(settings.categories);
    std::vector<LedgerEntry> ledger = loadLedger();
    std::erase_if(ledger, [&](const LedgerEntry& entry) { return entry.id == id; });
    saveLedger(ledger);
}

void SyncWiring::assignCategories(const std::vector<FilterCategory>& categories)
{
    // The categories are the panel's settings: the panel writes them.
    if (m_panel) m_panel->assignRemoteCategories(categories);
}

void SyncWiring::manualCategoriesChanged(const std::vector<FilterCategory>& upserted)
{
    std::vector<LedgerEntry> ledger = loadLedger();
    const double now = m_clock->now();
    for (const FilterCategory& category : upserted) {
        if (!category.isManual()) continue;
        auto entry = std::ranges::find(ledger, category.id, &LedgerEntry::id);
        if (entry == ledger.end()) entry = ledger.insert(ledger.end(), LedgerEntry::named(category.id));
        entry->name = category.name;
        entry->symbol = category.symbol;
        entry->tint = category.tint;
        entry->modifiedAt = now;
        entry->published = false;
    }
    saveLedger(ledger);
    if (m_engineReady && m_enabled) publishPendingCategories(m_settings.current<PanelSettings>().categories);
}

void SyncWiring::manualCategoryDeleted(const QString& id)
{
    std::vector<LedgerEntry> ledger = loadLedger();
    std::erase_if(ledger, [&](const LedgerEntry& entry) { return entry.id == id; });
    saveLedger(ledger);
    if (m_engineReady) m_engine->deleteCategory(id);
}

void SyncWiring::publishPendingCategories(const std::vector<FilterCategory>& categories)
{
    std::vector<LedgerEntry> ledger = loadLedger();
    const double now = m_clock->now();
    std::vector<SyncedCategory> toPublish;
    std::vector<QString> seen;
    for (const FilterCategory& category : categories) {
        if (!category.isManual() || std::ranges::find(seen, category.id) != seen.end()) continue;
        seen.push_back(category.id);
        auto entry = std::ranges::find(ledger, category.id, &LedgerEntry::id);
        // Never published, or changed while nobody noted it: changed now.
        if (entry == ledger.end()) entry = ledger.insert(ledger.end(), LedgerEntry::named(category.id, now));
        if (!entry->sameContent(category)) {
            entry->name = category.name;
            entry->symbol = category.symbol;
            entry->tint = category.tint;
            entry->modifiedAt = now;
            entry->published = false;
        }
        if (entry->published) continue;
        entry->published = true;
        toPublish.push_back(
            SyncedCategory{category.id, category.name, category.symbol, category.tint, entry->modifiedAt});
    }
    std::erase_if(ledger,
                  [&](const LedgerEntry& entry) { return std::ranges::find(seen, entry.id) == seen.end(); });
    saveLedger(ledger);
    if (!toPublish.empty()) m_engine->publishCategories(std::move(toPublish));
}

void SyncWiring::recordInLedger(const SyncedCategory& category)
{
    std::vector<LedgerEntry> ledger = loadLedger();
    auto entry = std::ranges::find(ledger, category.id, &LedgerEntry::id);
    if (entry == ledger.end()) entry = ledger.insert(ledger.end(), LedgerEntry::named(category.id));
    *entry =
        LedgerEntry{category.id, category.name, category.symbol, category.tint, category.updatedAt, true};
    saveLedger(ledger);
}

std::vector<SyncWiring::LedgerEntry> SyncWiring::loadLedger() const
{
    std::vector<LedgerEntry> ledger;
    const std::optional<QByteArray>& data = m_ledgerData;
    if (!data) return ledger;
    const nlohmann::json json =
        nlohmann::json::parse(data->constData(), data->constData() + data->size(), nullptr, false);
    if (!json.is_array()) return ledger;
    for (const nlohmann::json& item : json) {
        if (!item.is_object() || !item.contains("id")) continue;
        LedgerEntry entry;
        entry.id = fromUtf8(item["id"]);
        entry.name = fromUtf8(item.value("name", nlohmann::json()));
        entry.symbol = fromUtf8(item.value("symbol", nlohmann::json()));
        if (item.contains("tint") && item["tint"].is_string()) entry.tint = fromUtf8(item["tint"]);
        entry.modifiedAt = item.value("modifiedAt", 0.0);
        entry.published = item.value("published", false);
        if (!entry.id.isEmpty()) ledger.push_back(std::move(entry));
    }
    return ledger;
}

void SyncWiring::saveLedger(const std::vector<LedgerEntry>& ledger)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const LedgerEntry& entry : ledger) {
        nlohmann::ordered_json item{{"id", utf8(entry.id)},
                                    {"name", utf8(entry.name)},
                                    {"symbol", utf8(entry.symbol)},
                                    {"modifiedAt", entry.modifiedAt},
                                    {"published", entry.published}};
        if (entry.tint) item["tint"] = utf8(*entry.tint);
        json.push_back(std::move(item));
    }
    m_ledgerData = QByteArray::fromStdString(json.dump());
    m_settings.set(&SyncPublishedSettings::categories, m_ledgerData);
}

void SyncWiring::publishRetentionPolicyIfNeeded(const HistorySettings& settings)
{
    if (m_applyingRemotePolicy || !m_engineReady) return;
    const QString age = QString::number(settings.retentionDays);
    const QString count = QString::number(settings.limit);
    m_engine->currentPolicy(m_lifetime.bind([this, age, count](std::optional<SyncedPolicy> current) {
        m_mainQueue->async(m_lifetime, [this, age, count, current] {
            if (current && current->retentionAgeRaw == age && current->retentionCountRaw == count) return;
            m_engine->publishPolicy(age, count);
        });
    }));
}

void SyncWiring::refreshStatus()
{
    if (!m_engineReady) return;
    const SyncEngine::Status engine = m_engine->status();
    const QString currentDevice = m_engine->currentDeviceID();
    m_engine->knownDevices(m_lifetime.bind([this, engine,
                                            currentDevice](std::vector<SyncDeviceInfo> devices) {
        // The counts come from the history here, on the engine's thread; a count that cannot be
        // read is 0 and the others are still read.
        std::int64_t pending = 0, cloudBytes = 0;
        ClipSyncStoring::SyncCounts counts;
        if (m_store) {
            pending = m_store->pendingSyncCount().value_or(0);
            counts = m_store->syncCounts().value_or(ClipSyncStoring::SyncCounts{});
            cloudBytes = m_store->syncedCloudByteEstimate().value_or(0);
        }
        m_mainQueue->async(m_lifetime, [this, engine, currentDevice, devices, pending, counts, cloudBytes] {
            SyncStatusModel::Status status = m_status.status();
            status.isRunning = engine.state == SyncEngine::State::running;
            status.lastSyncAt = engine.lastSyncAt;
            status.lastError = engine.lastError;
            status.lastNotice = engine.lastNotice;
            status.devices.clear();
            for (const SyncDeviceInfo& device : devices)
                status.devices.push_back(
                    {device.deviceID, device.name, device.lastSeenAt, device.deviceID == currentDevice});
            status.pendingCount = pending;
            status.syncedCount = counts.synced;
            status.totalCount = counts.total;
            status.cloudByteEstimate = cloudBytes;
            m_status.setStatus(std::move(status));
        });
    }));
}

void SyncWiring::authenticateForDestructiveSync(std::function<void(OwnerCheck)> done)
{
    // Without a way to ask, the answer is no: erasing cloud data must never go through unasked.
    if (!m_authentication) {
        done(OwnerCheck::noChecker);
        return;
    }
    m_authentication->check(m_texts.text(QStringLiteral("sync.erase.authReason")), std::move(done));
}

} // namespace tulvo

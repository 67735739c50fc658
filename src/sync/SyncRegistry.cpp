#include "sync/SyncRegistry.h"

#include "sync/AuxRecordMapper.h"
#include "sync/SyncConfig.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo {

namespace {
namespace sync_registry_impl {

using nlohmann::json;

std::string registryUtf8(const QString& text)
{
    return text.toStdString();
}

std::optional<QString> registryText(const json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<double> registryNumber(const json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

std::optional<json> registryParsed(const QByteArray& bytes)
{
    json value = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

QByteArray registryBytes(const json& value)
{
    return QByteArray::fromStdString(value.dump());
}

json registryDeviceJson(const SyncDeviceInfo& device)
{
    return {{"deviceID", registryUtf8(device.deviceID)},
            {"name", registryUtf8(device.name)},
            {"appVersion", registryUtf8(device.appVersion)},
            {"lastSeenAt", device.lastSeenAt}};
}

std::optional<SyncDeviceInfo> registryDeviceOf(const json& object)
{
    if (!object.is_object()) return std::nullopt;
    const auto id = registryText(object, "deviceID");
    const auto name = registryText(object, "name");
    const auto version = registryText(object, "appVersion");
    const auto seen = registryNumber(object, "lastSeenAt");
    if (!id || !name || !version || !seen) return std::nullopt;
    return SyncDeviceInfo{*id, *name, *version, *seen};
}

QString registryCategoryKey(const QString& id)
{
    return AuxRecordMapper::categoryPrefix.toString() + id;
}

QString registryHistoryZone()
{
    return SyncConfig::historyZoneName.toString();
}

} // namespace sync_registry_impl
} // namespace

using namespace sync_registry_impl;

QByteArray syncMetaJson(const SyncedCategory& category)
{
    json value = {{"id", registryUtf8(category.id)},
                  {"name", registryUtf8(category.name)},
                  {"symbol", registryUtf8(category.symbol)},
                  {"updatedAt", category.updatedAt}};
    if (category.tint) value["tint"] = registryUtf8(*category.tint);
    return registryBytes(value);
}

QByteArray syncMetaJson(const SyncedPolicy& policy)
{
    return registryBytes({{"retentionAgeRaw", registryUtf8(policy.retentionAgeRaw)},
                          {"retentionCountRaw", registryUtf8(policy.retentionCountRaw)},
                          {"updatedAt", policy.updatedAt}});
}

QByteArray syncMetaJson(const std::vector<SyncDeviceInfo>& devices)
{
    json list = json::array();
    for (const SyncDeviceInfo& device : devices)
        list.push_back(registryDeviceJson(device));
    return registryBytes(list);
}

std::optional<SyncedCategory> syncedCategoryFromJson(const QByteArray& bytes)
{
    const auto value = registryParsed(bytes);
    if (!value || !value->is_object()) return std::nullopt;
    const auto id = registryText(*value, "id");
    const auto name = registryText(*value, "name");
    const auto symbol = registryText(*value, "symbol");
    const auto updatedAt = registryNumber(*value, "updatedAt");
    if (!id || !name || !symbol || !updatedAt) return std::nullopt;
    SyncedCategory category{*id, *name, *symbol, std::nullopt, *updatedAt};
    if (value->contains("tint")) {
        category.tint = registryText(*value, "tint");
        if (!category.tint) return std::nullopt;
    }
    return category;
}

std::optional<SyncedPolicy> syncedPolicyFromJson(const QByteArray& bytes)
{
    const auto value = registryParsed(bytes);
    if (!value || !value->is_object()) return std::nullopt;
    const auto age = registryText(*value, "retentionAgeRaw");
    const auto count = registryText(*value, "retentionCountRaw");
    const auto updatedAt = registryNumber(*value, "updatedAt");
    if (!age || !count || !updatedAt) return std::nullopt;
    return SyncedPolicy{*age, *count, *updatedAt};
}

std::optional<std::vector<SyncDeviceInfo>> deviceRegistryFromJson(const QByteArray& bytes)
{
    const auto value = registryParsed(bytes);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<SyncDeviceInfo> devices;
    for (const json& entry : *value) {
        auto device = registryDeviceOf(entry);
        if (!device) return std::nullopt;
        devices.push_back(std::move(*device));
    }
    return devices;
}

SyncRegistry::SyncRegistry(Deps deps) : m_deps(std::move(deps)) {}

void SyncRegistry::setOnPolicyChanged(std::function<void(SyncedPolicy)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onPolicyChanged = std::move(callback);
}

void SyncRegistry::setOnCategoryChanged(std::function<void(SyncedCategory)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onCategoryChanged = std::move(callback);
}

void SyncRegistry::setOnCategoryDeleted(std::function<void(QString)> callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_onCategoryDeleted = std::move(callback);
}

void SyncRegistry::queue(std::vector<PendingRecordZoneChange> changes)
{
    if (changes.empty() || !m_deps.isRunning()) return;
    m_deps.addPendingChanges(std::move(changes));
}

void SyncRegistry::publishCategories(const std::vector<SyncedCategory>& categories)
{
    if (categories.empty()) return;
    std::vector<PendingRecordZoneChange> saves;
    for (const SyncedCategory& category : categories) {
        storeCategory(category);
        saves.push_back(
            PendingRecordZoneChange::save(registryHistoryZone(), registryCategoryKey(category.id)));
    }
    queue(std::move(saves));
}

void SyncRegistry::deleteCategory(const QString& id)
{
    (void)m_deps.store.setSyncMeta(registryCategoryKey(id), std::nullopt);
    queue({PendingRecordZoneChange::deletion(registryHistoryZone(), registryCategoryKey(id))});
}

std::optional<SyncedCategory> SyncRegistry::storedCategory(const QString& id)
{
    const auto stored = m_deps.store.syncMeta(registryCategoryKey(id));
    if (!stored || !*stored) return std::nullopt;
    return syncedCategoryFromJson(**stored);
}

void SyncRegistry::storeCategory(const SyncedCategory& category)
{
    (void)m_deps.store.setSyncMeta(registryCategoryKey(category.id), syncMetaJson(category));
}

std::optional<SyncedPolicy> SyncRegistry::currentPolicy()
{
    const auto stored = m_deps.store.syncMeta(QString::fromUtf16(kPolicyKey));
    if (!stored || !*stored) return std::nullopt;
    return syncedPolicyFromJson(**stored);
}

void SyncRegistry::storePolicy(const SyncedPolicy& policy)
{
    (void)m_deps.store.setSyncMeta(QString::fromUtf16(kPolicyKey), syncMetaJson(policy));
}

void SyncRegistry::publishPolicy(const QString& retentionAgeRaw, const QString& retentionCountRaw)
{
    storePolicy({retentionAgeRaw, retentionCountRaw, m_deps.clock.now()});
    queue(
        {PendingRecordZoneChange::save(registryHistoryZone(), AuxRecordMapper::policyRecordName.toString())});
}

void SyncRegistry::handleFetchedPolicy(const SyncedPolicy& policy)
{
    if (const auto current = currentPolicy(); current && current->updatedAt >= policy.updatedAt) return;
    storePolicy(policy);
    announcePolicy(policy);
}

void SyncRegistry::announcePolicy(const SyncedPolicy& policy)
{
    std::function<void(SyncedPolicy)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onPolicyChanged;
    }
    if (callback) callback(policy);
}

void SyncRegistry::announceCategory(const SyncedCategory& category)
{
    std::function<void(SyncedCategory)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onCategoryChanged;
    }
    if (callback) callback(category);
}

std::vector<SyncDeviceInfo> SyncRegistry::knownDevices()
{
    const auto stored = m_deps.store.syncMeta(QString::fromUtf16(kDeviceRegistryKey));
    if (!stored || !*stored) return {};
    std::vector<SyncDeviceInfo> devices =
        deviceRegistryFromJson(**stored).value_or(std::vector<SyncDeviceInfo>{});
    std::stable_sort(devices.begin(), devices.end(), [](const SyncDeviceInfo& a, const SyncDeviceInfo& b) {
        return a.lastSeenAt > b.lastSeenAt;
    });
    return devices;
}

std::optional<QString> SyncRegistry::deviceName(const QString& id)
{
    for (const SyncDeviceInfo& device : knownDevices())
        if (device.deviceID == id) return device.name;
    return std::nullopt;
}

void SyncRegistry::storeDevices(const std::vector<SyncDeviceInfo>& devices)
{
    (void)m_deps.store.setSyncMeta(QString::fromUtf16(kDeviceRegistryKey), syncMetaJson(devices));
}

void SyncRegistry::mergeDeviceRegistry(const std::vector<SyncDeviceInfo>& devices)
{
    if (devices.empty()) return;
    std::vector<SyncDeviceInfo> registry = knownDevices();
    for (const SyncDeviceInfo& device : devices) {
        std::erase_if(registry,
                      [&](const SyncDeviceInfo& known) { return known.deviceID == device.deviceID; });
        registry.push_back(device);
    }
    storeDevices(registry);
}

void SyncRegistry::removeDevice(const QString& id)
{
    std::vector<SyncDeviceInfo> registry = knownDevices();
    std::erase_if(registry, [&](const SyncDeviceInfo& known) { return known.deviceID == id; });
    storeDevices(registry);
}

void SyncRegistry::registerOwnDevice()
{
    queue({PendingRecordZoneChange::save(registryHistoryZone(),
                                         AuxRecordMapper::devicePrefix.toString() + m_deviceID)});
}

void SyncRegistry::applyFetchedAuxRecords(const std::vector<SyncAuxRecord>& records)
{
    std::vector<SyncDeviceInfo> devices;
    for (const SyncAuxRecord& record : records) {
        if (const auto* category = std::get_if<SyncedCategory>(&record)) {
            storeCategory(*category);
            announceCategory(*category);
        } else if (const auto* policy = std::get_if<SyncedPolicy>(&record)) {
            handleFetchedPolicy(*policy);
        } else if (const auto* device = std::get_if<SyncDeviceInfo>(&record)) {
            devices.push_back(*device);
        }
    }
    mergeDeviceRegistry(devices);
}

void SyncRegistry::applyDeletedCategories(const std::vector<QString>& categoryIDs)
{
    std::function<void(QString)> callback;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_onCategoryDeleted;
    }
    for (const QString& id : categoryIDs) {
        (void)m_deps.store.setSyncMeta(registryCategoryKey(id), std::nullopt);
        if (callback) callback(id);
    }
}

void SyncRegistry::auxRecordsSaved(const std::vector<SyncAuxRecord>& records)
{
    // Our own entry is in the cloud now: the registry shows it without waiting for a fetch.
    std::vector<SyncDeviceInfo> devices;
    for (const SyncAuxRecord& record : records)
        if (const auto* device = std::get_if<SyncDeviceInfo>(&record)) devices.push_back(*device);
    mergeDeviceRegistry(devices);
}

bool SyncRegistry::resolveAuxConflict(const SyncAuxRecord& serverCopy)
{
    if (const auto* category = std::get_if<SyncedCategory>(&serverCopy)) {
        const auto local = storedCategory(category->id);
        if (local && local->updatedAt >= category->updatedAt) return true;
        storeCategory(*category);
        announceCategory(*category);
        return false;
    }
    if (const auto* policy = std::get_if<SyncedPolicy>(&serverCopy)) {
        const auto local = currentPolicy();
        if (local && local->updatedAt >= policy->updatedAt) return true;
        storePolicy(*policy);
        announcePolicy(*policy);
        return false;
    }
    const auto& device = std::get<SyncDeviceInfo>(serverCopy);
    // Only this device writes its own entry: ours goes again, seen now.
    if (device.deviceID == m_deviceID) return true;
    mergeDeviceRegistry({device});
    return false;
}

std::optional<SyncedCategory> SyncRegistry::categoryToSend(const QString& categoryID)
{
    return storedCategory(categoryID);
}

std::optional<SyncedPolicy> SyncRegistry::policyToSend()
{
    return currentPolicy();
}

SyncDeviceInfo SyncRegistry::localDeviceToSend()
{
    return {m_deviceID, m_deps.deviceName, m_deps.appVersion, m_deps.clock.now()};
}

} // namespace tulvo

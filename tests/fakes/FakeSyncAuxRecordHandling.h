#pragma once

// The keeper of categories, the policy and the device registry, in memory: it holds what it was given
// and records every call. A conflict keeps whichever copy changed last (the server's on a tie), as the
// engine's registry does.

#include "sync/SyncAuxRecordHandling.h"

#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

class FakeSyncAuxRecordHandling final : public SyncAuxRecordHandling {
public:
    std::map<QString, SyncedCategory> categories; // by id
    std::optional<SyncedPolicy> policy;
    std::map<QString, SyncDeviceInfo> devices; // the registry, by device id
    SyncDeviceInfo localDevice;

    std::vector<std::vector<SyncAuxRecord>> fetchedPages;
    std::vector<QString> deletedCategoryIDs;
    std::vector<SyncAuxRecord> saved;
    std::vector<SyncAuxRecord> conflicts;

    void applyFetchedAuxRecords(const std::vector<SyncAuxRecord>& records) override
    {
        fetchedPages.push_back(records);
        for (const SyncAuxRecord& record : records) {
            if (const auto* category = std::get_if<SyncedCategory>(&record)) {
                categories[category->id] = *category;
            } else if (const auto* fetched = std::get_if<SyncedPolicy>(&record)) {
                if (!policy || policy->updatedAt < fetched->updatedAt) policy = *fetched;
            } else if (const auto* device = std::get_if<SyncDeviceInfo>(&record)) {
                devices[device->deviceID] = *device;
            }
        }
    }

    void applyDeletedCategories(const std::vector<QString>& categoryIDs) override
    {
        for (const QString& id : categoryIDs) {
            deletedCategoryIDs.push_back(id);
            categories.erase(id);
        }
    }

    void auxRecordsSaved(const std::vector<SyncAuxRecord>& records) override
    {
        saved.insert(saved.end(), records.begin(), records.end());
    }

    bool resolveAuxConflict(const SyncAuxRecord& serverCopy) override
    {
        conflicts.push_back(serverCopy);
        if (const auto* server = std::get_if<SyncedCategory>(&serverCopy)) {
            const auto local = categories.find(server->id);
            if (local == categories.end() || local->second.updatedAt <= server->updatedAt) {
                categories[server->id] = *server;
                return false;
            }
            return local->second != *server;
        }
        if (const auto* server = std::get_if<SyncedPolicy>(&serverCopy)) {
            if (!policy || policy->updatedAt <= server->updatedAt) {
                policy = *server;
                return false;
            }
            return true;
        }
        // This device's own entry: it is the one that knows best.
        return std::get<SyncDeviceInfo>(serverCopy).deviceID == localDevice.deviceID;
    }

    std::optional<SyncedCategory> categoryToSend(const QString& categoryID) override
    {
        const auto found = categories.find(categoryID);
        if (found == categories.end()) return std::nullopt;
        return found->second;
    }

    std::optional<SyncedPolicy> policyToSend() override { return policy; }

    SyncDeviceInfo localDeviceToSend() override { return localDevice; }
};

} // namespace tulvo

#pragma once

#include "sync/SyncEngine.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::sync_testing {

// An engine that records what it was asked and answers at once.
class RecordingSyncEngine final : public SyncEngine {
public:
    bool isAvailable() const override { return true; }
    void start() override { state = State::idle, ++starts; }
    void stop(const QString& reason) override { state = State::stopped, stopReasons << reason; }
    void syncNow() override { ++syncRuns; }
    void configureAssets(std::int64_t, std::int64_t, std::int64_t) override {}
    void setOnPolicyChanged(std::function<void(SyncedPolicy)> callback) override
    {
        onPolicy = std::move(callback);
    }
    void setOnCategoryChanged(std::function<void(SyncedCategory)> callback) override
    {
        onCategory = std::move(callback);
    }
    void setOnCategoryDeleted(std::function<void(QString)>) override {}
    void setOnAssetUploadProgress(std::function<void(std::int64_t, std::optional<double>)>) override {}
    void publishCategories(std::vector<SyncedCategory> categories) override
    {
        published.push_back(categories);
    }
    void deleteCategory(const QString& id) override { deleted << id; }
    void currentPolicy(std::function<void(std::optional<SyncedPolicy>)> done) override { done(cloudPolicy); }
    void publishPolicy(const QString& age, const QString& count) override
    {
        cloudPolicy = SyncedPolicy{age, count, 0};
        ++policyPublishes;
    }
    Status status() const override
    {
        Status status;
        status.state = state;
        return status;
    }
    QString currentDeviceID() const override { return u"me"_qs; }
    void knownDevices(std::function<void(std::vector<SyncDeviceInfo>)> done) override
    {
        done({{u"me"_qs, u"Desk"_qs, u"1.0"_qs, 5}, {u"other"_qs, u"Laptop"_qs, u"1.0"_qs, 6}});
    }
    void eraseCloudDataAndStop() override {}
    void forgetDevice(const QString&) override {}

    State state = State::stopped;
    int starts = 0;
    int syncRuns = 0;
    QStringList stopReasons;
    std::vector<std::vector<SyncedCategory>> published;
    QStringList deleted;
    std::optional<SyncedPolicy> cloudPolicy;
    int policyPublishes = 0;
    std::function<void(SyncedPolicy)> onPolicy;
    std::function<void(SyncedCategory)> onCategory;
};

} // namespace tulvo::sync_testing

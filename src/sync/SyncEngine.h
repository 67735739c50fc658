#pragma once

// The cloud sync engine as the application uses it. The engine runs its work serialised on a
// thread of its own: every call returns at once, and the answers of the calls that take a
// completion come on any thread.
//
// With a sync server configured the application makes CloudSyncEngine (sync/CloudSyncEngine.h);
// otherwise it is given UnavailableSyncEngine, which says so: sync then stays off and the status
// shows that it is not available.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

struct SyncedPolicy {
    QString retentionAgeRaw;   // decimal days
    QString retentionCountRaw; // decimal clip count
    double updatedAt = 0;
    bool operator==(const SyncedPolicy&) const = default;
};

struct SyncedCategory {
    QString id;
    QString name;
    QString symbol;
    std::optional<QString> tint;
    double updatedAt = 0; // seconds since 1970 of the category's last change
    bool operator==(const SyncedCategory&) const = default;
};

struct SyncDeviceInfo {
    QString deviceID;
    QString name;
    QString appVersion;
    double lastSeenAt = 0;
    bool operator==(const SyncDeviceInfo&) const = default;
};

class SyncEngine {
public:
    enum class State { stopped, idle, running };
    struct Status {
        State state = State::stopped;
        QString stopReason;
        std::optional<double> lastSyncAt;
        std::optional<QString> lastError;
        std::optional<QString> lastNotice;
    };

    virtual ~SyncEngine() = default;

    // Whether this build can sync at all.
    virtual bool isAvailable() const = 0;

    virtual void start() = 0;
    virtual void stop(const QString& reason) = 0;
    virtual void syncNow() = 0;
    virtual void configureAssets(std::int64_t thresholdMB, std::int64_t prefetchMB,
                                 std::int64_t fileThresholdMB) = 0;

    virtual void setOnPolicyChanged(std::function<void(SyncedPolicy)> callback) = 0;
    virtual void setOnCategoryChanged(std::function<void(SyncedCategory)> callback) = 0;
    virtual void setOnCategoryDeleted(std::function<void(QString)> callback) = 0;
    virtual void
    setOnAssetUploadProgress(std::function<void(std::int64_t, std::optional<double>)> callback) = 0;

    virtual void publishCategories(std::vector<SyncedCategory> categories) = 0;
    virtual void deleteCategory(const QString& id) = 0;
    virtual void currentPolicy(std::function<void(std::optional<SyncedPolicy>)> done) = 0;
    virtual void publishPolicy(const QString& retentionAgeRaw, const QString& retentionCountRaw) = 0;

    virtual Status status() const = 0;
    virtual QString currentDeviceID() const = 0;
    virtual void knownDevices(std::function<void(std::vector<SyncDeviceInfo>)> done) = 0;
    virtual void eraseCloudDataAndStop() = 0;
    virtual void forgetDevice(const QString& id) = 0;

    // Called, on any thread, after the status changed; refresh it with status(). An engine without
    // a status of its own never calls it.
    virtual void setOnStatusChanged(std::function<void()> callback) { (void)callback; }

    // A clip's original at the user's request: whether the cloud holds it, downloading it (true once
    // it is stored here) and uploading it now (true once the cloud holds it). `progress` goes from 0
    // to 1; `done` is called exactly once, on any thread. Without cloud sync every answer is false.
    virtual void assetDownloadable(std::int64_t clipID, std::function<void(bool)> done)
    {
        (void)clipID;
        done(false);
    }
    virtual void downloadAssetForItem(std::int64_t clipID, std::function<void(double)> progress,
                                      std::function<void(bool)> done)
    {
        (void)clipID, (void)progress;
        done(false);
    }
    virtual void uploadOriginalNow(std::int64_t clipID, std::function<void(double)> progress,
                                   std::function<void(bool)> done)
    {
        (void)clipID, (void)progress;
        done(false);
    }

protected:
    SyncEngine() = default;
    SyncEngine(const SyncEngine&) = default;
    SyncEngine& operator=(const SyncEngine&) = default;
};

// The engine of a build without cloud sync: unavailable, stopped, and doing nothing.
class UnavailableSyncEngine final : public SyncEngine {
public:
    bool isAvailable() const override { return false; }
    void start() override {}
    void stop(const QString&) override {}
    void syncNow() override {}
    void configureAssets(std::int64_t, std::int64_t, std::int64_t) override {}
    void setOnPolicyChanged(std::function<void(SyncedPolicy)>) override {}
    void setOnCategoryChanged(std::function<void(SyncedCategory)>) override {}
    void setOnCategoryDeleted(std::function<void(QString)>) override {}
    void setOnAssetUploadProgress(std::function<void(std::int64_t, std::optional<double>)>) override {}
    void publishCategories(std::vector<SyncedCategory>) override {}
    void deleteCategory(const QString&) override {}
    void currentPolicy(std::function<void(std::optional<SyncedPolicy>)> done) override { done(std::nullopt); }
    void publishPolicy(const QString&, const QString&) override {}
    Status status() const override
    {
        Status status;
        status.stopReason = QStringLiteral("unavailable");
        return status;
    }
    QString currentDeviceID() const override { return {}; }
    void knownDevices(std::function<void(std::vector<SyncDeviceInfo>)> done) override { done({}); }
    void eraseCloudDataAndStop() override {}
    void forgetDevice(const QString&) override {}
};

} // namespace tulvo

#pragma once

// The overall state of cloud sync as shown to the user: whether sync can run here, whether it runs,
// when it last synced, what went wrong, how many clips wait, are synced and take part, how much the
// cloud holds and which computers take part. One object for the life of the process, written only
// by the sync glue (SyncWiring), observed by the panel and the settings pages.
//
// Main thread.

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class SyncStatusModel : public QObject {
    Q_OBJECT

public:
    enum class Availability {
        ok,
        // The system is too old for sync (kept for the shared logic; never so on Linux).
        needsNewerSystem,
        // This build has no sync engine; also the state before the first evaluation.
        buildUnsupported,
    };

    struct DeviceRow {
        QString id;
        QString name;
        double lastSeenAt = 0; // seconds since 1970
        bool isCurrent = false;
        bool operator==(const DeviceRow&) const = default;
    };

    // What one status refresh writes, all at once.
    struct Status {
        bool isRunning = false;
        std::optional<double> lastSyncAt;
        std::optional<QString> lastError;
        std::optional<QString> lastNotice;
        std::vector<DeviceRow> devices;
        std::int64_t pendingCount = 0;
        std::int64_t syncedCount = 0;
        std::int64_t totalCount = 0;
        std::int64_t cloudByteEstimate = 0;
        bool operator==(const Status&) const = default;
    };

    explicit SyncStatusModel(QObject* parent = nullptr) : QObject(parent) {}

    Availability availability() const { return m_availability; }
    const Status& status() const { return m_status; }
    bool isRunning() const { return m_status.isRunning; }

    void setAvailability(Availability availability);
    void setStatus(Status status);

Q_SIGNALS:
    void availabilityChanged();
    void statusChanged();

private:
    Availability m_availability = Availability::buildUnsupported;
    Status m_status;
};

} // namespace tulvo

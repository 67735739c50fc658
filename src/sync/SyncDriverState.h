#pragma once

// What the sync driver keeps between runs: where each zone's change log was last read up to, the
// record and zone changes still waiting to be sent, and the account they were made for. The engine
// stores it as JSON text and hands it back when it builds the next driver.
//
// The pending record changes keep their order. A change already pending is not added twice and keeps
// its first place; a save and a deletion of the same record do not both wait: the later one replaces
// the earlier and goes to the end. Zone changes follow the same rules.
//
// A plain value: no locking; the driver touches its copy on the sync queue only.

#include "core/NameTable.h"
#include "syncdata/CloudDatabase.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tulvo {

struct PendingRecordZoneChange {
    enum class Kind { saveRecord, deleteRecord };

    Kind kind = Kind::saveRecord;
    CloudRecordID id;

    static PendingRecordZoneChange save(QString zone, QString recordName)
    {
        return {Kind::saveRecord, {std::move(zone), std::move(recordName)}};
    }
    static PendingRecordZoneChange deletion(QString zone, QString recordName)
    {
        return {Kind::deleteRecord, {std::move(zone), std::move(recordName)}};
    }

    bool operator==(const PendingRecordZoneChange&) const = default;
};

inline constexpr auto kPendingRecordZoneChangeKindNames = makeNameTable<PendingRecordZoneChange::Kind>({
    {PendingRecordZoneChange::Kind::saveRecord, u"saveRecord"},
    {PendingRecordZoneChange::Kind::deleteRecord, u"deleteRecord"},
});
constexpr const auto& nameTable(std::type_identity<PendingRecordZoneChange::Kind>)
{
    return kPendingRecordZoneChangeKindNames;
}

struct PendingDatabaseChange {
    enum class Kind { saveZone, deleteZone };

    Kind kind = Kind::saveZone;
    QString zone;

    static PendingDatabaseChange save(QString zone) { return {Kind::saveZone, std::move(zone)}; }
    static PendingDatabaseChange deletion(QString zone) { return {Kind::deleteZone, std::move(zone)}; }

    bool operator==(const PendingDatabaseChange&) const = default;
};

inline constexpr auto kPendingDatabaseChangeKindNames = makeNameTable<PendingDatabaseChange::Kind>({
    {PendingDatabaseChange::Kind::saveZone, u"saveZone"},
    {PendingDatabaseChange::Kind::deleteZone, u"deleteZone"},
});
constexpr const auto& nameTable(std::type_identity<PendingDatabaseChange::Kind>)
{
    return kPendingDatabaseChangeKindNames;
}

struct SyncDriverStateReading;

class SyncDriverState {
public:
    // Adds the changes in order; true when the pending list changed.
    bool addPendingRecordZoneChanges(const std::vector<PendingRecordZoneChange>& changes);
    // Removes exactly these changes (kind and record); true when the pending list changed.
    bool removePendingRecordZoneChanges(const std::vector<PendingRecordZoneChange>& changes);
    const std::vector<PendingRecordZoneChange>& pendingRecordZoneChanges() const { return m_recordChanges; }

    bool addPendingDatabaseChanges(const std::vector<PendingDatabaseChange>& changes);
    bool removePendingDatabaseChanges(const std::vector<PendingDatabaseChange>& changes);
    const std::vector<PendingDatabaseChange>& pendingDatabaseChanges() const { return m_databaseChanges; }

    // Where the next fetch of the zone goes on from; nothing for a zone never fetched.
    std::optional<QByteArray> changeToken(const QString& zone) const;
    void setChangeToken(const QString& zone, const QByteArray& token);
    void removeChangeToken(const QString& zone);
    void removeAllChangeTokens() { m_tokens.clear(); }
    const std::map<QString, QByteArray>& changeTokens() const { return m_tokens; }

    // The account the tokens and pending changes belong to; nothing before the first sign-in.
    const std::optional<CloudAccountIdentity>& account() const { return m_account; }
    void setAccount(std::optional<CloudAccountIdentity> account) { m_account = std::move(account); }

    // Compact JSON text; change tokens in base64.
    QString toJson() const;
    // An empty text is a fresh state. A text that is not a state this program wrote gives an empty
    // state and says why.
    static SyncDriverStateReading fromJson(const QString& text);

    bool operator==(const SyncDriverState&) const = default;

private:
    std::map<QString, QByteArray> m_tokens;
    std::vector<PendingRecordZoneChange> m_recordChanges;
    std::vector<PendingDatabaseChange> m_databaseChanges;
    std::optional<CloudAccountIdentity> m_account;
};

struct SyncDriverStateReading {
    SyncDriverState state;
    // Why the text was not read; nothing when it was.
    std::optional<QString> problem;

    bool damaged() const { return problem.has_value(); }
};

} // namespace tulvo

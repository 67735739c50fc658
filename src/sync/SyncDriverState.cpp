#include "sync/SyncDriverState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <expected>

namespace tulvo {

namespace {

constexpr int kStateFormatVersion = 1;

// Pending changes of one thing (a record, a zone) are compared by what they change, not by kind.
bool sameTarget(const PendingRecordZoneChange& a, const PendingRecordZoneChange& b)
{
    return a.id == b.id;
}
bool sameTarget(const PendingDatabaseChange& a, const PendingDatabaseChange& b)
{
    return a.zone == b.zone;
}

template <typename Change> bool addChanges(std::vector<Change>& pending, const std::vector<Change>& changes)
{
    bool changed = false;
    for (const Change& change : changes) {
        const auto existing = std::find_if(pending.begin(), pending.end(),
                                           [&](const Change& other) { return sameTarget(other, change); });
        if (existing != pending.end()) {
            if (*existing == change) continue;
            pending.erase(existing);
        }
        pending.push_back(change);
        changed = true;
    }
    return changed;
}

template <typename Change>
bool removeChanges(std::vector<Change>& pending, const std::vector<Change>& changes)
{
    const auto before = pending.size();
    std::erase_if(pending, [&](const Change& change) {
        return std::find(changes.begin(), changes.end(), change) != changes.end();
    });
    return pending.size() != before;
}

using Problem = std::unexpected<QString>;

std::expected<QString, QString> text(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString()) return Problem(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

std::expected<QJsonArray, QString> array(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) return QJsonArray();
    if (!value.isArray()) return Problem(QStringLiteral("\"%1\" is not a list").arg(key));
    return value.toArray();
}

std::expected<SyncDriverState, QString> readState(const QJsonObject& root)
{
    if (root.value(QStringLiteral("version")).toInt(-1) != kStateFormatVersion)
        return Problem(QStringLiteral("the state's format version is not %1").arg(kStateFormatVersion));
    SyncDriverState state;

    const QJsonValue tokens = root.value(QStringLiteral("zoneTokens"));
    if (!tokens.isUndefined() && !tokens.isObject())
        return Problem(QStringLiteral("the zone tokens are not a map"));
    const QJsonObject tokenMap = tokens.toObject();
    for (auto it = tokenMap.begin(); it != tokenMap.end(); ++it) {
        if (!it.value().isString()) return Problem(QStringLiteral("a zone token is not a text"));
        auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return Problem(QStringLiteral("a zone token is not base64"));
        state.setChangeToken(it.key(), *decoded);
    }

    const auto recordChanges = array(root, QStringLiteral("pendingRecordZoneChanges"));
    if (!recordChanges) return Problem(recordChanges.error());
    std::vector<PendingRecordZoneChange> records;
    for (const QJsonValue& value : *recordChanges) {
        const QJsonObject object = value.toObject();
        const auto kindName = text(object, QStringLiteral("kind"));
        const auto zone = text(object, QStringLiteral("zone"));
        const auto name = text(object, QStringLiteral("recordName"));
        if (!kindName || !zone || !name)
            return Problem(QStringLiteral("a pending record change is incomplete"));
        const auto kind = fromRaw<PendingRecordZoneChange::Kind>(*kindName);
        if (!kind) return Problem(QStringLiteral("a pending record change has an unknown kind"));
        records.push_back({*kind, {*zone, *name}});
    }
    state.addPendingRecordZoneChanges(records);

    const auto databaseChanges = array(root, QStringLiteral("pendingDatabaseChanges"));
    if (!databaseChanges) return Problem(databaseChanges.error());
    std::vector<PendingDatabaseChange> zones;
    for (const QJsonValue& value : *databaseChanges) {
        const QJsonObject object = value.toObject();
        const auto kindName = text(object, QStringLiteral("kind"));
        const auto zone = text(object, QStringLiteral("zone"));
        if (!kindName || !zone) return Problem(QStringLiteral("a pending zone change is incomplete"));
        const auto kind = fromRaw<PendingDatabaseChange::Kind>(*kindName);
        if (!kind) return Problem(QStringLiteral("a pending zone change has an unknown kind"));
        zones.push_back({*kind, *zone});
    }
    state.addPendingDatabaseChanges(zones);

    const QJsonValue account = root.value(QStringLiteral("account"));
    if (account.isObject()) {
        const auto server = text(account.toObject(), QStringLiteral("server"));
        const auto name = text(account.toObject(), QStringLiteral("account"));
        if (!server || !name) return Problem(QStringLiteral("the account is incomplete"));
        state.setAccount(CloudAccountIdentity{*server, *name});
    } else if (!account.isUndefined() && !account.isNull()) {
        return Problem(QStringLiteral("the account is not a map"));
    }
    return state;
}

} // namespace

bool SyncDriverState::addPendingRecordZoneChanges(const std::vector<PendingRecordZoneChange>& changes)
{
    return addChanges(m_recordChanges, changes);
}

bool SyncDriverState::removePendingRecordZoneChanges(const std::vector<PendingRecordZoneChange>& changes)
{
    return removeChanges(m_recordChanges, changes);
}

bool SyncDriverState::addPendingDatabaseChanges(const std::vector<PendingDatabaseChange>& changes)
{
    return addChanges(m_databaseChanges, changes);
}

bool SyncDriverState::removePendingDatabaseChanges(const std::vector<PendingDatabaseChange>& changes)
{
    return removeChanges(m_databaseChanges, changes);
}

std::optional<QByteArray> SyncDriverState::changeToken(const QString& zone) const
{
    const auto found = m_tokens.find(zone);
    if (found == m_tokens.end()) return std::nullopt;
    return found->second;
}

void SyncDriverState::setChangeToken(const QString& zone, const QByteArray& token)
{
    m_tokens[zone] = token;
}

void SyncDriverState::removeChangeToken(const QString& zone)
{
    m_tokens.erase(zone);
}

QString SyncDriverState::toJson() const
{
    QJsonObject tokens;
    for (const auto& [zone, token] : m_tokens)
        tokens.insert(zone, QString::fromLatin1(token.toBase64()));
    QJsonArray records;
    for (const PendingRecordZoneChange& change : m_recordChanges)
        records.append(QJsonObject{{QStringLiteral("kind"), rawName(change.kind)},
                                   {QStringLiteral("zone"), change.id.zone},
                                   {QStringLiteral("recordName"), change.id.recordName}});
    QJsonArray zones;
    for (const PendingDatabaseChange& change : m_databaseChanges)
        zones.append(QJsonObject{{QStringLiteral("kind"), rawName(change.kind)},
                                 {QStringLiteral("zone"), change.zone}});
    QJsonObject root{{QStringLiteral("version"), kStateFormatVersion},
                     {QStringLiteral("zoneTokens"), tokens},
                     {QStringLiteral("pendingRecordZoneChanges"), records},
                     {QStringLiteral("pendingDatabaseChanges"), zones}};
    if (m_account)
        root.insert(QStringLiteral("account"), QJsonObject{{QStringLiteral("server"), m_account->server},
                                                           {QStringLiteral("account"), m_account->account}});
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

SyncDriverStateReading SyncDriverState::fromJson(const QString& text)
{
    if (text.trimmed().isEmpty()) return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("the state is not JSON: %1").arg(error.errorString())};
    if (!document.isObject()) return {{}, QStringLiteral("the state is not a JSON object")};
    auto state = readState(document.object());
    if (!state) return {{}, state.error()};
    return {std::move(*state), std::nullopt};
}

} // namespace tulvo

#include "diagnostics/LaunchSessionState.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace tulvo::launch_state_detail {

std::optional<QString> textMember(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<double> numberMember(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integerMember(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    if (found->is_number_integer()) return found->get<std::int64_t>();
    return std::nullopt;
}

} // namespace tulvo::launch_state_detail

namespace tulvo::LaunchDiagnostics {

QByteArray SessionState::encoded() const
{
    nlohmann::json object = nlohmann::json::object();
    object["phase"] = rawName(phase).toStdString();
    object["stage"] = stage.toStdString();
    object["version"] = version.toStdString();
    object["build"] = build.toStdString();
    object["startedAt"] = startedAt;
    object["updatedAt"] = updatedAt;
    object["failedLaunches"] = failedLaunches;
    // Invalid UTF-8 cannot come from a QString, but a dump never throws on it either.
    return QByteArray::fromStdString(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<SessionState> SessionState::decoded(const QByteArray& json)
{
    using namespace launch_state_detail;
    const nlohmann::json object = nlohmann::json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto phaseText = textMember(object, "phase");
    const auto stage = textMember(object, "stage");
    const auto version = textMember(object, "version");
    const auto build = textMember(object, "build");
    const auto startedAt = numberMember(object, "startedAt");
    const auto updatedAt = numberMember(object, "updatedAt");
    const auto failedLaunches = integerMember(object, "failedLaunches");
    if (!phaseText || !stage || !version || !build || !startedAt || !updatedAt || !failedLaunches)
        return std::nullopt;
    const auto phase = fromRaw<SessionState::Phase>(*phaseText);
    if (!phase) return std::nullopt;
    return SessionState{*phase, *stage, *version, *build, *startedAt, *updatedAt, *failedLaunches};
}

QString isoDateFromReferenceSeconds(double seconds)
{
    const auto msecs = static_cast<qint64>(std::floor((seconds + kReferenceDateOffset) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODate);
}

} // namespace tulvo::LaunchDiagnostics

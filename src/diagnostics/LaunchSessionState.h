#pragma once

// How far a process has got, as it records it in "launch-state.json" beside the launch log: still
// launching (and in which stage), running, or exited cleanly. The next process reads what the last
// one left and so learns how it ended.
//
// The file is one compact JSON object with the seven keys "phase", "stage", "version", "build",
// "startedAt", "updatedAt" and "failedLaunches". Dates are numbers: seconds, with fraction, since
// 2001-01-01 00:00:00 UTC. A reader needs all seven keys with their types (extra keys are ignored);
// a missing key, a wrong type or an unknown phase makes the whole file unreadable.

#include "core/NameTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tulvo::LaunchDiagnostics {

// Seconds between 1970-01-01 and 2001-01-01 (UTC), the reference date of the stored dates.
inline constexpr double kReferenceDateOffset = 978'307'200.0;

struct SessionState {
    enum class Phase { launching, running, exited };

    Phase phase = Phase::launching;
    // The last stage recorded.
    QString stage;
    // The program's version and build number; "?" when unknown.
    QString version;
    QString build;
    // Wall-clock time at which the process began its launch diagnostics, seconds since 2001-01-01 UTC.
    double startedAt = 0;
    // Wall-clock time of this write, seconds since 2001-01-01 UTC.
    double updatedAt = 0;
    // While launching: the launches in a row before this one that never finished; 0 otherwise.
    std::int64_t failedLaunches = 0;

    bool operator==(const SessionState&) const = default;

    QByteArray encoded() const;
    // Nothing when the bytes are not such an object.
    static std::optional<SessionState> decoded(const QByteArray& json);
};

inline constexpr auto kSessionPhaseNames = makeNameTable<SessionState::Phase>({
    {SessionState::Phase::launching, u"launching"},
    {SessionState::Phase::running, u"running"},
    {SessionState::Phase::exited, u"exited"},
});
constexpr const auto& nameTable(std::type_identity<SessionState::Phase>)
{
    return kSessionPhaseNames;
}

// A stored date (seconds since 2001-01-01 UTC) as an ISO 8601 date-time in UTC, whole seconds with
// the "Z" suffix.
QString isoDateFromReferenceSeconds(double seconds);

} // namespace tulvo::LaunchDiagnostics

#pragma once

// Pieces of the launch log's header that read the machine, for the header itself and its tests.

#include "diagnostics/LaunchSessionState.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace tulvo::LaunchHeader {

// The environment variables whose names begin with "TULVO_" (case-sensitive) as
// ["NAME": "value", ...], sorted by name, with backslash escapes for quotes, backslashes and control
// characters; "no TULVO_* variables" when there are none.
QString tulvoVariables(const QProcessEnvironment& environment);

// The lines that say how the previous run ended: "lastSession: none ..." without one; else the
// version line (same version, or "UPGRADE" from the previous to the current one), the "lastSession:"
// line, and a "CRITICAL" line for a run that never finished launching or a "NOTE" line for one that
// never shut down cleanly.
QStringList previousSessionLines(const std::optional<LaunchDiagnostics::SessionState>& previous,
                                 const QString& currentVersion, const QString& currentBuild);

// Seconds from the kernel's start time of this process until now; 0 when it cannot be read.
double processStartDelay();

// The other processes under `procFolder` (normally "/proc") that run the program file
// `ownExecutable`, leaving out `ownPid`, in process-id order, as "pid=<pid> path=<path>" joined with
// "; "; "none" without any, "unknown" when the own program file is not known. A file replaced since
// the process started ("<path> (deleted)") still counts as the same program.
QString otherRunningInstances(const QString& ownExecutable, qint64 ownPid, const QString& procFolder);

// A screen's scale factor with at least one fractional digit: "1.0", "1.25", "2.0".
QString scaleText(double scale);

} // namespace tulvo::LaunchHeader

#pragma once

// Lines for the launch diagnostics. A message is written as it is: never read as a format.
// Callable from any thread.

#include <QString>

namespace tulvo::LaunchDiagnostics {

// Appends the message as one line.
void log(const QString& message);
// Appends "[" + tag + "] " + message as one line.
void log(const QString& tag, const QString& message);

} // namespace tulvo::LaunchDiagnostics

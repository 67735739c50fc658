#pragma once

// Diagnostic lines with a fixed bracketed prefix per topic, and a one-line description of a running
// application for them. A message is written as it is: never read as a format. Lines go to standard
// error (where the journal keeps them for a user service), not into the launch log, unless a sink
// has been set (tests capture them that way). Callable from any thread.

#include "platform/SyntheticEvents.h"

#include <QString>

#include <functional>
#include <optional>

namespace tulvo::TulvoLog {

// Receives each whole line, prefix included, without a line break.
using Sink = std::function<void(const QString& line)>;

// Replaces where lines go; an empty sink restores standard error.
void setSink(Sink sink);

// Writes "[Tulvo][Paste] " + message.
void paste(const QString& message);
// Writes "[Tulvo][Key] " + message.
void key(const QString& message);
// Writes "[Tulvo][App] " + message.
void app(const QString& message);
// Writes the line as it is, for the few lines whose prefix is their own ("[Tulvo] ...").
void plain(const QString& line);

// "true" or "false".
QString boolText(bool value);

// "nil" for no application; otherwise its name (or "?") + " (" + its identifier (or "?") + ") pid="
// + its process id + " active=" + true/false + " terminated=" + true/false, the two states as
// `control` reports them now.
QString runningAppDescription(const std::optional<RunningApplication>& app, ApplicationControl& control);

} // namespace tulvo::TulvoLog

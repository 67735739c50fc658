#pragma once

// The translation log: diagnostic lines of text recognition for translation and of the translation
// service, appended with a time stamp to "translation.log" in the launch log's folder (file 0600).
// Lines hold timings and counts, never the text that was recognised or translated.

#include <QString>

namespace tulvo {

class Clock;

namespace TranslationDiagnostics {

inline constexpr auto kFileName = "translation.log";

// Appends "yyyy-MM-dd HH:mm:ss.SSS <line>" (local time) as one line; line breaks inside the text
// become spaces. Callable from any thread; a line that cannot be written is dropped.
void write(const QString& line);
// The same into `folder` (created 0700 when missing), with the time from `clock`.
void write(const QString& line, const QString& folder, const Clock& clock);

// The log file's path.
QString logFilePath();

} // namespace TranslationDiagnostics

} // namespace tulvo

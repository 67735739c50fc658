#pragma once

// The translation log: the one log of text recognition for translation and of all translation work.
//
// Every line goes twice: to standard error as "[Tulvo][Translate] <line>" (no time stamp, always),
// and, time-stamped, to "translation.log" in the launch log's folder ($XDG_STATE_HOME/Tulvo, folder
// 0700, file 0600) within a budget of 4 MiB of lines per process. The first line a process appends
// starts its session: the file of the previous session becomes "translation.log.1" (replacing the
// one before it, so the folder keeps the last two sessions), and the new file begins with the header
// "=== session <UTC ISO 8601> <product> <version> ===". A process that writes no line touches no file.
//
// Lines hold stage names, timings, counts, language codes and account names: never the text that was
// recognised or translated, and never a key. Logging never fails towards the caller and no setting
// turns it off.
//
// Threads: callable from any thread. Each line is appended whole under one process-wide lock (the
// only process-wide state of the log: per folder, whether its session began and the bytes it took);
// the standard-error copy is written outside the lock.

#include <QString>

namespace tulvo {

class Clock;

namespace TranslationDiagnostics {

inline constexpr auto kFileName = "translation.log";
// The previous session's file.
inline constexpr auto kPreviousFileName = "translation.log.1";
inline constexpr auto kStandardErrorPrefix = "[Tulvo][Translate] ";
// Bytes of lines (UTF-8, time stamps and line ends included, the session header not) one process
// appends to one log file; later lines that would pass it reach standard error only.
inline constexpr qint64 kByteBudget = 4 * 1024 * 1024;

// Appends "yyyy-MM-dd HH:mm:ss.SSS <line>" (local time) as one line to the launch log folder's file;
// line breaks inside the text become spaces.
void write(const QString& line);
// The same into `folder` (created 0700 when missing), with the time from `clock`. The session and
// the byte budget are kept per folder.
void write(const QString& line, const QString& folder, const Clock& clock);

// A free line: "note  " (two spaces) followed by the text.
void note(const QString& text);
void note(const QString& text, const QString& folder, const Clock& clock);

// The log file's path.
QString logFilePath();

} // namespace TranslationDiagnostics

} // namespace tulvo

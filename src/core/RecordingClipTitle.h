#pragma once

// How a recording clip is titled wherever clips are listed: by its movie's file name, with the word
// for a recording in front unless the name says so already (the program's own recordings are named
// "<product> Recording <date>", so the word is not told twice).

#include <QString>

namespace tulvo::RecordingClipTitle {

// The movie's file name out of a recording clip's preview (older clips have the movie's path as their
// preview: its folders would hide the name).
QString fileName(const QString& preview);

// `name` (the file name, already on one line) as a recording's title: `prefix`, the interface
// language's word for a recording, a space and the name; the name alone when it holds that word, or
// the untranslated word the program's recording files are named with, as a word of its own.
QString title(const QString& name, const QString& prefix);

} // namespace tulvo::RecordingClipTitle

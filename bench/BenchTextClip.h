#pragma once

// A text clip as the clipboard monitor hands it to the history store, for the benchmarks that fill
// a history.

#include "core/ClipItem.h"
#include "core/ContentHash.h"
#include "core/UTI.h"

#include <QString>

namespace tulvo::bench {

inline CapturedClip textClip(const QString& text, TimePoint at)
{
    CapturedClip clip;
    clip.kind = ClipKind::text;
    clip.representations.push_back({UTI::plainText, text.toUtf8()});
    clip.plainText = text;
    clip.preview = text.left(200);
    clip.contentHash = ContentHash::text(text);
    clip.totalBytes = clip.representations.front().byteSize();
    clip.capturedAt = at;
    return clip;
}

} // namespace tulvo::bench

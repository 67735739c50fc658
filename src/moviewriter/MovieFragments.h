#pragma once

// The whole part of a fragmented QuickTime movie whose writing stopped half-way (the disk filled
// up): its boxes from the start up to the end of the last fragment (a movie fragment box and the
// media data box after it) that is in the file whole, with the movie box before it. A fragment cut
// off in its middle names samples that are not there, which players show as a broken last picture;
// cut before it, the movie ends on its last whole frame.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tulvo {

// The length in bytes of the whole part of the movie `bytes`, or none when it holds no movie box
// followed by a whole fragment.
std::optional<std::int64_t> wholeFragmentsLength(std::span<const std::uint8_t> bytes);

// Cuts the movie file at `path` (never followed if it is a link) to its whole part, reading only the
// boxes' headers; the length kept, or none when it has no whole part (the file is then left as it
// was) or cannot be read or cut.
std::optional<std::int64_t> cutToWholeFragments(const QString& path);

} // namespace tulvo

#pragma once

// The general clipboard as first watched, and the change count after which copies are new to it
// (see GeneralPasteboard::watchFromCount): recording, which starts steps later, takes what was
// copied since.

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class GeneralPasteboard;

struct WatchedClipboard {
    std::expected<std::shared_ptr<GeneralPasteboard>, QString> pasteboard;
    int fromCount = 0;
};

// `pasteboard` (or why it could not be opened), watched from now on.
std::shared_ptr<const WatchedClipboard>
watchClipboard(std::expected<std::shared_ptr<GeneralPasteboard>, QString> pasteboard);

} // namespace tulvo

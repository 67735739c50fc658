#include "pasteboard/WatchedClipboard.h"

#include "platform/GeneralPasteboard.h"

namespace tulvo {

std::shared_ptr<const WatchedClipboard>
watchClipboard(std::expected<std::shared_ptr<GeneralPasteboard>, QString> pasteboard)
{
    auto watched = std::make_shared<WatchedClipboard>(WatchedClipboard{std::move(pasteboard)});
    if (watched->pasteboard) watched->fromCount = (*watched->pasteboard)->watchFromCount();
    return watched;
}

} // namespace tulvo

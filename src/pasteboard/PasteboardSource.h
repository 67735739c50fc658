#pragma once

// The platform-free view of the clipboard that capture reads, and the source over the general
// clipboard.

#include "core/ClipItem.h"
#include "core/Subscription.h"
#include "platform/GeneralPasteboard.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// One read of the clipboard.
struct RawPasteboard {
    // The clipboard's change count when the read was finished.
    int changeCount = 0;
    // Every representation, item by item, in clipboard order.
    std::vector<Representation> representations;
    // The application the copy is attributed to.
    std::optional<SourceApp> source;
    // The application that made the copy, as known at the moment of the copy (its process, else
    // the window active then); the one in front at reading time only when the clipboard cannot tell
    // where the copy came from. The application filter judges the copy by it.
    std::optional<QString> frontmostBundleID;

    bool operator==(const RawPasteboard&) const = default;
};

// A read whose content is in and whose attribution may still be missing.
struct ContentRead {
    RawPasteboard raw;
    // Fills in raw.source and raw.frontmostBundleID; may take a while (it asks about running
    // applications) and never touches the clipboard. Empty when there is nothing to add.
    std::function<void(RawPasteboard&)> attribute;
};

class PasteboardSource {
public:
    virtual ~PasteboardSource() = default;

    virtual int changeCount() const = 0;
    virtual RawPasteboard read() = 0;
    // The same read in two steps, for a reader that must be done with the clipboard's owner before
    // the next copy replaces it: the content as fast as the owner hands it over, the attribution
    // later on any thread. read() is both at once.
    virtual ContentRead readContent() { return {read(), {}}; }
    // The content of the copy that moved the change count to `changeCount` (carrying that count),
    // as the source read it the moment the copy arrived, whatever the clipboard holds now, with its
    // attribution step; may wait while that read is still going on. Nothing when the source kept no
    // such read: a reader then reads the clipboard as it is now.
    virtual std::optional<ContentRead> readContent(int changeCount)
    {
        (void)changeCount;
        return std::nullopt;
    }

    // Calls `onChange` each time the change count moves, on a thread of the source's own, until the
    // subscription ends; `onChange` must return at once. A source without change events never
    // calls it.
    virtual Subscription observeChanges(std::function<void()> onChange)
    {
        (void)onChange;
        return {};
    }

protected:
    PasteboardSource() = default;
    PasteboardSource(const PasteboardSource&) = default;
    PasteboardSource& operator=(const PasteboardSource&) = default;
};

} // namespace tulvo

#pragma once

// The clipboard content of one pasted queue entry, and the notice that the target has read it.
//
// The entry's items stay in this process: the program's own clipboard owner hands their data to a
// reader only when asked, so nothing is copied anywhere unless the target wants it, and each
// answered request for the data of one type is the evidence that the posted paste key was acted
// upon. Requests of the program itself (its clipboard monitor, its own reads), requests for the list
// of types and for types the entry does not hold do not count.
//
// Made before the write, so no read can come before it listens; told the change count of its write
// right after. Used on the main thread; `onRead` runs there, once per answered request.

#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "platform/GeneralPasteboard.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class MainQueue;

class PasteQueueItemProvider {
public:
    // One clipboard item per plan entry, each with its types and data in order.
    using Plan = std::vector<GeneralPasteboard::Item>;

    // Listens to the reads of `pasteboard`, which must outlive the provider.
    PasteQueueItemProvider(Plan plan, GeneralPasteboard& pasteboard, std::shared_ptr<MainQueue> mainQueue);
    ~PasteQueueItemProvider();
    PasteQueueItemProvider(const PasteQueueItemProvider&) = delete;
    PasteQueueItemProvider& operator=(const PasteQueueItemProvider&) = delete;

    // Called after every answered request for the data of the written items.
    std::function<void()> onRead;

    // The items to write, one per plan entry, in plan order.
    const Plan& makeItems() const { return m_plan; }

    // The change count of the write that put the items on the clipboard: reads of that content
    // count from now (also those answered between the write and this call).
    void wrote(int changeCount);

private:
    Plan m_plan;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::optional<int> m_changeCount;
    Subscription m_reads;
    Lifetime m_lifetime;
};

} // namespace tulvo

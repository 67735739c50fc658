#include "pastequeue/PasteQueueItemProvider.h"

#include "core/MainQueue.h"

namespace tulvo {

PasteQueueItemProvider::PasteQueueItemProvider(Plan plan, GeneralPasteboard& pasteboard,
                                               std::shared_ptr<MainQueue> mainQueue)
    : plan_(std::move(plan)), mainQueue_(std::move(mainQueue))
{
    // Reads are told on the clipboard's thread; the count they name is compared on the main thread,
    // after wrote() has run for the write that a read can be of.
    reads_ = pasteboard.observeServedReads([this](int changeCount) {
        mainQueue_->async(lifetime_, [this, changeCount] {
            if (changeCount_ == changeCount && onRead) onRead();
        });
    });
}

PasteQueueItemProvider::~PasteQueueItemProvider()
{
    reads_.cancel();
    lifetime_.end();
}

void PasteQueueItemProvider::wrote(int changeCount)
{
    changeCount_ = changeCount;
}

} // namespace tulvo

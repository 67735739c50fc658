#include "pastequeue/PasteQueueItemProvider.h"

#include "core/MainQueue.h"

namespace tulvo {

PasteQueueItemProvider::PasteQueueItemProvider(Plan plan, GeneralPasteboard& pasteboard,
                                               std::shared_ptr<MainQueue> mainQueue)
    : m_plan(std::move(plan)), m_mainQueue(std::move(mainQueue))
{
    // Reads are told on the clipboard's thread; the count they name is compared on the main thread,
    // after wrote() has run for the write that a read can be of.
    m_reads = pasteboard.observeServedReads([this](int changeCount) {
        m_mainQueue->async(m_lifetime, [this, changeCount] {
            if (m_changeCount == changeCount && onRead) onRead();
        });
    });
}

PasteQueueItemProvider::~PasteQueueItemProvider()
{
    m_reads.cancel();
    m_lifetime.end();
}

void PasteQueueItemProvider::wrote(int changeCount)
{
    m_changeCount = changeCount;
}

} // namespace tulvo

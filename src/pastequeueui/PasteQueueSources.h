#pragma once

// The history and the clipboard a paste queue runs against, asked when the queue is first made: the
// clipboard is there only once recording has opened it. Each is null while there is none.
//
// Main thread.

#include <memory>

namespace tulvo {

class GeneralPasteboard;
class HistoryReading;

class PasteQueueSources {
public:
    virtual ~PasteQueueSources() = default;
    virtual std::shared_ptr<HistoryReading> queueHistory() const = 0;
    virtual GeneralPasteboard* queuePasteboard() const = 0;
};

} // namespace tulvo

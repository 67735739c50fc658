#pragma once

// What the history tells about the copies it records, for the features that follow them (the copy
// sound, the panel, the paste queue, the tray): each copy it stored, and whether copies reach it at
// all. The application's clipboard services answer; features subscribe themselves and end their
// subscriptions when they stop.
//
// Main thread: subscribers are told there.

#include "core/ClipItem.h"
#include "core/Subscription.h"
#include "pasteboard/IngestState.h"

#include <functional>

namespace tulvo {

class HistoryEvents {
public:
    virtual ~HistoryEvents() = default;

    // Each copy the history stored.
    [[nodiscard]] virtual Subscription subscribeStored(std::function<void(const ClipItem&)> observer) = 0;

    // Whether copies reach the history now, and each change of it after.
    virtual const IngestState& ingestState() const = 0;
    [[nodiscard]] virtual Subscription
    subscribeIngestState(std::function<void(const IngestState&)> observer) = 0;

protected:
    HistoryEvents() = default;
    HistoryEvents(const HistoryEvents&) = default;
    HistoryEvents& operator=(const HistoryEvents&) = default;
};

} // namespace tulvo

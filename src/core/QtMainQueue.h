#pragma once

// The main queue of a Qt application: work runs in the thread of the application object.

#include "core/MainQueue.h"

namespace tulvo {

class QtMainQueue final : public MainQueue {
public:
    using MainQueue::async;
    using MainQueue::asyncAfter;
    void async(std::function<void()> work) override;
    void asyncAfter(double seconds, std::function<void()> work) override;
};

} // namespace tulvo

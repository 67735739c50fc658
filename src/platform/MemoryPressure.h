#pragma once

// Tells the program that the machine is short of memory, so that it can drop what it can load again
// (large decoded images first). The desktop implementation follows the kernel's memory pressure
// information where the kernel offers it; elsewhere it never reports anything. Main thread.

#include "core/Subscription.h"

#include <functional>

namespace tulvo {

class MemoryPressure {
public:
    virtual ~MemoryPressure() = default;

    // Whether pressure can be reported at all on this machine.
    virtual bool isAvailable() const = 0;

    // Calls `onPressure` on the main thread at every warning while the subscription lives. Warning
    // and critical levels are not told apart: both ask for the same relief.
    [[nodiscard]] virtual Subscription observe(std::function<void()> onPressure) = 0;

protected:
    MemoryPressure() = default;
    MemoryPressure(const MemoryPressure&) = default;
    MemoryPressure& operator=(const MemoryPressure&) = default;
};

} // namespace tulvo

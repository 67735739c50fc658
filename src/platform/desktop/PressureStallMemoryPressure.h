#pragma once

// Memory pressure from the kernel's pressure stall information (/proc/pressure/memory): a trigger
// asks the kernel to wake us when tasks stalled on memory for at least `stallMicroseconds` within a
// window of `windowMicroseconds`, and a socket notifier on the main thread turns each wake-up into a
// call of the observers. Kernels without the file, or that refuse the trigger, leave the source
// unavailable: it then never reports anything.
//
// Main thread: the notifier and the observers live there.

#include "platform/MemoryPressure.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tulvo {

class PressureStallMemoryPressure final : public MemoryPressure {
public:
    static constexpr auto kDefaultPath = "/proc/pressure/memory";
    // Unprivileged processes may only ask for windows that are whole multiples of two seconds.
    static constexpr std::int64_t kWindowMicroseconds = 2'000'000;
    // A tenth of a second lost to memory stalls within the window counts as pressure.
    static constexpr std::int64_t kStallMicroseconds = 100'000;

    explicit PressureStallMemoryPressure(QString path = QString::fromLatin1(kDefaultPath));
    ~PressureStallMemoryPressure() override;
    PressureStallMemoryPressure(const PressureStallMemoryPressure&) = delete;
    PressureStallMemoryPressure& operator=(const PressureStallMemoryPressure&) = delete;

    bool isAvailable() const override;
    Subscription observe(std::function<void()> onPressure) override;

    // The trigger line written to the pressure file.
    static QByteArray triggerLine();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tulvo

#pragma once

// The tool memory of live drawing (presentation mode and the recording session): which tool clearing
// all ink goes back to. A tool chosen and kept for 0.3 s is remembered, with the one remembered
// before it; a tool replaced sooner is never remembered. After a clear the eraser is never kept: the
// tool before it comes back. Main thread only.

#include "core/Clock.h"
#include "liveoverlay/LiveAnnotationTool.h"

#include <functional>
#include <optional>

namespace tulvo {

class Lifetime;
class MainQueue;

class LiveToolMemory {
public:
    // How long a tool must stay chosen to be remembered.
    static constexpr double kDelay = 0.3;

    LiveToolMemory() = default;
    ~LiveToolMemory() { cancel(); }
    LiveToolMemory(const LiveToolMemory&) = delete;
    LiveToolMemory& operator=(const LiveToolMemory&) = delete;

    LiveAnnotationTool saved() const { return m_saved; }
    LiveAnnotationTool previous() const { return m_previous; }
    // Remembers a tool at once (a host's starting tool); the previous one stays.
    void setSaved(LiveAnnotationTool tool) { m_saved = tool; }
    // The tool a clear of all ink goes back to: the remembered one, or the one before it when the
    // remembered one is the eraser.
    LiveAnnotationTool toolAfterClear() const;

    // A tool was chosen: it is remembered after kDelay on `queue` unless another comes first or
    // `owner` ends; `remembered` is told then, when it differs from the tool remembered before.
    void chose(LiveAnnotationTool tool, MainQueue& queue, const Lifetime& owner,
               std::function<void(LiveAnnotationTool)> remembered = nullptr);
    // Forgets a choice still waiting.
    void cancel();

private:
    LiveAnnotationTool m_saved = LiveAnnotationTool::pen;
    LiveAnnotationTool m_previous = LiveAnnotationTool::pen;
    std::optional<Cancellable> m_timer;
};

} // namespace tulvo

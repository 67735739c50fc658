#pragma once

// The tool memory of live drawing (presentation mode and the recording session): which tool clearing
// all ink goes back to. A tool chosen and kept for 0.3 s is remembered, with the one remembered
// before it; a tool replaced sooner is never remembered. After a clear the eraser is never kept: the
// tool before it comes back. Main thread only.

#include "core/Clock.h"
#include "liveoverlay/LiveTools.h"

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

    annotation::AnnotationTool saved() const { return m_saved; }
    annotation::AnnotationTool previous() const { return m_previous; }
    // Remembers a tool at once (a host's starting tool); the previous one stays.
    void setSaved(annotation::AnnotationTool tool) { m_saved = tool; }
    // The tool a clear of all ink goes back to: the remembered one, or the one before it when the
    // remembered one is the eraser.
    annotation::AnnotationTool toolAfterClear() const;

    // A tool was chosen: it is remembered after kDelay on `queue` unless another comes first or
    // `owner` ends; `remembered` is told then, when it differs from the tool remembered before.
    void chose(annotation::AnnotationTool tool, MainQueue& queue, const Lifetime& owner,
               std::function<void(annotation::AnnotationTool)> remembered = nullptr);
    // Forgets a choice still waiting.
    void cancel();

private:
    annotation::AnnotationTool m_saved = annotation::AnnotationTool::freehand;
    annotation::AnnotationTool m_previous = annotation::AnnotationTool::freehand;
    std::optional<Cancellable> m_timer;
};

} // namespace tulvo

#pragma once

// The storage modules' one diagnostic channel: an optional process-wide sink of text lines. A line
// is only built while a sink is installed, so logging sites cost nothing otherwise.

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace tulvo {

class StorageDiagnostics {
public:
    // Takes one line; may be called from several threads at once.
    using Sink = std::function<void(const QString&)>;

    StorageDiagnostics() = delete;

    // Replaces the sink; an empty function removes it. A thread already logging finishes with the
    // sink it took.
    static void setSink(Sink sink);

    // Calls `build` (which returns the line) and hands the line to the sink, only when a sink is
    // installed. The sink runs on the caller's thread, outside the channel's lock.
    template <typename Build> static void log(Build&& build)
    {
        if (auto sink = currentSink()) (*sink)(QString(std::forward<Build>(build)()));
    }

private:
    static std::shared_ptr<const Sink> currentSink();
};

} // namespace tulvo

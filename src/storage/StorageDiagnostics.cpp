#include "storage/StorageDiagnostics.h"

#include <mutex>

namespace tulvo {

namespace {

struct DiagnosticsChannel {
    std::mutex mutex;
    std::shared_ptr<const StorageDiagnostics::Sink> sink;
};

DiagnosticsChannel& diagnosticsChannel()
{
    static DiagnosticsChannel channel;
    return channel;
}

} // namespace

void StorageDiagnostics::setSink(Sink sink)
{
    auto installed = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    auto& channel = diagnosticsChannel();
    std::shared_ptr<const Sink> previous;
    {
        std::lock_guard lock(channel.mutex);
        previous = std::exchange(channel.sink, std::move(installed));
    }
    // `previous` is released here, outside the lock; a thread still using it holds its own copy.
}

std::shared_ptr<const StorageDiagnostics::Sink> StorageDiagnostics::currentSink()
{
    auto& channel = diagnosticsChannel();
    std::lock_guard lock(channel.mutex);
    return channel.sink;
}

} // namespace tulvo

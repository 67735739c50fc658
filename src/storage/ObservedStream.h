#pragma once

// A database observation handed out as an AsyncStream: the fetch's first result and a fresh one after
// every commit that changed what it read, in order and unbounded. A failing fetch ends the stream
// (the error is dropped); ending the stream from the consumer's side stops the observation.

#include "core/AsyncStream.h"
#include "storage/Database.h"

#include <functional>
#include <memory>
#include <utility>

namespace tulvo {

template <typename T>
AsyncStream<T> observeAsStream(db::Pool& pool, std::function<db::Result<T>(db::Connection&)> fetch)
{
    auto [stream, continuation] = AsyncStream<T>::makeStream();
    auto observation = std::make_shared<db::Observation>(pool.observe<T>(
        std::move(fetch), [continuation](T value) { continuation.yield(std::move(value)); },
        [continuation](const db::Error&) { continuation.finish(); }));
    continuation.onTermination(
        [observation](typename AsyncStream<T>::Termination) { observation->cancel(); });
    return std::move(stream);
}

} // namespace tulvo

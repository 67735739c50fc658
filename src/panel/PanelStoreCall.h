#pragma once

// How the panel's components call the store: the call runs where `post` puts it (the background
// executor or a serial queue on it), holding what it needs by value and not tied to the owner's
// lifetime (the owner's end would otherwise wait for it); only the hop back to the main queue is
// tied to the lifetime, so an answer never reaches an owner that has gone.

#include "core/ClipStore.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <functional>
#include <memory>
#include <utility>

namespace tulvo {

template <typename Result, typename Post>
void runStoreCall(Post&& post, std::shared_ptr<ClipStore> store, std::shared_ptr<MainQueue> mainQueue,
                  const Lifetime& lifetime, std::function<Result(ClipStore&)> call,
                  std::function<void(Result)> apply)
{
    auto applyOnMain = lifetime.bind(std::move(apply));
    post([store = std::move(store), mainQueue = std::move(mainQueue), call = std::move(call),
          applyOnMain = std::move(applyOnMain)]() mutable {
        auto result = std::make_shared<Result>(call(*store));
        mainQueue->async(
            [applyOnMain = std::move(applyOnMain), result]() mutable { applyOnMain(std::move(*result)); });
    });
}

} // namespace tulvo

#pragma once

// The panel components' road for store calls: the call runs on the background executor, holding
// what it needs by value, and its result is handed to the main queue, where it is applied only
// while the owner's lifetime lasts (the owner's end never waits for a store call).

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <functional>
#include <memory>

namespace tulvo {

template <typename Result>
void runOffMain(BackgroundExecutor& executor, const std::shared_ptr<MainQueue>& mainQueue,
                const std::shared_ptr<ClipStore>& store, const Lifetime& owner,
                std::function<Result(ClipStore&)> call, std::function<void(Result)> apply)
{
    auto applyOnMain = owner.bind(std::move(apply));
    executor.post([store, mainQueue, call = std::move(call), applyOnMain = std::move(applyOnMain)]() mutable {
        auto result = std::make_shared<Result>(call(*store));
        mainQueue->async(
            [applyOnMain = std::move(applyOnMain), result]() mutable { applyOnMain(std::move(*result)); });
    });
}

} // namespace tulvo

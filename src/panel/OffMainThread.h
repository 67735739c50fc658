#pragma once

// The panel components' road for store calls: the call runs on the background executor, holding
// what it needs by value, and its result is handed to the main queue, where it is applied only
// while the owner's lifetime lasts (the owner's end never waits for a store call).

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "panel/PanelStoreCall.h"

#include <functional>
#include <memory>
#include <utility>

namespace tulvo {

template <typename Result>
void runOffMain(BackgroundExecutor& executor, const std::shared_ptr<MainQueue>& mainQueue,
                const std::shared_ptr<ClipStore>& store, const Lifetime& owner,
                std::function<Result(ClipStore&)> call, std::function<void(Result)> apply)
{
    runStoreCall<Result>([&executor](std::function<void()> work) { executor.post(std::move(work)); }, store,
                         mainQueue, owner, std::move(call), std::move(apply));
}

// The same with the executor, main queue and store of a component's services.
template <typename Result, typename Services>
void runOffMain(const Services& services, const Lifetime& owner, std::function<Result(ClipStore&)> call,
                std::function<void(Result)> apply)
{
    runOffMain<Result>(*services.executor, services.mainQueue, services.store, owner, std::move(call),
                       std::move(apply));
}

} // namespace tulvo

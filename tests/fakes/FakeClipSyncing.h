#pragma once

// A sync of the listed clips that answers when the test says so: every request waits with its
// callbacks until the test completes it (on the test's thread or any other).

#include "panel/ClipSyncing.h"

#include <mutex>
#include <vector>

namespace tulvo {

class FakeClipSyncing final : public ClipSyncing {
public:
    struct Load {
        std::vector<ClipID> ids;
        std::function<void(Situations)> done;
    };
    struct Transfer {
        ClipID id = 0;
        std::function<void(double)> progress;
        std::function<void(bool)> done;
    };

    void loadSituations(std::vector<ClipID> ids, std::function<void(Situations)> done) override
    {
        std::lock_guard lock(m_mutex);
        loads.push_back({std::move(ids), std::move(done)});
    }
    void uploadOriginal(ClipID id, std::function<void(double)> progress,
                        std::function<void(bool)> done) override
    {
        std::lock_guard lock(m_mutex);
        uploads.push_back({id, std::move(progress), std::move(done)});
    }
    void downloadOriginal(ClipID id, std::function<void(double)> progress,
                          std::function<void(bool)> done) override
    {
        std::lock_guard lock(m_mutex);
        downloads.push_back({id, std::move(progress), std::move(done)});
    }

    // The requests in the order they came; the test calls their callbacks.
    std::vector<Load> loads;
    std::vector<Transfer> uploads;
    std::vector<Transfer> downloads;

private:
    std::mutex m_mutex;
};

} // namespace tulvo

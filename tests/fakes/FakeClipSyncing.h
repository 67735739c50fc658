#pragma once

// A sync of the listed clips that answers when the test says so: every load and transfer waits with
// its callbacks until the test completes it (on the test's thread or any other). The questions about
// a remote clip's content are recorded and answered at once, from `downloadable`, `remoteNote` and
// `remoteByteSize`.

#include "panel/ClipSyncing.h"

#include <cstdint>
#include <mutex>
#include <optional>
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

    void canDownload(ClipID id, std::function<void(bool)> done) override
    {
        bool answer = false;
        {
            std::lock_guard lock(m_mutex);
            downloadChecks.push_back(id);
            answer = downloadable;
        }
        done(answer);
    }
    void resolveRemoteNote(ClipID id, std::function<void(std::optional<QString>)> done) override
    {
        std::optional<QString> answer;
        {
            std::lock_guard lock(m_mutex);
            noteQuestions.push_back(id);
            answer = remoteNote;
        }
        done(answer);
    }
    void resolveRemoteByteSize(ClipID id, std::function<void(std::optional<std::int64_t>)> done) override
    {
        std::optional<std::int64_t> answer;
        {
            std::lock_guard lock(m_mutex);
            byteSizeQuestions.push_back(id);
            answer = remoteByteSize;
        }
        done(answer);
    }

    // The requests in the order they came; the test calls their callbacks.
    std::vector<Load> loads;
    std::vector<Transfer> uploads;
    std::vector<Transfer> downloads;

    // The answers about a remote clip's content, and the clips asked about.
    bool downloadable = false;
    std::optional<QString> remoteNote;
    std::optional<std::int64_t> remoteByteSize;
    std::vector<ClipID> downloadChecks;
    std::vector<ClipID> noteQuestions;
    std::vector<ClipID> byteSizeQuestions;

private:
    std::mutex m_mutex;
};

} // namespace tulvo

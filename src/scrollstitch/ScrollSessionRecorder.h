#pragma once

// Recording of scrolling-capture sessions, a diagnostic aid: every frame handed to the stitching
// pipeline is written as "frame-%06d.png" into one folder per session, with "meta.json" saying when
// each frame came and what the stitcher made of it. ScrollSessionFixture reads such a folder back.
//
// Recording is on only when the process was started with TULVO_SCROLL_RECORD=1: screen content goes
// to disk, so no stored setting (which another program could change) switches it on. Sessions go to
// $XDG_DATA_HOME/Tulvo/ScrollSessions/ (~/.local/share when unset), each in a folder of mode 0700
// named after its start time, "yyyyMMdd-HHmmss" in local time, with "-2", "-3", ... added when
// another session took that name in the same second.
//
// "meta.json" is UTF-8 JSON, indented, every object's keys sorted. It is written every 20 frames and
// by finish(), each time in full and by way of a hidden file renamed into place, so a reader never
// sees half a file:
//   {"createdAt": seconds since 1970 (number), "frameHeight": int, "frameWidth": int,
//    "frames": [{"file": "frame-000000.png", "i": 0, "kind": "first", "rows": 0, "t": seconds since
//    the recorder was made, "total": stitched height}, ...], "scale": pixels per point, "version": 1}
// The first recorded frame sets frameWidth, frameHeight and scale.
//
// Threads: record() may be called from any thread and only enqueues; the files are written one
// frame at a time, in call order, on the recorder's own serial queue over the background executor.
// finish() waits for that queue and must not run on the GUI thread; neither may the destructor,
// which writes the frames still queued.

#include "scrollstitch/ScrollImage.h"
#include "scrollstitch/ScrollStitcher.h"

#include "core/BackgroundExecutor.h"
#include "core/SerialQueue.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tulvo {

// What decides whether and where sessions are recorded, as read from the process environment.
struct ScrollRecordingEnvironment {
    std::optional<std::string> record;   // TULVO_SCROLL_RECORD
    std::optional<std::string> dataHome; // XDG_DATA_HOME
    std::optional<std::string> home;     // HOME

    static ScrollRecordingEnvironment current();

    // Exactly "1" switches recording on; any other value ("true", "yes", "0", "") leaves it off.
    bool recordsSessions() const { return record == "1"; }
    // The folder that holds the session folders; nothing when neither a data folder nor a home is
    // known. A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    std::optional<std::filesystem::path> sessionsRoot() const;
};

class ScrollSessionRecorder {
public:
    // One recorded frame.
    struct FrameEntry {
        std::int64_t i = 0;     // frame number from 0; the number in `file`
        double t = 0;           // seconds from the recorder's creation to the record() call
        std::string file;       // "frame-%06d.png" of i
        std::string kind;       // "first", "appended", "prepended", "noChange" or "lowConfidence"
        std::int64_t rows = 0;  // rows added for "appended" and "prepended", else 0
        std::int64_t total = 0; // stitched height after the frame

        bool operator==(const FrameEntry&) const = default;
    };

    // The contents of "meta.json".
    struct Meta {
        std::int64_t version = 1;
        double createdAt = 0; // seconds since 1970-01-01 UTC
        std::int64_t frameWidth = 0;
        std::int64_t frameHeight = 0;
        double scale = 0;
        std::vector<FrameEntry> frames;

        bool operator==(const Meta&) const = default;
    };

    static constexpr std::string_view kMetaFileName = "meta.json";
    // "meta.json" is rewritten after every this many frames.
    static constexpr std::size_t kMetaEveryFrames = 20;
    static constexpr std::int64_t kFormatVersion = 1;
    static constexpr std::string_view kQueueLabel = "app.tulvo.scrollcapture.recorder";

    // A recorder for a new session folder when `environment` switches recording on and the folder
    // could be made; nothing otherwise. `now` names the folder and is the recording's createdAt.
    static std::unique_ptr<ScrollSessionRecorder> ifEnabled(BackgroundExecutor& executor,
                                                            const ScrollRecordingEnvironment& environment,
                                                            std::chrono::system_clock::time_point now);
    // The same for this process's environment and the current time.
    static std::unique_ptr<ScrollSessionRecorder> ifEnabled(BackgroundExecutor& executor);

    // A recorder writing into `directory`, which is made (mode 0700, with missing parents) unless it
    // exists; nothing, with a line on standard error, when it cannot be made.
    static std::unique_ptr<ScrollSessionRecorder> create(BackgroundExecutor& executor,
                                                         std::filesystem::path directory,
                                                         std::chrono::system_clock::time_point now);

    ~ScrollSessionRecorder();
    ScrollSessionRecorder(const ScrollSessionRecorder&) = delete;
    ScrollSessionRecorder& operator=(const ScrollSessionRecorder&) = delete;

    const std::filesystem::path& directory() const;

    // Queues one frame and returns at once. A frame whose PNG cannot be written is still listed.
    void record(ScrollImageRef frame, std::string kind, std::int64_t rows, std::int64_t totalHeight,
                double scale);

    // Writes the final "meta.json" once every frame recorded before the call is written.
    void finish();

    // The name a stitcher result's kind is recorded under: "first", "appended", "prepended",
    // "noChange" or "lowConfidence".
    static std::string_view kindName(ScrollStitcher::Result::Kind kind);

    // "frame-%06d.png" of a frame number (seven and more digits from a million on).
    static std::string frameFileName(std::int64_t index);

private:
    struct State;
    ScrollSessionRecorder(BackgroundExecutor& executor, std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::chrono::steady_clock::time_point m_started;
    // Last: destroyed first, so the frames still queued are written while the state is there.
    SerialQueue m_queue;
};

// Reads recorded sessions back, for tests and tools that replay them. Synchronous; any thread.
namespace ScrollSessionFixture {

struct Session {
    ScrollSessionRecorder::Meta meta;
    std::vector<ScrollImageRef> frames; // one per entry of meta.frames, in order
};

struct LoadError {
    enum class Kind {
        missingMeta,     // "meta.json" could not be read; detail: its path
        invalidMeta,     // it is not a recording's index (a missing key, a wrong type); detail: why
        unreadableFrame, // the first entry whose file cannot be read or decoded; detail: its `file`
    };
    Kind kind = Kind::missingMeta;
    std::string detail;

    bool operator==(const LoadError&) const = default;
};

// The recording in `directory`: its index and the frames its entries name. An entry's `file` must
// be a plain file name inside the folder; any other is unreadable.
std::expected<Session, LoadError> load(const std::filesystem::path& directory);

// The session folders directly under `root` that hold a "meta.json", oldest (lowest name) first;
// hidden entries are left out. Empty when the root cannot be listed.
std::vector<std::filesystem::path> sessions(const std::filesystem::path& root);

} // namespace ScrollSessionFixture

} // namespace tulvo

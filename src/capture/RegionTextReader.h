#pragma once

// Reading the text of a region picked for text capture: the recognised lines joined with the
// payloads of the region's QR codes, put on the clipboard as the program's own write derived from a
// capture.
//
// The overlays have left the screen, and let go of the keyboard and the pointer, before a reading
// starts: a dense region can keep the recognizer busy for many seconds, and the desktop stays usable
// meanwhile. While a reading runs, Escape (grabbed alone, never the whole keyboard) gives it up, and
// a reading that outlasts kTimeLimitSeconds is given up too. A reading given up (or left running when
// the reader goes) stops its recognition, so the next one does not wait behind it; an answer that
// comes all the same is dropped.
//
// Every reading ends with exactly one outcome, never reported from inside the read() that started
// it; a failure is also logged. One reading at a time: a new one ends the one running as cancelled.
// Nothing is reported once the reader is gone.
//
// Main thread only; the recognition itself runs on the background executor.

#include "core/Clock.h"
#include "core/Lifetime.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tulvo {

class CaptureCardEscapeWatching;
class MainQueue;
class ScreenshotTextRecognition;

class RegionTextReader {
public:
    // Ordinary regions read in a second or two; past this the user is told rather than left waiting
    // on a region too dense to be worth it.
    static constexpr double kTimeLimitSeconds = 20;

    enum class Outcome {
        copied,      // text was found and is on the clipboard
        noText,      // the region holds no text and no QR code
        unavailable, // the program cannot read text (no recognizer, or its engine cannot load)
        timedOut,    // the recognizer took longer than kTimeLimitSeconds
        notCopied,   // text was found but the clipboard did not take it
        cancelled,   // Escape, or a newer reading
    };

    using Done = std::function<void(Outcome outcome, const QString& text)>;

    struct Deps {
        // None: the program reads no text, and every reading ends unavailable.
        std::shared_ptr<const ScreenshotTextRecognition> recognition;
        // Puts the text on the clipboard; whether the clipboard took it.
        std::function<bool(const QString& text)> copyText;
        // Escape while a reading runs; none: only the time limit ends a slow reading.
        std::unique_ptr<CaptureCardEscapeWatching> escape;
        std::shared_ptr<MainQueue> mainQueue;
        // Receives the reason of each failure, one line each.
        std::function<void(const QString& line)> log;
    };

    explicit RegionTextReader(Deps deps);
    ~RegionTextReader();
    RegionTextReader(const RegionTextReader&) = delete;
    RegionTextReader& operator=(const RegionTextReader&) = delete;

    // Reads `image` (the region's picture, device pixels) and reports to `done` once.
    void read(const QImage& image, Done done);
    // Gives up the running reading (it ends cancelled): true when one ran.
    bool cancel();
    bool isReading() const { return static_cast<bool>(m_done); }

private:
    void answered(std::uint64_t reading, const std::optional<QString>& text);
    void end(Outcome outcome, const QString& text = {});

    Deps m_deps;
    Done m_done;
    Cancellable m_deadline;
    // Stops the running reading's recognition; a new one for each reading.
    std::stop_source m_stop;
    // Each reading's number: an answer for an earlier one is dropped.
    std::uint64_t m_reading = 0;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo

#pragma once

// An in-memory text recognizer that answers from tables the test fills: text by the encoded image
// bytes, lines by the bitmap's width. It records what it was asked (and which picture a line
// recognition named, and whether its stop was requested by the time it answered) and may run a hook
// inside each recognition (on the calling thread). It can take line recognitions one at a time, as
// the one recognition thread does, and hold one until its stop is requested. Safe to call from any
// thread.

#include "ocr/TextRecognizing.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

class FakeTextRecognizer final : public TextRecognizing {
public:
    // The outcome for these bytes; bytes without one read as "text of <bytes>".
    void setOutcome(const QByteArray& imageData, OCROutcome outcome)
    {
        std::scoped_lock lock(m_mutex);
        m_outcomes[imageData] = std::move(outcome);
    }

    // The lines of every bitmap of this width; other widths have none.
    void setLines(int imageWidth, std::vector<RecognizedLine> lines)
    {
        std::scoped_lock lock(m_mutex);
        m_lines[imageWidth] = std::move(lines);
    }

    // Runs inside every recognition, text or lines, on the thread that asked, before the answer.
    void setOnRecognize(std::function<void()> hook)
    {
        std::scoped_lock lock(m_mutex);
        m_onRecognize = std::move(hook);
    }

    // The bytes of every text recognition, in order.
    std::vector<QByteArray> seen() const
    {
        std::scoped_lock lock(m_mutex);
        return m_seen;
    }

    // How many line recognitions ran.
    int lineCalls() const
    {
        std::scoped_lock lock(m_mutex);
        return m_lineCalls;
    }

    // The picture each line recognition named, in order.
    std::vector<std::optional<RecognitionKey>> linePictures() const
    {
        std::scoped_lock lock(m_mutex);
        return m_linePictures;
    }

    // Per line recognition, in the order they answered: whether its stop had been requested.
    std::vector<bool> lineStops() const
    {
        std::scoped_lock lock(m_mutex);
        return m_lineStops;
    }

    // From now on line recognitions take turns (true) instead of running side by side.
    void setOneAtATime(bool oneAtATime)
    {
        std::scoped_lock lock(m_mutex);
        m_oneAtATime = oneAtATime;
    }

    // The next line recognition waits, in its turn, until its request's stop is requested. Should
    // the stop never come it gives up after kHoldLimit, so a failing test ends rather than hangs.
    void holdNextUntilStopped()
    {
        std::scoped_lock lock(m_mutex);
        ++m_holdsLeft;
    }
    static constexpr std::chrono::seconds kHoldLimit{30};

    // Waits until `count` recognitions in all have been held; false when that took over kHoldLimit.
    bool waitUntilHeld(int count) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kHoldLimit, [&] { return m_held >= count; });
    }

    using TextRecognizing::recognizeLines;
    using TextRecognizing::recognizeText;

    OCROutcome recognizeText(const QByteArray& imageData, const RecognitionRequest&) override
    {
        std::function<void()> hook;
        OCROutcome outcome =
            OCROutcome::recognized(QStringLiteral("text of ") + QString::fromUtf8(imageData));
        {
            std::scoped_lock lock(m_mutex);
            m_seen.push_back(imageData);
            hook = m_onRecognize;
            if (const auto found = m_outcomes.find(imageData); found != m_outcomes.end())
                outcome = found->second;
        }
        if (hook) hook();
        return outcome;
    }

    std::vector<RecognizedLine> recognizeLines(const QImage& image,
                                               const RecognitionRequest& request) override
    {
        std::function<void()> hook;
        std::vector<RecognizedLine> lines;
        std::unique_lock<std::mutex> turn;
        bool hold = false;
        {
            std::scoped_lock lock(m_mutex);
            ++m_lineCalls;
            m_linePictures.push_back(request.picture);
            hook = m_onRecognize;
            if (const auto found = m_lines.find(image.width()); found != m_lines.end()) lines = found->second;
            if (m_oneAtATime) turn = std::unique_lock(m_turn, std::defer_lock);
            hold = m_holdsLeft > 0;
            if (hold) --m_holdsLeft;
        }
        if (turn.mutex()) turn.lock();
        if (hold) {
            std::unique_lock lock(m_mutex);
            ++m_held;
            m_changed.notify_all();
            m_changed.wait_for(lock, request.stop, kHoldLimit, [] { return false; });
        }
        if (hook) hook();
        std::scoped_lock lock(m_mutex);
        m_lineStops.push_back(request.stop.stop_requested());
        return lines;
    }

    // Answers `available`, counting the questions.
    bool isAvailable() const override
    {
        std::scoped_lock lock(m_mutex);
        ++m_availabilityQuestions;
        return m_available;
    }
    void setAvailable(bool available)
    {
        std::scoped_lock lock(m_mutex);
        m_available = available;
    }
    int availabilityQuestions() const
    {
        std::scoped_lock lock(m_mutex);
        return m_availabilityQuestions;
    }

private:
    bool m_available = true;
    mutable int m_availabilityQuestions = 0;
    mutable std::mutex m_mutex;
    std::map<QByteArray, OCROutcome> m_outcomes;
    std::map<int, std::vector<RecognizedLine>> m_lines;
    std::function<void()> m_onRecognize;
    std::vector<QByteArray> m_seen;
    int m_lineCalls = 0;
    std::vector<std::optional<RecognitionKey>> m_linePictures;
    std::vector<bool> m_lineStops;
    bool m_oneAtATime = false;
    std::mutex m_turn;
    int m_holdsLeft = 0;
    int m_held = 0;
    mutable std::condition_variable_any m_changed;
};

} // namespace tulvo

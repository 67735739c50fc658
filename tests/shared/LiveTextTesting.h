#pragma once

// Doubles for the Live Text tests: a text recognizer and a code detector that answer from tables,
// and a background runner whose work runs when the test says so.

#include "shared/livetext/CodeDetecting.h"
#include "shared/livetext/LiveTextTask.h"
#include "shared/ocr/TextRecognizing.h"

#include <QImage>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace tulvo::testing {

namespace live_text_testing {

// An image told apart from others by its width.
inline QImage imageOfWidth(int width)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace live_text_testing

// Answers recognizeLines by the image's width.
class FakeTextRecognizer final : public TextRecognizing {
public:
    void setLines(int imageWidth, std::vector<RecognizedLine> lines)
    {
        std::scoped_lock lock(mutex_);
        lines_[imageWidth] = std::move(lines);
    }
    int calls() const
    {
        std::scoped_lock lock(mutex_);
        return calls_;
    }

    OCROutcome recognizeText(const QByteArray&) override { return OCROutcome::failed(); }
    std::vector<RecognizedLine> recognizeLines(const QImage& image) override
    {
        std::scoped_lock lock(mutex_);
        ++calls_;
        auto found = lines_.find(image.width());
        return found == lines_.end() ? std::vector<RecognizedLine>{} : found->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<int, std::vector<RecognizedLine>> lines_;
    int calls_ = 0;
};

class FakeCodeDetector final : public CodeDetecting {
public:
    void setCodes(int imageWidth, std::vector<DetectedCode> codes)
    {
        std::scoped_lock lock(mutex_);
        codes_[imageWidth] = std::move(codes);
    }
    std::vector<DetectedCode> detectCodes(const QImage& image) override
    {
        std::scoped_lock lock(mutex_);
        auto found = codes_.find(image.width());
        return found == codes_.end() ? std::vector<DetectedCode>{} : found->second;
    }

private:
    std::mutex mutex_;
    std::map<int, std::vector<DetectedCode>> codes_;
};

// Background work waits in a list until the test runs it, oldest first.
class ManualBackgroundRunner {
public:
    BackgroundRunner runner()
    {
        return [this](std::function<void()> work) { work_.push_back(std::move(work)); };
    }
    std::size_t pending() const { return work_.size(); }
    // Runs the oldest waiting piece of work; false when none waits.
    bool runNext()
    {
        if (work_.empty()) return false;
        auto work = std::move(work_.front());
        work_.pop_front();
        work();
        return true;
    }

private:
    std::deque<std::function<void()>> work_;
};

} // namespace tulvo::testing

#pragma once

// Doubles for the Live Text tests: the text recognizer of the fakes, a code detector that answers
// from a table, and a background runner whose work runs when the test says so.

#include "fakes/FakeTextRecognizer.h"
#include "shared/livetext/CodeDetecting.h"
#include "shared/livetext/LiveTextTask.h"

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

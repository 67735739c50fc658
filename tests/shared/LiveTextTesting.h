#pragma once

// Doubles for the Live Text tests: a text recognizer and a code detector that answer from tables.
// Background work runs on a ManualExecutor (fakes/ManualExecutor.h) when the test says so.

#include "fakes/ManualExecutor.h"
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

} // namespace tulvo::testing

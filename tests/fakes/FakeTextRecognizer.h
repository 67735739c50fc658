#pragma once

// An in-memory text recognizer that answers from tables the test fills: text by the encoded image
// bytes, lines by the bitmap's width. It records what it was asked and may run a hook inside each
// recognition (on the calling thread). Safe to call from any thread.

#include "ocr/TextRecognizing.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tulvo {

class FakeTextRecognizer final : public TextRecognizing {
public:
    // The outcome for these bytes; bytes without one read as "text of <bytes>".
    void setOutcome(const QByteArray& imageData, OCROutcome outcome)
    {
        std::scoped_lock lock(mutex_);
        outcomes_[imageData] = std::move(outcome);
    }

    // The lines of every bitmap of this width; other widths have none.
    void setLines(int imageWidth, std::vector<RecognizedLine> lines)
    {
        std::scoped_lock lock(mutex_);
        lines_[imageWidth] = std::move(lines);
    }

    // Runs inside every recognition, text or lines, on the thread that asked, before the answer.
    void setOnRecognize(std::function<void()> hook)
    {
        std::scoped_lock lock(mutex_);
        onRecognize_ = std::move(hook);
    }

    // The bytes of every text recognition, in order.
    std::vector<QByteArray> seen() const
    {
        std::scoped_lock lock(mutex_);
        return seen_;
    }

    // How many line recognitions ran.
    int lineCalls() const
    {
        std::scoped_lock lock(mutex_);
        return lineCalls_;
    }

    OCROutcome recognizeText(const QByteArray& imageData) override
    {
        std::function<void()> hook;
        OCROutcome outcome =
            OCROutcome::recognized(QStringLiteral("text of ") + QString::fromUtf8(imageData));
        {
            std::scoped_lock lock(mutex_);
            seen_.push_back(imageData);
            hook = onRecognize_;
            if (const auto found = outcomes_.find(imageData); found != outcomes_.end())
                outcome = found->second;
        }
        if (hook) hook();
        return outcome;
    }

    std::vector<RecognizedLine> recognizeLines(const QImage& image) override
    {
        std::function<void()> hook;
        std::vector<RecognizedLine> lines;
        {
            std::scoped_lock lock(mutex_);
            ++lineCalls_;
            hook = onRecognize_;
            if (const auto found = lines_.find(image.width()); found != lines_.end()) lines = found->second;
        }
        if (hook) hook();
        return lines;
    }

private:
    mutable std::mutex mutex_;
    std::map<QByteArray, OCROutcome> outcomes_;
    std::map<int, std::vector<RecognizedLine>> lines_;
    std::function<void()> onRecognize_;
    std::vector<QByteArray> seen_;
    int lineCalls_ = 0;
};

} // namespace tulvo

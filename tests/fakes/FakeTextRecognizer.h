#pragma once

// An in-memory text recognizer that answers from tables the test fills: text by the encoded image
// bytes, lines by the bitmap's width. It records what it was asked (and which picture a line
// recognition named) and may run a hook inside each recognition (on the calling thread). Safe to call
// from any thread.

#include "ocr/TextRecognizing.h"

#include <QByteArray>
#include <QImage>
#include <QString>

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
        {
            std::scoped_lock lock(m_mutex);
            ++m_lineCalls;
            m_linePictures.push_back(request.picture);
            hook = m_onRecognize;
            if (const auto found = m_lines.find(image.width()); found != m_lines.end()) lines = found->second;
        }
        if (hook) hook();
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
};

} // namespace tulvo

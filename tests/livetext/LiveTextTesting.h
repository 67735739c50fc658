#pragma once

// Doubles for the Live Text tests: the text recognizer of the fakes and a code detector that answers
// from a table. Background work runs on a ManualExecutor (fakes/ManualExecutor.h) when the test says
// so.

#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualExecutor.h"
#include "livetext/LiveTextTask.h"
#include "platform/CodeDetecting.h"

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
        std::scoped_lock lock(m_mutex);
        m_codes[imageWidth] = std::move(codes);
    }
    std::vector<DetectedCode> detectCodes(const QImage& image) override
    {
        std::scoped_lock lock(m_mutex);
        auto found = m_codes.find(image.width());
        return found == m_codes.end() ? std::vector<DetectedCode>{} : found->second;
    }

private:
    std::mutex m_mutex;
    std::map<int, std::vector<DetectedCode>> m_codes;
};

} // namespace tulvo::testing

#pragma once

// Display streams whose frames the test hands in: every start, target, configuration and moved
// source rectangle is kept, and a start can be made to fail.

#include "recordingtypes/ScreenFrameSource.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <vector>

namespace tulvo::testing {

class FakeFrameSource final : public ScreenFrameSource {
public:
    struct Stream final : ScreenFrameStream {
        explicit Stream(FakeFrameSource& source) : source(source) {}
        ~Stream() override { ++source.stopped; }
        void setSourceRect(const QRectF& rect) override { source.sourceRects.push_back(rect); }
        void setFramesPerSecond(int rate) override { source.frameRates.push_back(rate); }
        FakeFrameSource& source;
    };

    std::expected<QSizeF, RecordingError> contentSize(const ScreenCaptureTarget&) override
    {
        return QSizeF();
    }
    std::expected<std::unique_ptr<ScreenFrameStream>, RecordingError>
    start(const ScreenCaptureTarget& target, const ScreenStreamConfiguration& configuration,
          FrameHandler onFrame, StopHandler onStopped) override
    {
        ++attempts;
        if (fails)
            return std::unexpected(RecordingError{RecordingError::Kind::displayNotFound, std::nullopt});
        targets.push_back(target);
        configurations.push_back(configuration);
        handler = std::move(onFrame);
        stopHandler = std::move(onStopped);
        return std::make_unique<Stream>(*this);
    }
    void frame(QColor color)
    {
        QImage image(configurations.back().outputPixels, QImage::Format_RGB32);
        image.fill(color);
        handler(VideoSample{image, 0, 0});
    }

    bool fails = false;
    int attempts = 0;
    int stopped = 0;
    std::vector<ScreenCaptureTarget> targets;
    std::vector<ScreenStreamConfiguration> configurations;
    std::vector<QRectF> sourceRects;
    std::vector<int> frameRates;
    FrameHandler handler;
    StopHandler stopHandler;
};

} // namespace tulvo::testing

#pragma once

// Cameras for tests: a list the test sets, a capture that records what it was asked for, and
// pictures and errors the test feeds in (on the test's thread) while a capture runs.

#include "multimedia/CameraSource.h"

#include <QColor>

#include <vector>

namespace tulvo {

class FakeCameraSource final : public CameraSource {
public:
    // The cameras there are; the first is the default.
    std::vector<CameraDevice> cameras;

    struct Start {
        std::optional<QString> deviceID;
        CameraQuality quality;
        bool operator==(const Start&) const = default;
    };
    // Every start, in order.
    std::vector<Start> starts;
    // Every setQuality() of a running capture, in order.
    std::vector<CameraQuality> qualityChanges;
    int stops = 0;

    std::vector<CameraDevice> devices() const override { return cameras; }
    std::optional<CameraDevice> defaultDevice() const override
    {
        if (cameras.empty()) return std::nullopt;
        return cameras.front();
    }
    bool isAuthorized() const override { return !cameras.empty(); }

    void start(const std::optional<QString>& deviceID, CameraQuality quality, FrameHandler onFrame,
               ErrorHandler onError) override
    {
        if (m_active) stop();
        starts.push_back({deviceID, quality});
        m_onFrame = std::move(onFrame);
        m_onError = std::move(onError);
        m_active = defaultDevice();
        for (const CameraDevice& camera : cameras)
            if (deviceID == camera.id) m_active = camera;
        // Without a camera the error follows, as the source reports it through the main queue; the
        // test calls fail() itself when it wants it.
    }
    void setQuality(CameraQuality quality) override
    {
        if (m_active) qualityChanges.push_back(quality);
    }
    void stop() override
    {
        if (!m_active && !m_onFrame) return;
        ++stops;
        m_active.reset();
        m_onFrame = {};
        m_onError = {};
    }
    std::optional<CameraDevice> activeDevice() const override { return m_active; }

    bool isRunning() const { return m_active.has_value(); }

    // Hands a picture to the running capture; false when none runs.
    bool deliver(const QImage& frame)
    {
        if (!m_active || !m_onFrame) return false;
        m_onFrame(frame);
        return true;
    }
    // A picture of one colour.
    bool deliver(QSize size, const QColor& color)
    {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(color);
        return deliver(frame);
    }
    // Reports an error of the running capture, which then stops; false when none runs.
    bool fail(CameraError error)
    {
        if (!m_onError) return false;
        const ErrorHandler handler = m_onError;
        m_active.reset();
        m_onFrame = {};
        m_onError = {};
        handler(error);
        return true;
    }

private:
    std::optional<CameraDevice> m_active;
    FrameHandler m_onFrame;
    ErrorHandler m_onError;
};

} // namespace tulvo

#pragma once

// Whether this application can analyse images for Live Text, and the engine it uses. The application
// makes one at launch and hands it to the views that show images; without an engine, or when the
// engine's availability check says no, image analysis is unsupported and Live Text stays off.
//
// The availability check runs once, on the first question: asking it means loading the text
// recognition, which the application leaves until an image is shown. The answers are the same from
// then on. May be used from any thread.

#include "livetext/ImageAnalysis.h"

#include <memory>
#include <mutex>
#include <utility>

namespace tulvo {

class LiveTextImageSupport {
public:
    // Over `engine`; null makes image analysis unsupported. Whether an engine that is there can be
    // used is asked of it on the first question (asking loads the recognition engine).
    explicit LiveTextImageSupport(std::shared_ptr<const ImageAnalysisEngine> engine = nullptr)
        : m_engine(std::move(engine))
    {
    }

    // The engine, or null when image analysis is unsupported.
    std::shared_ptr<const ImageAnalysisEngine> engine() const { return isSupported() ? m_engine : nullptr; }

    // Whether there is an engine that can be used.
    bool isSupported() const
    {
        std::call_once(m_decided, [this] { m_supported = m_engine && m_engine->isAvailable(); });
        return m_supported;
    }

private:
    const std::shared_ptr<const ImageAnalysisEngine> m_engine;
    mutable std::once_flag m_decided;
    mutable bool m_supported = false;
};

} // namespace tulvo

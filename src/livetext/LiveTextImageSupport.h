#pragma once

// Whether this application can analyse images for Live Text, and the engine it uses. The application
// makes one at launch, with the engine when text recognition works on this machine, and hands it to
// the views that show images; without an engine image analysis is unsupported and Live Text stays
// off.
//
// Immutable; may be used from any thread.

#include "livetext/ImageAnalysis.h"

#include <memory>

namespace tulvo {

class LiveTextImageSupport {
public:
    // Over `engine`; null makes image analysis unsupported.
    explicit LiveTextImageSupport(std::shared_ptr<const ImageAnalysisEngine> engine = nullptr)
        : m_engine(std::move(engine))
    {
    }

    // The engine, or null.
    const std::shared_ptr<const ImageAnalysisEngine>& engine() const { return m_engine; }

    // Whether there is an engine.
    bool isSupported() const { return m_engine != nullptr; }

private:
    const std::shared_ptr<const ImageAnalysisEngine> m_engine;
};

} // namespace tulvo

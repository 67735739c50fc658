#pragma once

// The code pins' colours from the panel's code highlighter: the text is tokenized on the background
// executor and the result comes back on the main queue. Texts the highlighter refuses (too long, or
// with a run too long to scan) come back as none and stay plain.
//
// GUI thread. Results still on their way when the provider goes are dropped.

#include "core/Lifetime.h"
#include "pintext/PinnedCodeHighlightProviding.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class MainQueue;

class PinnedCodeHighlightProvider final : public PinnedCodeHighlightProviding {
public:
    // `executor` must outlive the provider.
    PinnedCodeHighlightProvider(BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue);
    ~PinnedCodeHighlightProvider() override;

    void colour(const QString& text, bool isDark, Completion completion) override;

private:
    BackgroundExecutor& m_executor;
    std::shared_ptr<MainQueue> m_mainQueue;
    // Ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo

#include "pintext/PinnedCodeHighlightProvider.h"

#include "codehighlight/CodeHighlighter.h"
#include "core/MainQueue.h"
#include "pinsession/PinnedImageSessionController.h"

namespace tulvo {

PinnedCodeHighlightProvider::PinnedCodeHighlightProvider(BackgroundExecutor& executor,
                                                         std::shared_ptr<MainQueue> mainQueue)
    : m_executor(executor), m_mainQueue(std::move(mainQueue))
{
}

PinnedCodeHighlightProvider::~PinnedCodeHighlightProvider() = default;

void PinnedCodeHighlightProvider::colour(const QString& text, bool isDark, Completion completion)
{
    // Only the colours are used, so the font size the highlighter is given does not matter.
    CodeHighlighter::highlighted(m_executor, text, isDark, PinnedImageSessionController::codeTextFontSize,
                                 onMainThread<std::optional<CodeHighlighter::HighlightedText>>(
                                     m_mainQueue, m_lifetime,
                                     [completion = std::move(completion)](
                                         const std::optional<CodeHighlighter::HighlightedText>& result) {
                                         if (!result) return completion(std::nullopt);
                                         PinnedCodeColours colours;
                                         colours.length = result->text.size();
                                         colours.runs.reserve(result->runs.size());
                                         for (const CodeHighlighter::ColoredRun& run : result->runs)
                                             colours.runs.push_back({run.start, run.length, run.color});
                                         completion(std::move(colours));
                                     }));
}

} // namespace tulvo

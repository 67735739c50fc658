#pragma once

// Where a code pin gets the colours of its tokens. The pin asks once per text and appearance and
// applies only the foreground colours of the answer; fonts and every other attribute stay its own.
// Without a provider a code pin shows plain monospaced text.
//
// GUI thread: colour() is called there and its completion must run there too.

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// The colours of one text: stretches of it (UTF-16 offsets, in order), each in a colour or in the
// text's own colour where `color` is none.
struct PinnedCodeColours {
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        std::optional<QColor> color;
        bool operator==(const Run&) const = default;
    };
    // The UTF-16 length of the text the colours were made for.
    qsizetype length = 0;
    std::vector<Run> runs;
    bool operator==(const PinnedCodeColours&) const = default;
};

class PinnedCodeHighlightProviding {
public:
    using Completion = std::function<void(std::optional<PinnedCodeColours>)>;

    virtual ~PinnedCodeHighlightProviding() = default;

    // Colours `text` for a dark (`isDark`) or light look and hands the result, none when the text
    // cannot be coloured, to `completion` later, at most once. A caller that no longer wants the
    // result ignores it.
    virtual void colour(const QString& text, bool isDark, Completion completion) = 0;

protected:
    PinnedCodeHighlightProviding() = default;
    PinnedCodeHighlightProviding(const PinnedCodeHighlightProviding&) = default;
    PinnedCodeHighlightProviding& operator=(const PinnedCodeHighlightProviding&) = default;
};

} // namespace tulvo

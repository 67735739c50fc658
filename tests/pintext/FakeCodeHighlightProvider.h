#pragma once

// A code highlight provider whose answers the test gives: every request waits, with its text and
// look, until the test answers it.

#include "pintext/PinnedCodeHighlightProviding.h"

#include <QColor>

#include <vector>

namespace tulvo::testing {

class FakeCodeHighlightProvider final : public PinnedCodeHighlightProviding {
public:
    struct Request {
        QString text;
        bool isDark = false;
        Completion completion;
    };

    void colour(const QString& text, bool isDark, Completion completion) override
    {
        requests.push_back({text, isDark, std::move(completion)});
    }

    // Colours the first `length` characters of the request's text in `colour`, the rest in none.
    static PinnedCodeColours colouredStart(const QString& text, qsizetype length, QColor colour)
    {
        PinnedCodeColours colours;
        colours.length = text.size();
        colours.runs.push_back({0, length, colour});
        colours.runs.push_back({length, text.size() - length, std::nullopt});
        return colours;
    }

    std::vector<Request> requests;
};

} // namespace tulvo::testing

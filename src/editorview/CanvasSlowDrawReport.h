#pragma once

// A note in the translation log when the canvas takes long to redraw a document with translated
// text, so that slow translated layouts show up in the field. Only such documents are reported, and
// at most kMaxLines times per process, so the log cannot be flooded.

#include "annotation/AnnotationElement.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::editorview::CanvasSlowDrawReport {

inline constexpr double kThresholdSeconds = 0.04;
inline constexpr int kMaxLines = 10;

// The line a redraw of `seconds` writes; nothing when it was quick enough or the document holds no
// translated text.
std::optional<QString> line(double seconds, const std::vector<annotation::AnnotationElement>& elements);

// Counts the lines written and stops at kMaxLines.
class Limiter {
public:
    // Writes the line of this redraw, if any, while fewer than kMaxLines were written; true when it
    // wrote.
    bool report(double seconds, const std::vector<annotation::AnnotationElement>& elements,
                const std::function<void(const QString&)>& write);

private:
    int m_written = 0;
};

} // namespace tulvo::editorview::CanvasSlowDrawReport

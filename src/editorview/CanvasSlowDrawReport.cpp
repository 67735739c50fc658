#include "editorview/CanvasSlowDrawReport.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editorview::CanvasSlowDrawReport {

std::optional<QString> line(double seconds, const std::vector<annotation::AnnotationElement>& elements)
{
    if (!(seconds > kThresholdSeconds)) return std::nullopt;
    const auto translated = std::count_if(elements.begin(), elements.end(), [](const auto& element) {
        return element.kind.kind() == annotation::AnnotationKind::Case::translatedText;
    });
    if (translated == 0) return std::nullopt;
    return QStringLiteral("note  SLOW canvas redraw: %1ms with %2 translated block(s) of %3 element(s)")
        .arg(QString::number(seconds * 1000, 'f', 0))
        .arg(translated)
        .arg(elements.size());
}

bool Limiter::report(double seconds, const std::vector<annotation::AnnotationElement>& elements,
                     const std::function<void(const QString&)>& write)
{
    if (m_written >= kMaxLines) return false;
    const std::optional<QString> text = line(seconds, elements);
    if (!text) return false;
    ++m_written;
    write(*text);
    return true;
}

} // namespace tulvo::editorview::CanvasSlowDrawReport

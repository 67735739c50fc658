#include "ui/VerticalReorder.h"

#include <cmath>

namespace tulvo {

void VerticalReorder::begin(int index)
{
    m_session = Session{index, index, 0};
}

void VerticalReorder::update(double translation, int count)
{
    if (!m_session) return;
    m_session->targetIndex = target(m_session->startIndex, translation, heights, count);
    m_session->translation = translation;
}

void VerticalReorder::end(const std::function<void(int from, int to)>& commit)
{
    const std::optional<Session> ended = m_session;
    m_session.reset();
    if (ended && ended->targetIndex != ended->startIndex && commit)
        commit(ended->startIndex, ended->targetIndex);
}

int VerticalReorder::target(int start, double translation, const Heights& heights, int count)
{
    if (count <= 0 || start < 0 || start >= count) return start;
    // No movement counts as downward.
    const int step = translation >= 0 ? 1 : -1;
    const auto inside = [count](int index) { return index >= 0 && index < count; };
    int next = start + step;
    if (!inside(next)) return start;

    double remaining = std::fabs(translation);
    int result = start;
    while (true) {
        const auto height = heights.find(next);
        if (height == heights.end()) break;
        const double half = height->second * 0.5;
        if (!(half > 0) || remaining < half) break;
        remaining -= height->second;
        result = next;
        next += step;
        if (!inside(next)) break;
    }
    return result;
}

double VerticalReorder::offset(int index) const
{
    if (!m_session) return 0;
    const Session& session = *m_session;
    if (index == session.startIndex) return session.translation;
    const auto found = heights.find(session.startIndex);
    const double height = found == heights.end() ? 0 : found->second;
    if (session.startIndex < session.targetIndex && index > session.startIndex &&
        index <= session.targetIndex)
        return -height;
    if (session.targetIndex < session.startIndex && index >= session.targetIndex &&
        index < session.startIndex)
        return height;
    return 0;
}

VerticalReorder::Heights VerticalReorder::merged(Heights earlier, const Heights& later)
{
    for (const auto& [index, height] : later)
        earlier[index] = height;
    return earlier;
}

} // namespace tulvo

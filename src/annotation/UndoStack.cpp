#include "annotation/UndoStack.h"

#include "core/HashMixing.h"

#include <algorithm>

namespace tulvo::annotation {

std::size_t hashValue(const AnnotationSnapshot& snapshot)
{
    std::size_t h = snapshot.elements.size();
    for (const AnnotationElement& element : snapshot.elements)
        h = hashing::mix(h, hashValue(element));
    h = hashing::mix(h, std::size_t{snapshot.cropRect.has_value()});
    return snapshot.cropRect ? hashing::mix(h, hashValue(*snapshot.cropRect)) : h;
}

UndoStack::UndoStack(int limit) : m_limit(static_cast<std::size_t>(std::max(limit, 1))) {}

void UndoStack::record(AnnotationSnapshot snapshot)
{
    m_open.reset();
    m_past.push_back(std::move(snapshot));
    if (m_past.size() > m_limit)
        m_past.erase(m_past.begin(), m_past.end() - static_cast<std::ptrdiff_t>(m_limit));
    m_future.clear();
}

void UndoStack::recordMerging(AnnotationSnapshot before, const AnnotationSnapshot& after, int mergeId,
                              double now, double window)
{
    if (m_open && m_open->mergeId == mergeId && now - m_open->lastStep < window && !m_past.empty()) {
        m_open->lastStep = now;
        if (m_past.back() == after) {
            m_past.pop_back();
            m_open.reset();
        }
        return;
    }
    if (before == after) return;
    record(std::move(before));
    m_open = OpenStep{mergeId, now};
}

std::optional<AnnotationSnapshot> UndoStack::undo(AnnotationSnapshot current)
{
    m_open.reset();
    if (m_past.empty()) return std::nullopt;
    AnnotationSnapshot restored = std::move(m_past.back());
    m_past.pop_back();
    m_future.push_back(std::move(current));
    return restored;
}

std::optional<AnnotationSnapshot> UndoStack::redo(AnnotationSnapshot current)
{
    m_open.reset();
    if (m_future.empty()) return std::nullopt;
    AnnotationSnapshot restored = std::move(m_future.back());
    m_future.pop_back();
    m_past.push_back(std::move(current));
    return restored;
}

void UndoStack::transformAll(const std::function<void(AnnotationSnapshot&)>& change)
{
    for (AnnotationSnapshot& snapshot : m_past)
        change(snapshot);
    for (AnnotationSnapshot& snapshot : m_future)
        change(snapshot);
}

} // namespace tulvo::annotation

#pragma once

// A value the editor's views observe: reading it is free, every assignment (equal or not) tells the
// owner, which announces one change to its observers. In-place changes go through `modify`, which
// also tells the owner once. Not copyable: it belongs to its owner.

#include <cstdint>
#include <functional>
#include <utility>

namespace tulvo::editor {

template <typename T> class Published {
public:
    Published(const std::function<void()>& announce, T initial)
        : m_announce(&announce), m_value(std::move(initial))
    {
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    Published& operator=(T value)
    {
        m_value = std::move(value);
        ++m_revision;
        (*m_announce)();
        return *this;
    }
    template <typename Change> void modify(Change&& change)
    {
        std::forward<Change>(change)(m_value);
        ++m_revision;
        (*m_announce)();
    }

    const T& get() const { return m_value; }
    // Counts the assignments and changes in place: a value read at one count is the same at it.
    std::uint64_t revision() const { return m_revision; }
    const T& operator()() const { return m_value; }
    operator const T&() const { return m_value; }
    const T* operator->() const { return &m_value; }

private:
    const std::function<void()>* m_announce;
    T m_value;
    std::uint64_t m_revision = 0;
};

} // namespace tulvo::editor

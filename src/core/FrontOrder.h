#pragma once

// The surfaces of one kind that are up (editors, capture cards, overlays), in the order the user last
// turned to them: the one in front answers the commands they share. A surface is up while the
// subscription enter() gave lasts; one that is already gone (a QPointer gone null) is never in front.
// The list outlives its surfaces and they may outlive it: ending a subscription after the list is
// gone does nothing.
//
// Main thread.

#include "core/Subscription.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace tulvo {

namespace front_order {
// The surface type a plain or guarded pointer points to, known without the surface's definition.
template <typename Pointer> struct Pointee;
template <typename T> struct Pointee<T*> {
    using Type = T;
};
template <template <typename> class Guard, typename T> struct Pointee<Guard<T>> {
    using Type = T;
};
} // namespace front_order

// `Pointer` is a plain pointer or a guarded one (QPointer) to the surface.
template <typename Pointer> class FrontOrder {
public:
    using Surface = typename front_order::Pointee<Pointer>::Type*;

    FrontOrder() : m_surfaces(std::make_shared<std::vector<Pointer>>()) {}

    // `surface` is up, and in front, until the subscription ends.
    [[nodiscard]] Subscription enter(Pointer surface)
    {
        const auto entered = address(surface);
        m_surfaces->push_back(std::move(surface));
        return Subscription([weak = std::weak_ptr(m_surfaces), entered] {
            if (const auto surfaces = weak.lock())
                std::erase_if(*surfaces,
                              [entered](const Pointer& up) { return !up || address(up) == entered; });
        });
    }

    // The surface in front; null when none is up.
    Surface front() const
    {
        for (auto up = m_surfaces->rbegin(); up != m_surfaces->rend(); ++up)
            if (*up) return address(*up);
        return nullptr;
    }

    // The first surface that `matches` comes to the front.
    template <typename Matches> void bringToFront(Matches matches)
    {
        std::vector<Pointer>& surfaces = *m_surfaces;
        const auto found =
            std::ranges::find_if(surfaces, [&](const Pointer& up) { return up && matches(*up); });
        if (found == surfaces.end() || found + 1 == surfaces.end()) return;
        Pointer moved = *found;
        surfaces.erase(found);
        surfaces.push_back(std::move(moved));
    }

private:
    static Surface address(const Pointer& pointer)
    {
        if constexpr (std::is_pointer_v<Pointer>) {
            return pointer;
        } else {
            return pointer.data();
        }
    }

    std::shared_ptr<std::vector<Pointer>> m_surfaces;
};

} // namespace tulvo

#pragma once

// How presentation mode routes input: `passthrough` leaves mouse and keyboard to the applications
// below (the surfaces let every click through), `annotate` keeps drawing on, `transient` draws only
// while the draw modifier is held. Never stored.

namespace tulvo {

enum class PresentationInputMode { passthrough, annotate, transient };

// True for annotate and transient.
constexpr bool isDrawing(PresentationInputMode mode)
{
    return mode != PresentationInputMode::passthrough;
}

} // namespace tulvo

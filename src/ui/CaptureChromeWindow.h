#pragma once

// The mark of the program's own capture windows (cards, toasts, heads-up displays, toolbars, borders,
// countdowns, frozen overlays), kept as properties of their QWindow: such windows are never offered
// as capture targets. The window picker of the selection overlay finds the program's own windows by
// process id and asks pickableOwnWindowIDs() which of them it may offer.
//
// Main thread.

#include "system/CaptureProcessVisibility.h"

#include <QWindow>
#include <QWindowList>

#include <optional>
#include <vector>

namespace tulvo::CaptureChromeWindow {

// Marks the window as part of the capture interface; it stays marked until it is destroyed.
void mark(QWindow& window);
bool isMarked(const QWindow& window);

// Records the sharing type the window was shown with. Chrome windows set it each time they are
// shown, from CaptureProcessVisibility::settledChromeSharingType(); a window on screen keeps the
// type it was shown with until it is shown again.
void applySharingType(QWindow& window, CaptureSharingType type);
// The sharing type last applied; nothing for a window that never had one.
std::optional<CaptureSharingType> sharingType(const QWindow& window);

// The native ids of the windows among `windows` that window picking may offer: visible, not marked
// as capture chrome, not shown with sharing type none, with an id of at least 1 that fits in 32
// bits. In the order of `windows`.
std::vector<WId> pickableOwnWindowIDs(const QWindowList& windows);

} // namespace tulvo::CaptureChromeWindow

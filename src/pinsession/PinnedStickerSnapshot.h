#pragma once

// What the pin manager tells its owner about one open pin, and whether pins are open and shown.

#include "pin/PinnedContentPayload.h"
#include "pinsession/PinnedStickerRestoreState.h"

#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

namespace tulvo {

struct PinnedStickerSnapshot {
    QUuid id;
    PinnedContentPayload payload;
    // The window frame, global coordinates.
    QRectF frame;
    double opacity = 1.0;
    // The window is on screen.
    bool isVisible = false;
    // The text of a text pin; none for every other pin.
    std::optional<QString> text;
    PinnedStickerRestoreState state;
};

enum class PinnedStickerVisibilityState {
    none,        // no pin is open
    someVisible, // at least one pin window is on screen
    allHidden,   // pins are open but none is on screen
};

} // namespace tulvo

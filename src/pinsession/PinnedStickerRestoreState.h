#pragma once

// The saved transform of a pin: what a pin's session state hands out in snapshots and applies again
// when its owner brings the pin back.

#include <QSizeF>

#include <optional>

namespace tulvo {

struct PinnedStickerRestoreState {
    // The content's window size at scale 1 and no rotation.
    std::optional<QSizeF> baseSize;
    double scale = 1.0;
    // Clockwise quarter turns; any integer, taken modulo 4 when applied.
    int rotationQuarterTurns = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    // Text pins only.
    std::optional<double> textFontSize;
    // The window's size when the state was taken.
    std::optional<QSizeF> frameSize;
    // Text pins only.
    std::optional<bool> textIsCode;

    bool operator==(const PinnedStickerRestoreState&) const = default;
};

} // namespace tulvo

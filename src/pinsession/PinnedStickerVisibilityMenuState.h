#pragma once

// The state of the tray menu entry that hides or shows every pin. The tray computes it again from
// the pin manager each time its menu opens.

#include "pinsession/PinnedStickerSnapshot.h"

namespace tulvo {

struct PinnedStickerVisibilityMenuState {
    struct Item {
        bool isEnabled = false;
        bool isChecked = false;

        bool operator==(const Item&) const = default;
    };

    static Item item(PinnedStickerVisibilityState state);
};

} // namespace tulvo

#include "pinsession/PinnedStickerVisibilityMenuState.h"

namespace tulvo {

PinnedStickerVisibilityMenuState::Item
PinnedStickerVisibilityMenuState::item(PinnedStickerVisibilityState state)
{
    switch (state) {
    case PinnedStickerVisibilityState::none: return {false, false};
    case PinnedStickerVisibilityState::someVisible: return {true, false};
    case PinnedStickerVisibilityState::allHidden: return {true, true};
    }
    return {};
}

} // namespace tulvo

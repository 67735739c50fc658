#include "pin/PinnedContentKeyRouting.h"

namespace tulvo {

PinnedContentEscapeKeyRouter::Action PinnedContentEscapeKeyRouter::action(bool isEditingText,
                                                                          bool isSelectingImageText)
{
    if (isEditingText) return Action::finishTextEditing;
    if (isSelectingImageText) return Action::finishImageTextSelection;
    return Action::close;
}

PinnedContentFocusRouter::WindowDidResignKeyAction
PinnedContentFocusRouter::windowDidResignKeyAction(bool isEditingText, bool isSelectingImageText)
{
    return isEditingText || isSelectingImageText ? WindowDidResignKeyAction::finishTransientMode
                                                 : WindowDidResignKeyAction::none;
}

} // namespace tulvo

#include "capture/CaptureCardItem.h"

namespace tulvo {

CaptureCardItem CaptureCardItem::addingCopyText(Action copyText, Action translate) const
{
    CaptureCardItem copy;
    copy.kind = kind;
    copy.image = image;
    copy.fileURL = fileURL;
    copy.title = title;
    copy.onCopy = onCopy;
    copy.onEdit = onEdit;
    copy.onPin = onPin;
    copy.onReveal = onReveal;
    copy.onDelete = onDelete;
    copy.onOpen = onOpen;
    copy.onCopyText = std::move(copyText);
    copy.onTranslate = std::move(translate);
    return copy;
}

} // namespace tulvo

#pragma once

// The one line under which a clip is shown: in the list's rows, as the rename field's placeholder,
// on the image of dragged clips. A custom title is shown alone; otherwise the preview's title, with
// the size for images and "Screenshot"/"Recording" in front of captures.

#include "core/ClipItem.h"

#include <QString>

namespace tulvo {

class Localizer;

namespace ClipListTitle {

QString title(const ClipItem& item, const Localizer& texts);

} // namespace ClipListTitle

} // namespace tulvo
